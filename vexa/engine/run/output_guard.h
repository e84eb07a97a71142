#pragma once
// The files a run will write, checked against the files it reads before any
// of them is opened: no output may be an input, and no two recordings of a
// directory run may write one file.
#include <string>
#include <vector>

#include "engine/run/run_config.h"

namespace vexa {

struct PlannedOutput {
    std::string path;
    std::string source;  // the recording it belongs to
};

struct RunFilePlan {
    std::vector<std::string> inputs;
    std::vector<PlannedOutput> outputs;
    // Space Delimited listings: each log name followed by "_chan" and a
    // channel number, which is known only once the packets are read.
    std::vector<PlannedOutput> listingStems;
};

// The outputs `config`'s run would write into `outputDir` (the log named
// `outputFile` for a single file), and its inputs: the recordings and an
// external TMATS file.
RunFilePlan PlanRunFiles(const CRunConfig& config, const std::string& outputDir, const std::string& outputFile,
                         const std::string& tmats, bool spaceDelimited);

// Empty when the plan may run; else the refusal naming the files.
std::string CheckRunFiles(const RunFilePlan& plan);

}  // namespace vexa
