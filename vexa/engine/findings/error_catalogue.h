#pragma once
// Every error number the engine knows: who raises it, whether it is
// counted, and which form counter, per-channel category and detail count
// it feeds. Row i describes error number i + 1. Made from
// findings/findings.def, which also holds the texts.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/findings/finding_limit.h"

namespace vexa {

constexpr int kErrorNumbers = 176;

// The check section that specifies an error's condition and text.
enum class ErrorOwner : uint8_t {
    None,            // never raised
    Framing,         // sync search, packet acceptance, channel table
    StreamIndex,     // stream start, setup record, recording index
    Time,            // time units, correlation, time packets
    Header,          // header and checksum checks
    DataWord,        // channel-specific data word checks
    PreviousPacket,  // differs-from-previous checks
    PcmBody,         // PCM body checks
    Bus1553Body,     // MIL-STD-1553 body checks
};

enum class ErrorStatus : uint8_t {
    Counted,           // raised through CountError
    WrittenUncounted,  // its text is written without CountError
    NeverRaised,
};

// The thirteen counters of the form's "Error Count" group, in this order.
enum class FormCounter : uint8_t {
    syncErrors,          // "Sync"
    sequenceErrors,      // "Sequence"
    packetLenErrors,     // "Packet Len"
    dataLenErrors,       // "Data Len"
    dataErrors,          // "Data Error"
    timeErrors,          // "Time Count"
    overflowErrors,      // "Data Overflow"
    consistencyErrors,   // "Consistency"
    simDataErrors,       // "Sim Data Err"
    invalidTimeErrors,   // "Invalid Time"
    hdrChecksumErrors,   // "Hdr Chksum"
    dataChecksumErrors,  // "Data Chksum"
    dataVersionErrors,   // "Data Version"
    None,
};
constexpr int kFormCounters = 13;

// How a finding reaches its form counter.
enum class CounterFeed : uint8_t {
    None,
    Direct,         // one increment per finding
    ThroughTotals,  // a stored sum, recomputed after the body checks
    OncePerPacket,  // one per body-checked packet whose time category rose
};

// The twelve per-channel error categories, in the order in which the
// summary adds them to its total.
enum class Category : uint8_t {
    chanHdrChecksumErrors,   // "Header Checksum"
    chanRtcErrors,           // "Relative Time Counter Errors"
    chanOverflowErrors,      // "Data Overflow Flag"
    chanPacketDataErrors,    // "Packet data errors" (a sum, never counted directly)
    chanDataLenErrors,       // "Data length"
    chanPacketLenErrors,     // "Packet length"
    chanSimDataErrors,       // "Simulation data errors"
    chanSequenceErrors,      // "Sequence number"
    chanSyncErrors,          // "Header Sync"
    chanTimeErrors,          // "Time"
    chanDataChecksumErrors,  // "Data Checksum"
    chanConsistencyErrors,   // "Consistency"
    None,
};
constexpr int kCategories = 12;

// The eleven detail counts whose sum is a slot's packet data errors.
enum class Detail : uint8_t {
    chanPcmSyncErrors,
    chanPcmMinorSyncBitErrors,
    chanPcmMajorSyncBitErrors,
    chanMajorLockErrors,
    chanMinorLockErrors,
    chanFrameIdErrors,
    chanTimeStampErrors,
    chanGapTimeErrors,
    chanByteCountErrors,
    chanBlockStatusErrors,  // 1553 messages whose block status shows an error (no error number)
    chanMsgCountErrors,
    None,
};
constexpr int kDetails = 11;

// bus1553ErrorCounts is stored WE, SE, LE, TM, FE, ME (Errors 124 to 119).
constexpr int kBus1553Counts = 6;

struct ErrorInfo {
    uint16_t number = 0;
    ErrorOwner owner = ErrorOwner::None;
    ErrorStatus status = ErrorStatus::NeverRaised;
    FormCounter counter = FormCounter::None;
    CounterFeed feed = CounterFeed::None;
    Category category = Category::None;
    Detail detail = Detail::None;
    int8_t busIndex = -1;  // index into bus1553ErrorCounts, -1 none

    bool operator==(const ErrorInfo&) const = default;
};

namespace catalogue_detail {
using O = ErrorOwner;
using S = ErrorStatus;
using C = FormCounter;
using F = CounterFeed;
using K = Category;
using D = Detail;
constexpr ErrorInfo Row(uint16_t n, O o, S s, C c, F f, K k, D d, int b) {
    return ErrorInfo{n, o, s, c, f, k, d, static_cast<int8_t>(b)};
}
constexpr S StatusOf(FindingLimit limit) { return limit == FindingLimit::Uncounted ? S::WrittenUncounted : S::Counted; }
}  // namespace catalogue_detail

// The rows are made from the findings list. A number's texts must give the
// same row: one that disagrees clears the number, which RowsInOrder refuses.
inline constexpr std::array<ErrorInfo, kErrorNumbers> kErrorCatalogue = [] {
    using namespace catalogue_detail;
    std::array<ErrorInfo, kErrorNumbers> rows{};
    auto put = [&rows](ErrorInfo e) {
        if (e.number < 1 || e.number > kErrorNumbers) return;
        ErrorInfo& row = rows[e.number - 1u];
        row = row.number == 0 || row == e ? e : ErrorInfo{.number = 0xFFFF};
    };
#define FINDING(name, number, family, limit, counter, feed, category, detail, bus, text) \
    put(Row(number, O::family, StatusOf(FindingLimit::limit), C::counter, F::feed, K::category, D::detail, bus));
#define NOT_RAISED(number) put(Row(number, O::None, S::NeverRaised, C::None, F::None, K::None, D::None, -1));
#include "engine/findings/findings.def"
    return rows;
}();

namespace catalogue_detail {
constexpr bool RowsInOrder() {
    for (std::size_t i = 0; i < kErrorCatalogue.size(); ++i)
        if (kErrorCatalogue[i].number != i + 1) return false;
    return true;
}
constexpr bool ShapeHolds() {
    for (const ErrorInfo& e : kErrorCatalogue) {
        const bool raised = e.status != ErrorStatus::NeverRaised;
        if (raised != (e.owner != ErrorOwner::None)) return false;
        if ((e.counter == FormCounter::None) != (e.feed == CounterFeed::None)) return false;
        if (e.status != ErrorStatus::Counted && (e.counter != FormCounter::None || e.category != Category::None))
            return false;
        // A detail or bus count exists only under the packet data errors.
        if ((e.detail != Detail::None || e.busIndex >= 0) && e.category != Category::chanPacketDataErrors) return false;
        if (e.detail != Detail::None && e.busIndex >= 0) return false;
        if (e.busIndex >= kBus1553Counts) return false;
        // Packet data errors are never counted directly: each has its detail or bus count.
        if (e.category == Category::chanPacketDataErrors && e.detail == Detail::None && e.busIndex < 0) return false;
        if (e.feed == CounterFeed::ThroughTotals && e.counter != FormCounter::dataErrors &&
            e.counter != FormCounter::simDataErrors)
            return false;
    }
    return true;
}
constexpr int CountWhere(ErrorStatus s) {
    int n = 0;
    for (const ErrorInfo& e : kErrorCatalogue) n += e.status == s;
    return n;
}
}  // namespace catalogue_detail

static_assert(catalogue_detail::RowsInOrder(), "row i holds error number i + 1");
static_assert(catalogue_detail::ShapeHolds(), "catalogue rows are consistent");
static_assert(catalogue_detail::CountWhere(ErrorStatus::NeverRaised) == 10);
static_assert(catalogue_detail::CountWhere(ErrorStatus::WrittenUncounted) == 2);

// The row of an error number; nullptr outside 1-176.
constexpr const ErrorInfo* FindError(uint32_t number) {
    return number >= 1 && number <= kErrorNumbers ? &kErrorCatalogue[number - 1] : nullptr;
}

}  // namespace vexa
