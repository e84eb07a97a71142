/*
 * TempDir makes a fresh temporary directory with mkdtemp and removes it, with everything in it,
 * when destroyed. SampleDataDir finds the sample recordings from the ORVANE_SAMPLE_DIR variable
 * or, without it, from shared/data beside the source tree. SampleRecordingNames lists the .c10 and
 * .ch10 files found there.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#ifndef ORVANE_SOURCE_DIR
// Without the build's definition, the source tree is taken as the working directory.
#define ORVANE_SOURCE_DIR "."
#endif

namespace ch10fix {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orvane-testXXXXXX").string();
    // mkdtemp rewrites the template in place, so it needs a writable, NUL-terminated buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string SampleDataDir() {
    std::error_code ec;
    // A set variable that names no directory gives an empty result, and the source-tree path is
    // not tried.
    if (const char* env = std::getenv("ORVANE_SAMPLE_DIR")) {
        if (std::filesystem::is_directory(env, ec)) return env;
        return {};
    }
    std::filesystem::path dir = std::filesystem::path(ORVANE_SOURCE_DIR) / ".." / "shared" / "data";
    if (std::filesystem::is_directory(dir, ec)) return std::filesystem::weakly_canonical(dir, ec).string();
    return {};
}

std::vector<std::string> SampleRecordingNames() {
    std::vector<std::string> names;
    const std::string dir = SampleDataDir();
    if (dir.empty()) return names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        // The extension match is case-sensitive, so a file ending in ".C10" is not listed.
        if (ext == ".c10" || ext == ".ch10") names.push_back(e.path().filename().string());
    }
    // Sorted so the list does not depend on the order the directory is read in.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace ch10fix
