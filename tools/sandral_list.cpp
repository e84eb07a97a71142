// sandral-list [-o FILE] [-n COUNT] RECORDING: lists a recording's packets
// through sandral's stepping and printers, as the viewer would see them:
// the TMATS table, then COUNT packets (default all) to FILE or standard
// output.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_identity.h"
#include "sandral.h"
#include "sandral_state.h"
#include "stepping.h"
#include "time_reference.h"
#include "tmats_text.h"
#include "tool_usage.h"

namespace {

const char kUsage[] = "usage: sandral-list [-o FILE] [-n COUNT] RECORDING\n";

// Used when no recording is named and after each Refuse; it returns ShowUsage's exit status.
int Usage() { return tools::ShowUsage(kUsage, false); }

// Prints the reason on its own line before the usage text.
int Refuse(const std::string& why) {
    std::fprintf(stderr, "sandral-list: %s\n", why.c_str());
    return Usage();
}

// A count of packets: digits only, 1 or more.
bool ParseCount(const char* text, int& count) {
    // Empty text is refused; a sign or any non-digit is refused inside the loop.
    if (*text == '\0') return false;
    long long n = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        n = n * 10 + (*p - '0');
        // The value is clamped on every step, so long input cannot overflow. For example,
        // "99999999999" becomes INT_MAX.
        if (n > INT_MAX) n = INT_MAX;
    }
    count = static_cast<int>(n);
    // "0" and "000" parse but are refused here, because a count must be at least 1.
    return count > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::HelpAsked(argc, argv)) return tools::ShowUsage(kUsage, true);
    std::string output;
    std::string recording;
    // INT_MAX stands for "all packets" when -n is absent.
    int count = INT_MAX;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "-o" || arg == "-n";
        if (takesValue && i + 1 >= argc) return Refuse("missing value after " + arg);
        if (arg == "-o") {
            output = argv[++i];
        } else if (arg == "-n") {
            if (!ParseCount(argv[++i], count)) return Refuse("-n takes a count of packets (1 or more), not \"" +
                                                              std::string(argv[i]) + "\"");
        } else if (!arg.empty() && arg[0] == '-') {
            return Refuse("unknown option " + arg);
        } else if (!recording.empty()) {
            return Refuse("one RECORDING only");
        } else {
            recording = arg;
        }
    }
    if (recording.empty()) return Usage();
    // The listing never takes the place of what it lists.
    if (!output.empty() &&
        platform::SameFile(platform::IdentifyFile(output), platform::IdentifyFile(recording))) {
        // Refuses with status 2 before the output is opened. Opening it for writing could
        // otherwise overwrite the recording.
        std::fprintf(stderr, "sandral-list: the output %s is the recording %s; nothing was written\n",
                     output.c_str(), recording.c_str());
        return 2;
    }

    sandral::BrowseState& b = sandral::State().browse;
    b.recordingPath = recording;
    b.fileSize = iSize(recording.c_str(), 0);
    char message[80] = "";
    const CHAN_INFO* record = IRIG107_get_contents(0, recording.c_str(), message);
    sandral::SetGroupBits(record);
    b.outputFileName = output;
    if (output.empty()) {
        b.outputStream.UseStdout();
    } else if (!b.outputStream.OpenFile(output)) {
        std::fprintf(stderr, "sandral-list: cannot create %s\n", output.c_str());
        return 1;
    }
    if (record) sandral::print_tmats_table(b.outputStream, recording, record);
    b.channelFilter = -1;
    b.skipCount = 0;
    b.packetCount = count;
    b.startOffset = 0;
    PlayerStatus status{};
    ZADODOD_Open(recording.c_str(), 0, &status);
    // The output stream is already open at this point, so it is closed before the error is
    // reported.
    if (status.error) {
        b.outputStream.Close();
        std::fprintf(stderr, "sandral-list: %s: %s\n", recording.c_str(), status.errorText);
        return 1;
    }
    sandral::run_decode_loop();
    // If the decode loop left packetCount at its starting value, nothing is taken to have been
    // listed.
    const bool listedNothing = b.packetCount == count;
    b.outputStream.Close();
    ZADODOD_Close();
    // Fails only when there is neither a setup record nor any listed packet. A recording with
    // packets but no TMATS still succeeds.
    if (!record && listedNothing) {
        std::fprintf(stderr, "sandral-list: %s: not a Chapter 10 recording (no setup record, no packet)\n",
                     recording.c_str());
        return 1;
    }
    return 0;
}
