#pragma once
// The main form's error boxes as a run's log counts them: every numbered
// finding through the catalogue to its form counter.
#include <array>
#include <cstddef>
#include <regex>
#include <string>

#include "engine/findings/error_catalogue.h"
#include "res/control_ids.h"

namespace uitest {

// The form's boxes in form-counter order.
inline constexpr int kFormBoxes[vexa::kFormCounters] = {
    vexa::res::form::kSyncErrors,        vexa::res::form::kSequenceErrors,    vexa::res::form::kPacketLenErrors,
    vexa::res::form::kDataLenErrors,     vexa::res::form::kDataErrors,        vexa::res::form::kTimeErrors,
    vexa::res::form::kOverflowErrors,    vexa::res::form::kConsistencyErrors, vexa::res::form::kSimDataErrors,
    vexa::res::form::kInvalidTimeErrors, vexa::res::form::kHdrChecksumErrors, vexa::res::form::kDataChecksumErrors,
    vexa::res::form::kDataVersionErrors};

struct FormCounts {
    std::array<int, vexa::kFormCounters> boxes{};
    int numbered = 0;    // findings that raise a box
    bool valid = true;   // false when a number is outside the catalogue
};

inline FormCounts FormCountsFromLog(const std::string& log) {
    FormCounts counts;
    const std::regex finding("Error ([0-9]+):");
    for (std::sregex_iterator it(log.begin(), log.end(), finding), end; it != end; ++it) {
        const int number = std::stoi((*it)[1]);
        if (number < 1 || number > vexa::kErrorNumbers) {
            counts.valid = false;
            continue;
        }
        // The resynchronisation that ends an Error 39 line counts as a header
        // checksum error on the form, without a number of its own.
        if (number == 39) ++counts.boxes[static_cast<std::size_t>(vexa::FormCounter::hdrChecksumErrors)];
        const vexa::FormCounter counter = vexa::kErrorCatalogue[static_cast<std::size_t>(number - 1)].counter;
        if (counter == vexa::FormCounter::None) continue;
        ++counts.boxes[static_cast<std::size_t>(counter)];
        ++counts.numbered;
    }
    return counts;
}

}  // namespace uitest
