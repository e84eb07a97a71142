#pragma once
// The run's outputs in one ledger: each file once, written or failed, in the
// order it was finished or failed. A file that failed stays failed even when
// a later write of it succeeds.
#include <string>
#include <vector>

#include "engine/output/run_outputs.h"

namespace vexa {

class OutputLedger {
public:
    void NoteWritten(const std::string& path);
    // Moves a written file to the failed ones; a file already failed keeps
    // its first failure.
    void NoteFailed(const FailedOutput& failed);
    void Clear() { entries_.clear(); }

    // The written files, in the order they were finished.
    std::vector<std::string> Written() const;
    // The failed files, in the order they failed; none of them is written.
    std::vector<FailedOutput> Failed() const;
    bool AllWritten() const;

private:
    struct Entry {
        FailedOutput output;  // only the path for a written file
        bool failed = false;
    };
    std::vector<Entry> entries_;
};

}  // namespace vexa
