#pragma once
// Findings as the pure checks return them: numbers with their texts' formats
// and values, in the order found. The section raising them decides what is
// counted and written; a text is made only when written.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/findings/error_accounting.h"
#include "engine/findings/finding_text.h"

namespace vexa {

struct Finding {
    uint32_t number = 0;
    FindingText text;  // complete, with its CR LF
};
using FindingList = std::vector<Finding>;

template <class... V>
void AddFinding(FindingList& out, uint32_t number, const char* format, V... values) {
    out.push_back({number, FindingText(format, values...)});
}

// Raises each finding in order through the catalogue's counting and appends
// the texts that "MaxLog" still allows. Returns how many were raised.
int RaiseFindings(ErrorAccounting& errors, int slot, const FindingList& findings, std::string& out);

}  // namespace vexa
