/*
 * Loads the window back end as a shared library at run time and runs the window program through
 * the library's entry point. RunWindowFromModule gets that entry from LoadEntry and passes
 * RunProgram as a callback, along with a WindowRun that carries the startup state. RunProgram then
 * hands argv and that state to RunWindowProgram. The module's status codes are mapped to the
 * process exit status, and each failure prints one line with the headless hint.
 */
#include "ui/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/ui/wx_module.h"
#include "ui/vexa_app.h"

namespace vexa {
namespace {

constexpr const char* kHeadlessHint = "run a validation with vexa --headless PATH";

std::string ProgramDir() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If /proc/self/exe cannot be read, the candidates are looked for relative to the current
    // directory.
    return ec ? std::string(".") : self.parent_path().string();
}

// The entry of the first candidate that loads; the module stays loaded for
// the life of the process. Nothing, with the line printed, otherwise.
void* LoadEntry() {
    const std::string dir = ProgramDir();
    std::string failure;
    for (const std::string& path : WindowModuleCandidates(dir)) {
        // Only missing files are skipped: a file that exists but fails to load or lacks the entry
        // ends the search, so later candidates are not tried.
        if (::access(path.c_str(), F_OK) != 0) continue;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = ::dlerror();
            // dlerror can return null, and then the path serves as the message.
            failure = why != nullptr ? why : path;
            break;
        }
        if (void* entry = ::dlsym(module, ui::kWxModuleEntry)) return entry;
        failure = path + " has no entry " + ui::kWxModuleEntry;
        break;
    }
    // The failure text is still empty here only when no candidate file existed.
    if (failure.empty())
        failure = std::string(ui::kWxModuleName) + " is not beside the program nor in " + dir + "/" +
                  VEXA_MODULE_FROM_PROGRAM;
    std::fprintf(stderr, "vexa: the window module cannot be loaded: %s; %s\n", failure.c_str(), kHeadlessHint);
    return nullptr;
}

struct WindowRun {
    StartupState probed;
};

int RunProgram(void* context, int argc, char** argv) {
    try {
        auto* run = static_cast<WindowRun*>(context);
        return RunWindowProgram(std::vector<std::string>(argv, argv + argc), std::move(run->probed));
    } catch (...) {
        return 1;
    }
}

}  // namespace

std::vector<std::string> WindowModuleCandidates(const std::string& programDir) {
    // The order is the search order, so a copy in the build tree wins over the installed folder.
    return {programDir + "/" + ui::kWxModuleName,
            programDir + "/" + VEXA_MODULE_FROM_PROGRAM + "/" + ui::kWxModuleName};
}

int RunWindowFromModule(int argc, char** argv, StartupState probed) {
    void* entry = LoadEntry();
    if (entry == nullptr) return 1;
    auto run = reinterpret_cast<decltype(&ui_wx_run)>(entry);
    // context lives on this stack until run returns, and RunProgram moves the startup state out of
    // it.
    WindowRun context{std::move(probed)};
    const int status = run(argc, argv, &RunProgram, &context);
    // For example, kWxBadScript becomes exit status 3, while any unlisted status, including
    // RunProgram's own result, passes through unchanged.
    switch (status) {
        case ui::kWxNoDisplay:
            std::fprintf(stderr, "vexa: no display can be opened; %s\n", kHeadlessHint);
            return 1;
        case ui::kWxBadScript: return 3;
        case ui::kWxFailed: return 1;
        default: return status;
    }
}

}  // namespace vexa
