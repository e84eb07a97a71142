#include "ui/headless_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace vexa {
namespace {

std::string WithoutTrailingNewlines(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The name a TMATS read failure quotes, or empty.
std::string QuotedSource(const std::string& box) {
    for (const char* lead : {"Error reading TMATS Packet from '", "Error reading TMATS info from '"}) {
        if (box.rfind(lead, 0) != 0) continue;
        const std::size_t from = std::strlen(lead);
        const std::size_t to = box.rfind('\'');
        if (to != std::string::npos && to > from) return box.substr(from, to - from);
    }
    return {};
}

// So a batch's line can be tied to its file.
void PrintOpenReason(const FailedOutput& f) {
    std::fprintf(stderr, "vexa: cannot open %s: %s\n", f.path.c_str(), std::strerror(f.error));
}

void PrintReadReason(const std::string& path) {
    const std::string reason = ReadFailureReason(path);
    if (!reason.empty()) std::fprintf(stderr, "vexa: cannot read %s: %s\n", path.c_str(), reason.c_str());
}

// Each box once, with its count when it came again; beside it, the file it
// concerns and the system's reason: a source that could not be read, the
// outputs that could not be opened. True when there was any. The sources
// named go into `named`.
bool PrintBoxes(const std::vector<std::string>& boxes, const std::vector<FailedOutput>& failed,
                std::set<std::string>& named) {
    std::vector<std::string> order;
    std::map<std::string, int> counts;
    for (const auto& box : boxes) {
        std::string text = WithoutTrailingNewlines(box);
        if (counts[text]++ == 0) order.push_back(text);
    }
    for (const auto& text : order) {
        if (counts[text] > 1) std::fprintf(stderr, "%s (%d times)\n", text.c_str(), counts[text]);
        else std::fprintf(stderr, "%s\n", text.c_str());
        if (const std::string source = QuotedSource(text); !source.empty() && named.insert(source).second)
            PrintReadReason(source);
        for (const auto& f : failed)
            if (f.error != 0 && WithoutTrailingNewlines(f.box) == text) PrintOpenReason(f);
    }
    return !order.empty();
}

// A failure that showed no box of its own is named here.
void PrintUnreportedOutputs(const std::vector<FailedOutput>& failed) {
    for (const auto& f : failed)
        if (!f.reported) std::fprintf(stderr, "Error writing %s\n", f.path.c_str());
}

// A directory run that did not validate every file says how far it came,
// and where the system knows why the next file failed, that too. True when
// it fell short. A file already named beside its box is not named again.
bool PrintDirectoryShortfall(const WindowRun& run, const std::string& path, const std::set<std::string>& named) {
    if (!run.directory) return false;
    const int total = run.ended ? run.end.filesTotal : static_cast<int>(run.sourceFiles.size());
    const int validated = run.ended ? run.end.filesValidated : 0;
    if (total == 0) {
        std::fprintf(stderr, "vexa: %s holds no file named \"*.ch10\": a directory run takes only those\n",
                     path.c_str());
        return true;
    }
    if (validated >= total) return false;
    std::fprintf(stderr, "Validated %d of %d files\n", validated, total);
    if (run.ended && static_cast<std::size_t>(validated) < run.sourceFiles.size()) {
        const std::string& next = run.sourceFiles[static_cast<std::size_t>(validated)];
        if (!named.contains(next)) PrintReadReason(next);
    }
    return true;
}

}  // namespace

std::string ReadFailureReason(const std::string& path) {
    // Non-blocking: a FIFO or a device named here must not hold the report.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (known && S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    if (known && S_ISREG(st.st_mode) && st.st_size == 0) return "the file is empty";
    return {};
}

int Report(const WindowRun& run, const std::string& path) {
    const std::vector<FailedOutput> failed = run.outputs.Failed();
    const bool allWritten = failed.empty();
    const bool everyFile = !run.directory || (run.ended && run.end.filesValidated >= run.end.filesTotal);
    const bool completed = run.ended && run.end.completed && run.stopSignal == 0;
    if (completed && allWritten && everyFile) std::printf("Validation completed\n");
    // What was written stays listed when a directory run stopped early.
    if (allWritten)
        for (const auto& file : run.outputs.Written()) std::printf("%s\n", file.c_str());
    std::fflush(stdout);
    std::set<std::string> named;
    bool early = PrintBoxes(run.boxes, failed, named);
    PrintUnreportedOutputs(failed);
    if (run.ended && !run.end.quietEnd.empty()) {
        std::fprintf(stderr, "%s\n", run.end.quietEnd.c_str());
        early = true;
    }
    if (run.stopSignal != 0) {
        std::fprintf(stderr, "vexa: stopped by %s\n", run.stopSignal == SIGINT ? "SIGINT" : "SIGTERM");
        return 128 + run.stopSignal;
    }
    early = PrintDirectoryShortfall(run, path, named) || early;
    const bool clean = completed && allWritten && everyFile && !early;
    return clean ? 0 : 1;
}

}  // namespace vexa
