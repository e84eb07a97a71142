#pragma once
// Raising a finding: its row's counting and limit, then its line appended,
// formatted only when it is written.
#include <string>

#include "engine/findings/error_accounting.h"
#include "engine/findings/finding_text.h"
#include "engine/findings/findings.h"

namespace vexa {

// Counts finding `f` on `slot` as its row says; true when its line may be
// written. The body checks' per-family limits are applied by their own
// raise passes after this. Inlined: each site knows its finding, so the
// limit's choice folds away.
[[gnu::always_inline]] inline bool Admit(ErrorAccounting& errors, int slot, Finding f) {
    const FindingRow& row = RowOf(f);
    switch (row.limit) {
        case FindingLimit::Uncounted: return true;
        case FindingLimit::MaxLogCountersWhenWritten: return errors.CountError(slot, row.number) != 0;
        case FindingLimit::MaxLogFirstOnChannel:
            return errors.RaiseFinding(slot, row.number) != 0 && slot >= 0 && slot < kChannelSlots &&
                   errors.errorTable[static_cast<std::size_t>(slot)][row.number] < 2;
        default: return errors.RaiseFinding(slot, row.number) != 0;
    }
}

// Where a check's findings go: the accounting, the packet's channel slot and
// the text its lines are appended to.
struct FindingSink {
    ErrorAccounting& errors;
    int slot;
    std::string& out;
};

// Appends the line of `f`; kept out of line so that the checks' common
// path, where nothing or a dropped finding is raised, stays small.
template <class... V>
[[gnu::noinline]] void AppendLine(std::string& out, Finding f, V... values) {
    FindingText(RowOf(f).line, values...).AppendTo(out);
}

// Raises `f` with the values its text's conversions take; true when written.
template <class... V>
[[gnu::always_inline]] inline bool Raise(const FindingSink& to, Finding f, V... values) {
    if (!Admit(to.errors, to.slot, f)) return false;
    AppendLine(to.out, f, values...);
    return true;
}

}  // namespace vexa
