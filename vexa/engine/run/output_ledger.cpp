/*
 * Keeps one entry per output path in a vector, marked written or failed. Written and Failed filter
 * it in entry order, and AllWritten is true when no entry failed, including when the ledger is
 * empty.
 */
#include "engine/run/output_ledger.h"

#include <algorithm>

namespace vexa {

void OutputLedger::NoteWritten(const std::string& path) {
    // A repeated note is ignored, and a path already failed stays failed.
    const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.output.path == path; });
    if (!known) entries_.push_back({FailedOutput{path}, false});
}

void OutputLedger::NoteFailed(const FailedOutput& failed) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.output.path == failed.path; });
    if (it != entries_.end()) {
        if (it->failed) return;
        // A written entry is removed, then appended as failed at the end.
        entries_.erase(it);
    }
    // Appended: the failed files keep the order in which they failed.
    entries_.push_back({failed, true});
}

std::vector<std::string> OutputLedger::Written() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_)
        if (!e.failed) out.push_back(e.output.path);
    return out;
}

std::vector<FailedOutput> OutputLedger::Failed() const {
    std::vector<FailedOutput> out;
    for (const Entry& e : entries_)
        if (e.failed) out.push_back(e.output);
    return out;
}

bool OutputLedger::AllWritten() const {
    return std::none_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.failed; });
}

}  // namespace vexa
