// The catalogue against a separate transcription of the grouped table.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/findings/error_catalogue.h"

namespace vexa {
namespace {

// One row of the transcription: the error numbers that share an owner, a form counter label, a
// feed label and a summary label, compared as strings with what the label functions below make of
// each catalogue entry.
struct Group {
    std::vector<int> numbers;
    ErrorOwner owner;
    // "-" matches the last entry of FormLabel's table, which stands for FormCounter::None; the
    // feed is "" whenever it is neither ThroughTotals nor OncePerPacket.
    const char* counter;   // form label, "-" none
    const char* feed;      // "", "totals", "once"
    const char* category;  // summary label, "-" none
};

// Built once as a function-local static and returned by reference, so the Group pointers that
// RowsMatchTheGroupedTable keeps in its map stay valid for the whole test.
const std::vector<Group>& Groups() {
    using O = ErrorOwner;
    static const std::vector<Group> groups = {
        {{39}, O::Framing, "Sync", "", "Header Sync"},
        {{43}, O::Framing, "Packet Len", "", "Packet length"},
        {{174}, O::Framing, "Consistency", "", "Consistency"},
        {{30}, O::StreamIndex, "Invalid Time", "", "-"},
        {{31, 32}, O::StreamIndex, "Consistency", "", "-"},
        {{33}, O::StreamIndex, "Packet Len", "", "-"},
        {{34, 35, 36, 37, 38, 80, 155, 156, 162, 163, 164, 165, 173, 175}, O::StreamIndex, "Consistency", "",
         "Consistency"},
        {{157, 160, 166}, O::StreamIndex, "Consistency", "", "Consistency"},
        {{159}, O::StreamIndex, "-", "", "-"},
        {{5, 12, 13, 14, 15, 16, 17, 18, 19, 25, 26, 27, 28, 51, 133, 152, 153, 154}, O::Time, "Invalid Time", "",
         "Time"},
        {{1, 2, 3}, O::Header, "Data Chksum", "", "Data Checksum"},
        {{4, 6}, O::Header, "Hdr Chksum", "", "Header Checksum"},
        {{41, 42}, O::Header, "Sequence", "", "Sequence number"},
        {{44, 45, 158}, O::Header, "Packet Len", "", "Packet length"},
        {{46, 47}, O::Header, "Data Len", "", "Data length"},
        {{48, 50}, O::Header, "Consistency", "", "Consistency"},
        {{49}, O::Header, "Data Overflow", "", "Data Overflow Flag"},
        {{52}, O::Header, "Time Count", "", "Relative Time Counter Errors"},
        {{151}, O::Header, "Data Version", "", "Consistency"},
        {{8}, O::DataWord, "Time Count", "", "Relative Time Counter Errors"},
        {{62, 169}, O::DataWord, "Invalid Time", "", "Time"},
        {{63, 64}, O::DataWord, "Data Error", "totals", "Packet data errors"},
        {{138}, O::DataWord, "Data Len", "", "Data length"},
        {{53, 54, 55, 56, 57, 58, 59, 60, 61, 69, 70, 71, 72, 132, 135, 136, 137, 139, 148, 149, 168, 170, 171},
         O::DataWord, "Consistency", "", "Consistency"},
        {{20, 21, 40, 65, 66, 67, 68, 73, 74, 75, 76, 77, 78, 79, 81, 82, 83, 84, 85, 86, 87, 88, 89, 140, 141, 142,
          143, 144, 145, 146, 147, 150, 161, 176},
         O::PreviousPacket, "Consistency", "", "Consistency"},
        {{90, 91, 92, 93, 94, 95, 96, 97, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
          114, 115, 116},
         O::PcmBody, "Data Error", "totals", "Packet data errors"},
        {{98, 117}, O::PcmBody, "Sim Data Err", "totals", "Simulation data errors"},
        {{118}, O::PcmBody, "Invalid Time", "once", "Time"},
        {{119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129}, O::Bus1553Body, "Data Error", "totals",
         "Packet data errors"},
        {{131}, O::Bus1553Body, "Sim Data Err", "totals", "Simulation data errors"},
        {{11}, O::Bus1553Body, "Invalid Time", "once", "Time"},
        {{172}, O::Bus1553Body, "-", "", "-"},
    };
    return groups;
}

const char* FormLabel(FormCounter c) {
    // Indexed by the enumerator's integer value, so this order must follow FormCounter's
    // declaration order exactly, with "-" last for None.
    static const char* const labels[] = {"Sync",          "Sequence",    "Packet Len",   "Data Len",   "Data Error",
                                         "Time Count",    "Data Overflow", "Consistency", "Sim Data Err",
                                         "Invalid Time",  "Hdr Chksum",  "Data Chksum",  "Data Version", "-"};
    return labels[static_cast<int>(c)];
}

const char* SummaryLabel(Category c) {
    // Same rule as FormLabel: the order follows Category's declaration order, with "-" last for
    // None.
    static const char* const labels[] = {"Header Checksum", "Relative Time Counter Errors", "Data Overflow Flag",
                                         "Packet data errors", "Data length", "Packet length",
                                         "Simulation data errors", "Sequence number", "Header Sync", "Time",
                                         "Data Checksum", "Consistency", "-"};
    return labels[static_cast<int>(c)];
}

const char* FeedLabel(CounterFeed f) {
    // Direct and None both map to "", so the feed label alone cannot tell them apart; the counter
    // check further down does.
    switch (f) {
        case CounterFeed::ThroughTotals: return "totals";
        case CounterFeed::OncePerPacket: return "once";
        default: return "";
    }
}

TEST(ErrorCatalogue, RowsMatchTheGroupedTable) {
    // Maps each error number to its group so each catalogue entry can be looked up by number.
    std::map<int, const Group*> byNumber;
    for (const Group& g : Groups())
        for (int n : g.numbers) {
            // emplace reports false when the number is already present, so a number listed in two
            // groups stops the test here.
            ASSERT_TRUE(byNumber.emplace(n, &g).second) << "number " << n << " in two groups";
        }
    // Numbers in no group; each must be catalogued as NeverRaised with every column None.
    const std::set<int> neverRaised = {7, 9, 10, 22, 23, 24, 29, 130, 134, 167};
    // With the 10 never-raised numbers this accounts for 176 numbers; the loop below checks that
    // every other number is never-raised.
    ASSERT_EQ(byNumber.size(), 166u);

    int raised = 0;
    for (int n = 1; n <= kErrorNumbers; ++n) {
        SCOPED_TRACE("Error " + std::to_string(n));
        // The catalogue is indexed by number minus one, so error 39 sits at index 38; the number
        // field confirms the position.
        const ErrorInfo& e = kErrorCatalogue[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(e.number, n);
        auto it = byNumber.find(n);
        if (it == byNumber.end()) {
            EXPECT_TRUE(neverRaised.count(n));
            EXPECT_EQ(e.status, ErrorStatus::NeverRaised);
            EXPECT_EQ(e.owner, ErrorOwner::None);
            EXPECT_EQ(e.counter, FormCounter::None);
            EXPECT_EQ(e.category, Category::None);
            continue;
        }
        ++raised;
        const Group& g = *it->second;
        EXPECT_NE(e.status, ErrorStatus::NeverRaised);
        // Only 159 and 172 are written but not counted, and both groups carry the counter "-".
        EXPECT_EQ(e.status == ErrorStatus::WrittenUncounted, n == 159 || n == 172);
        EXPECT_EQ(e.owner, g.owner);
        EXPECT_STREQ(FormLabel(e.counter), g.counter);
        EXPECT_STREQ(FeedLabel(e.feed), g.feed);
        // A feed of None goes with exactly the groups whose counter is "-", so Direct and None are
        // kept apart even though FeedLabel prints both as "".
        EXPECT_EQ(e.feed == CounterFeed::None, std::string(g.counter) == "-");
        EXPECT_STREQ(SummaryLabel(e.category), g.category);
    }
    // Equal to the map size only if every grouped number lies inside 1..kErrorNumbers.
    EXPECT_EQ(raised, 166);
}

TEST(ErrorCatalogue, DetailAndBusColumnsFollowTheDataModel) {
    // Each detail count with the numbers that feed it; any number not listed here must have
    // Detail::None.
    const std::map<Detail, std::vector<int>> details = {
        {Detail::chanPcmSyncErrors, {90}},
        {Detail::chanPcmMinorSyncBitErrors, {91, 95}},
        {Detail::chanPcmMajorSyncBitErrors, {92}},
        {Detail::chanMajorLockErrors, {93, 99}},
        {Detail::chanMinorLockErrors, {94, 100, 102, 104, 105, 107, 108, 110, 111, 113, 114}},
        {Detail::chanFrameIdErrors, {101, 103, 106, 109, 112}},
        {Detail::chanTimeStampErrors, {96, 97, 115, 116, 129}},
        {Detail::chanGapTimeErrors, {125, 126}},
        {Detail::chanByteCountErrors, {127, 128}},
        {Detail::chanMsgCountErrors, {63, 64}},
    };
    // WE, SE, LE, TM, FE, ME
    const std::map<int, int> bus = {{124, 0}, {123, 1}, {122, 2}, {121, 3}, {120, 4}, {119, 5}};

    std::map<int, Detail> expectedDetail;
    // Inverts the map into number to detail; a number listed under two details would keep only the
    // later one.
    for (const auto& [d, numbers] : details)
        for (int n : numbers) expectedDetail[n] = d;
    for (int n = 1; n <= kErrorNumbers; ++n) {
        SCOPED_TRACE("Error " + std::to_string(n));
        // Dereferenced without a null check, so FindError must return an entry for every number
        // from 1 to kErrorNumbers.
        const ErrorInfo& e = *FindError(static_cast<uint32_t>(n));
        auto d = expectedDetail.find(n);
        EXPECT_EQ(e.detail, d == expectedDetail.end() ? Detail::None : d->second);
        auto b = bus.find(n);
        // A number with no bus column has busIndex -1.
        EXPECT_EQ(e.busIndex, b == bus.end() ? -1 : b->second);
    }
    // Numbers just outside the catalogued range on both sides give nullptr.
    EXPECT_EQ(FindError(0), nullptr);
    EXPECT_EQ(FindError(177), nullptr);
}

}  // namespace
}  // namespace vexa
