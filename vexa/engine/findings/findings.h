#pragma once
// The findings of findings.def as an enumeration, with per finding its
// number, family, limit and line format ("Error <number>: " and the text).
#include <array>
#include <cinttypes>
#include <cstddef>
#include <cstdint>

#include "engine/findings/error_catalogue.h"
#include "engine/findings/finding_limit.h"

namespace vexa {

enum class Finding : uint16_t {
#define FINDING(name, number, family, limit, counter, feed, category, detail, bus, text) name,
#define NOT_RAISED(number)
#include "engine/findings/findings.def"
};

struct FindingRow {
    const char* name;
    uint16_t number;
    ErrorOwner family;
    FindingLimit limit;
    const char* line;  // "Error <number>: " and the text
    const char* text;  // the text alone
};

inline constexpr FindingRow kFindingRows[] = {
#define FINDING(name, number, family, limit, counter, feed, category, detail, bus, text) \
    {#name, number, ErrorOwner::family, FindingLimit::limit, "Error " #number ": " text, text},
#define NOT_RAISED(number)
#include "engine/findings/findings.def"
};
constexpr std::size_t kFindingCount = std::size(kFindingRows);

constexpr const FindingRow& RowOf(Finding f) { return kFindingRows[static_cast<std::size_t>(f)]; }
constexpr uint32_t NumberOf(Finding f) { return RowOf(f).number; }

// The finding `k` rows after `f`, for checks that pick one of a run of
// numbered findings.
constexpr Finding Next(Finding f, int k) { return static_cast<Finding>(static_cast<int>(f) + k); }

namespace findings_detail {
// Rows in number order, and every text of a number with the family and
// limit its catalogue row was made from.
constexpr bool RowsAgree() {
    for (std::size_t i = 0; i < kFindingCount; ++i) {
        const FindingRow& r = kFindingRows[i];
        // Indexed, not looked up: a null test of a global's address is no
        // constant expression under the address sanitizer.
        if (r.number < 1 || r.number > kErrorNumbers) return false;
        const ErrorInfo& e = kErrorCatalogue[r.number - 1u];
        if (e.owner != r.family || e.status == ErrorStatus::NeverRaised) return false;
        if ((e.status == ErrorStatus::WrittenUncounted) != (r.limit == FindingLimit::Uncounted)) return false;
        if (i > 0 && kFindingRows[i - 1].number > r.number) return false;
        if (i > 0 && kFindingRows[i - 1].number == r.number && kFindingRows[i - 1].limit != r.limit) return false;
    }
    return true;
}
}  // namespace findings_detail
static_assert(findings_detail::RowsAgree(), "findings.def rows agree with the catalogue made from them");

}  // namespace vexa
