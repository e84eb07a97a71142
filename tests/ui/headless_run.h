#pragma once
// The built `vexa`, run as a user runs it, for the headless tests.
#include <cstdlib>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace headless_run {

// Runs the program in `cwd` with `args`, with a registry of its own that
// holds nothing (never the machine's).
inline ch10fix::ProgramRun Vexa(const std::string& cwd, std::vector<std::string> args) {
    ::setenv("ORVANE_REGISTRY_DIR", (cwd + "/no-registry").c_str(), 1);
    args.insert(args.begin(), VEXA_PROGRAM);
    return ch10fix::RunProgram(args, cwd);
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace headless_run
