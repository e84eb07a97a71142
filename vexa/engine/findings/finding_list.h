#pragma once
// Findings as the pure checks return them: which finding, with its text's
// values, in the order found. The section raising them decides what is
// counted and written; a text is made only when written.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/findings/error_accounting.h"
#include "engine/findings/finding_text.h"
#include "engine/findings/findings.h"

namespace vexa {

struct FoundFinding {
    Finding id{};
    uint32_t number = 0;
    FindingText text;  // its whole line, with its CR LF
};
using FindingList = std::vector<FoundFinding>;

template <class... V>
void AddFinding(FindingList& out, Finding f, V... values) {
    out.push_back({f, NumberOf(f), FindingText(RowOf(f).line, values...)});
}

// Raises each finding in order through its row's counting and appends the
// texts that its limit still allows. Returns how many were raised.
int RaiseFindings(ErrorAccounting& errors, int slot, const FindingList& findings, std::string& out);

}  // namespace vexa
