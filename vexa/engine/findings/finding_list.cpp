/*
 * Raises each found finding through Admit in order, appending a text only when Admit returns true;
 * returns how many were raised.
 */
#include "engine/findings/finding_list.h"

#include "engine/findings/raise.h"

namespace vexa {

int RaiseFindings(ErrorAccounting& errors, int slot, const FindingList& findings, std::string& out) {
    for (const FoundFinding& f : findings)
        if (Admit(errors, slot, f.id)) f.text.AppendTo(out);
    return static_cast<int>(findings.size());
}

}  // namespace vexa
