#pragma once
// What `vexa --headless` prints once the window's run is over, and its exit
// status: the files written, the messages, and for each failure the file
// it concerns and the system's reason where there is one.
#include <string>
#include <vector>

#include "engine/output/engine_host.h"
#include "engine/run/output_ledger.h"

namespace vexa {

// What the run through the window gives for the report.
struct WindowRun {
    bool started = false;  // start-up went through
    bool ended = false;
    bool directory = false;  // PATH is a directory
    RunEnd end;
    OutputLedger outputs;
    std::vector<std::string> boxes;        // from the press of OK on
    std::string refusedChoice;             // an option the dialog did not take
    std::string refusedOutputs;            // OK refused: an output is an input, or names clash
    std::vector<std::string> sourceFiles;  // of a directory run, as the dialog found them
    int stopSignal = 0;                    // SIGINT or SIGTERM stopped the run
};

// Prints the outcome and gives the exit status: 0 only for a completed run
// of every file without a box, an early end or a failed output.
int Report(const WindowRun& run, const std::string& path);

// Why `path` cannot be read, as the system says it ("No such file or
// directory", "Permission denied", "Is a directory"), "the file is empty",
// or empty when it can be read.
std::string ReadFailureReason(const std::string& path);

}  // namespace vexa
