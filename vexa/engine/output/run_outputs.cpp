/*
 * Opens, writes and closes the files of a run: the validation log, the "TMATS" error-line file in
 * Space Delimited, and one compact listing file per slot. OpenOutputFiles first closes everything,
 * then opens the log and, when a TMATS log path is given and opens, writes a dated header and
 * copies that log after it. ListingFile opens a slot's file at first use and marks a failed open,
 * so that each failure is shown only once. Close resets the handles and failure flags but keeps
 * the names.
 */
#include "engine/output/run_outputs.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/date_text.h"

namespace vexa {
namespace {

// Lets the copied log close on every return path of OpenOutputFiles.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

void RunOutputs::OpenOutputFiles(const OutputOpenRequest& request, EngineHost& host) {
    // Closing first clears the handles and failure flags left by an earlier run.
    Close();
    outputPath = request.outputPath;
    for (std::string& name : listingNames) name.clear();

    outputHandle = platform::OutputFile::Open(request.outputPath);
    if (!outputHandle.IsOpen()) {
        OpenFailed(request.outputPath, errno, "Error opening output file", host);
        return;
    }

    InputFile log;
    if (!request.tmatsLogPath.empty()) log.reset(std::fopen(request.tmatsLogPath.c_str(), "rb"));

    // The error-line file is opened even without a log to copy: the framing
    // and index findings of the run go there.
    if (request.spaceDelimited) {
        // The name appends to the output path, so "run.txt" gives "run.txtTMATS".
        const std::string name = request.outputPath + "TMATS";
        errorLineHandle = platform::OutputFile::Open(name);
        if (!errorLineHandle.IsOpen()) {
            OpenFailed(name, errno, "Error on opening tmats log file", host);
            return;
        }
        // The extra last entry of listingNames holds the "TMATS" file's name.
        listingNames[kListingSlots] = name;
    }
    if (!log) return;

    platform::OutputFile& target = request.spaceDelimited ? errorLineHandle : outputHandle;
    // An injected clock replaces the system time in the header's date.
    const std::time_t now = request.clock ? request.clock() : std::time(nullptr);
    std::string header = request.title;
    header += "\r\nSource File: ";
    header += request.sourcePath;
    header += "\r\nDate Time Validated: ";
    header += platform::FormatLocalTime("%A, %B %d, %Y %H:%M:%S", now);
    header += "\r\n";
    if (!target.WriteAll(header)) {
        headerFailed = true;
        return;
    }

    // The log already holds CR LF line ends: its bytes go out as they are.
    char buffer[1 << 16];
    std::size_t n;
    // Copies in 64 KiB chunks until fread returns 0, at end of file or on a read error.
    while ((n = std::fread(buffer, 1, sizeof buffer, log.get())) > 0) {
        if (!target.WriteAll(buffer, n)) {
            headerFailed = true;
            return;
        }
    }
}

bool RunOutputs::WriteLogLine(std::string_view text, bool spaceDelimited) {
    platform::OutputFile& target = spaceDelimited ? errorLineHandle : outputHandle;
    if (!target.IsOpen()) return true;
    return target.WriteAll(text);
}

platform::OutputFile* RunOutputs::ListingFile(int slot, uint32_t channelId, EngineHost& host) {
    if (slot < 0 || slot >= kListingSlots || outputPath.empty()) return nullptr;
    const auto s = static_cast<std::size_t>(slot);
    // An open handle is reused, and a slot that failed once is not retried, so its message appears
    // only once.
    if (listingHandles[s].IsOpen()) return &listingHandles[s];
    if (listingFailed[s]) return nullptr;
    // An output path "out" and channel 12 give "out_chan12".
    const std::string name = outputPath + "_chan" + std::to_string(channelId);
    listingHandles[s] = platform::OutputFile::Open(name);
    if (!listingHandles[s].IsOpen()) {
        // errno is saved before any other call can change it.
        const int error = errno;
        listingFailed[s] = true;
        OpenFailed(name, error, platform::SystemErrorText(error), host);
        return nullptr;
    }
    {
        // The lock is needed because other threads read listingNames while a run goes on.
        std::lock_guard lock(namesLock);
        listingNames[s] = name;
    }
    return &listingHandles[s];
}

void RunOutputs::Close() {
    outputHandle.Close();
    errorLineHandle.Close();
    summaryHandle.Close();
    for (platform::OutputFile& f : listingHandles) f.Close();
    listingFailed.fill(false);
    headerFailed = false;
}

}  // namespace vexa
