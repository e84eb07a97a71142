// Previous-packet records and the differs-from-previous step: every row of
// the field table, the data type and checksum type, and the rules that
// follow the rows, over sequences of packets on one slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/word/differs_checks.h"
#include "engine/word/previous_packets.h"

namespace {

using vexa::FindingList;
using ch10::PacketHeader;
using Numbers = std::vector<uint32_t>;

// Collects the number of each finding in list order, so each expectation compares an ordered list
// of error numbers; an empty list means the step raised nothing.
Numbers NumbersOf(const FindingList& f) {
    Numbers out;
    for (const vexa::FoundFinding& x : f) out.push_back(x.number);
    return out;
}

// Packets of one channel through the store, as the end of each packet
// stores it.
class Channel {
public:
    // Each Channel keeps its own store until Share points it elsewhere; slot 3 and group 0 are
    // used unless a test needs several channels on one store.
    explicit Channel(int slot = 3, int group = 0) : slot_(slot), group_(group) {}

    // Selects the previous record for this slot, group and type before the check, and stores the
    // packet only after it, so each packet is compared with the one before and then becomes the
    // next one's previous. The checksum type travels in the header flags. channelSeen is false
    // only on this Channel's first Feed.
    Numbers Feed(uint8_t dataType, uint32_t csdw, uint8_t checksumType = 0) {
        PacketHeader h;
        h.dataType = dataType;
        h.flags = checksumType;
        const vexa::PreviousRecord& previous = store_->Select(slot_, group_, dataType);
        const FindingList f =
            vexa::CheckDiffersFromPrevious({.header = h, .csdw = csdw, .previous = previous, .channelSeen = seen_});
        store_->Store(slot_, group_, h, csdw);
        seen_ = true;
        return NumbersOf(f);
    }
    // From here on records come from and go to the given store, which must outlive the Channel;
    // records already written to the Channel's own store stay there.
    void Share(vexa::PreviousPacketStore& store) { store_ = &store; }

private:
    vexa::PreviousPacketStore own_;
    vexa::PreviousPacketStore* store_ = &own_;
    int slot_;
    int group_;
    bool seen_ = false;
};

// For every row and every type in its range, flips the row's lowest field bit between two packets
// and expects the row's finding alone. A repeat of the same word must then raise nothing.
TEST(PreviousPacketChecks, EveryFieldOfTheTable) {
    for (const vexa::DiffersRow& row : vexa::DiffersTable()) {
        for (int type = ch10::Code(row.firstType); type <= ch10::Code(row.lastType); ++type) {
            // Keeps the lowest set bit of the mask through two's complement: for mask 0x00F0,
            // ~mask + 1 ends in 0x0010, and the AND leaves 0x0010.
            const uint32_t lowestBit = row.mask & (~row.mask + 1);
            Channel c;
            // Word values that the rules after the table leave alone.
            const uint32_t base = type == 0x58 ? 2u << 29 : 0u;
            c.Feed(static_cast<uint8_t>(type), base);
            EXPECT_EQ(c.Feed(static_cast<uint8_t>(type), base ^ lowestBit), Numbers{vexa::NumberOf(row.finding)})
                << "type " << type << " error " << vexa::NumberOf(row.finding);
            // Every other field unchanged: nothing.
            EXPECT_EQ(c.Feed(static_cast<uint8_t>(type), base ^ lowestBit), Numbers{}) << vexa::NumberOf(row.finding);
        }
    }
}

// Each row's text must start with "Error N: " and end with "previous packet" and CRLF; rows 20,
// 21, 82 to 84 and 147 carry a space before the CRLF.
TEST(PreviousPacketChecks, TableTextsEndAsTheyShould) {
    for (const vexa::DiffersRow& row : vexa::DiffersTable()) {
        const std::string text = vexa::RowOf(row.finding).line;
        // rfind from position 0 can only match at the start, so a result of 0 is a prefix test.
        EXPECT_EQ(text.rfind("Error " + std::to_string(vexa::NumberOf(row.finding)) + ": ", 0), 0u) << text;
        const bool blank = vexa::NumberOf(row.finding) == 20 || vexa::NumberOf(row.finding) == 21 || (vexa::NumberOf(row.finding) >= 82 && vexa::NumberOf(row.finding) <= 84) ||
                           vexa::NumberOf(row.finding) == 147;
        const std::string tail = blank ? "previous packet \r\n" : "previous packet\r\n";
        // Stops before substr would throw on a text shorter than the tail.
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    }
}

// Time packets (type 0x11) share one record per group across slots, so a channel compares with
// whichever channel of its group stored last.
TEST(PreviousPacketChecks, TimePacketsCompareWithTheirGroup) {
    vexa::PreviousPacketStore store;
    Channel a(1, 0), b(2, 0), otherGroup(4, 1);
    a.Share(store);
    b.Share(store);
    otherGroup.Share(store);
    EXPECT_EQ(a.Feed(0x11, 0x01), Numbers{});
    // Another channel of the group: its first packet, so nothing yet...
    EXPECT_EQ(b.Feed(0x11, 0x01), Numbers{});
    // ...then it compares with channel a's latest time packet of the group.
    EXPECT_EQ(a.Feed(0x11, 0x11), Numbers{76});
    // Compared with channel a's 0x11, the word differs in bits 0x310, which raise 76, 40 and 77 in
    // that order.
    EXPECT_EQ(b.Feed(0x11, 0x301), (Numbers{76, 40, 77}));
    // Another group has its own record.
    EXPECT_EQ(otherGroup.Feed(0x11, 0x01), Numbers{});
    // Group 1 compares with its own 0x01, not with group 0's 0x301, so only the change to 0x02
    // raises 75.
    EXPECT_EQ(otherGroup.Feed(0x11, 0x02), Numbers{75});
    // The group-0 record holds the latest time packet stored, channel b's.
    EXPECT_EQ(store.TimeRecordOf(0).packet.csdw, 0x301u);
}

// Each sequence runs on a fresh channel: 73 marks a changed data type and 74 a changed checksum
// type. After the first packet, a family with no record yet compares with an empty one and raises
// 73, while setup types, types without a row, Ethernet csdw bits and TSPI words raise nothing on a
// word change. The Other record keeps no word, so 0x4B with 0xFF raises only 73.
TEST(PreviousPacketChecks, DataTypeAndChecksumType) {
    struct Step {
        uint8_t type;
        uint32_t csdw;
        uint8_t checksum;
        Numbers expected;
    };
    struct Sequence {
        const char* name;
        std::vector<Step> steps;
    };
    const Sequence sequences[] = {
        {"first packet and setup types", {{0x09, 0, 0, {}}, {0x01, 0, 1, {}}, {0x03, 0, 0, {}}, {0x09, 0, 0, {}}}},
        {"alternating PCM and message",
         {{0x09, 0, 0, {}}, {0x30, 1, 0, {73}}, {0x09, 0, 0, {}}, {0x30, 1, 0, {}}, {0x09, 0, 0, {}}}},
        {"1553 formats share a record", {{0x19, 0, 0, {}}, {0x1A, 0, 0, {73}}, {0x19, 0, 0, {73}}}},
        {"checksum type", {{0x21, 0x10100, 0, {}}, {0x21, 0x10100, 2, {74}}, {0x21, 0x10100, 2, {}}}},
        {"types without a row", {{0x43, 0, 0, {}}, {0x43, 0xFFFFFFFF, 3, {74}}}},
        {"Ethernet", {{0x69, 0, 0, {}}, {0x69, 0xFFFFFFFF, 1, {74}}}},
        {"TSPI", {{0x70, 0xFFFF, 0, {}}, {0x70, 0, 0, {}}}},
        {"one Other record", {{0x4B, 0, 0, {}}, {0x4C, 0, 0, {73}}, {0x4B, 0xFF, 0, {73}}}},
    };
    for (const Sequence& s : sequences) {
        Channel c;
        int n = 1;
        // n counts the steps, so a failure names the step within its sequence.
        for (const Step& step : s.steps) EXPECT_EQ(c.Feed(step.type, step.csdw, step.checksum), step.expected) << s.name << " #" << n++;
    }
}

// Rules that look at the word values themselves, not only at a changed field.
TEST(PreviousPacketChecks, RulesAfterTheRows) {
    struct Sequence {
        const char* name;
        uint8_t type;
        std::vector<uint32_t> words;
        std::vector<Numbers> expected;
    };
    const uint32_t iph = 1u << 31;
    // For type 0x30, bits 16 and up hold the segment kind the names call complete 0, start 1, end
    // 2 and middle 3, and the low 16 bits a count. A repeated or skipped count raises 88, and the
    // count does not wrap: 0xFFFF then 0 raises 88. A middle or end after an end raises 86, and a
    // complete or start after a start or middle raises 87.
    const Sequence sequences[] = {
        {"UART reserved bits", 0x50, {1, 1, iph | 1, 2}, {{}, {176}, {89, 176}, {89, 176}}},
        {"UART clean", 0x50, {iph, iph, 0}, {{}, {}, {89}}},
        {"1394 body type 0", 0x58, {0, 1}, {{}, {161}}},
        {"1394 body type 1 after 2", 0x58, {2u << 29 | 5, 1u << 29 | 1}, {{}, {150, 161}}},
        {"1394 body type 2", 0x58, {2u << 29 | 5, 2u << 29 | 9}, {{}, {}}},
        {"1394 to body type 2", 0x58, {1u << 29 | 1, 2u << 29 | 9}, {{}, {150}}},
        {"segments 1,3,3,2 counted 1-4", 0x30, {1u << 16 | 1, 3u << 16 | 2, 3u << 16 | 3, 2u << 16 | 4},
         {{}, {}, {}, {}}},
        {"segments counted 1,2,2,4", 0x30, {1u << 16 | 1, 3u << 16 | 2, 3u << 16 | 2, 2u << 16 | 4},
         {{}, {}, {88}, {88}}},
        {"end then middle", 0x30, {2u << 16 | 4, 3u << 16 | 5}, {{}, {86}}},
        {"end then end", 0x30, {2u << 16 | 4, 2u << 16 | 5}, {{}, {86}}},
        {"start then complete", 0x30, {1u << 16 | 1, 0u << 16 | 1}, {{}, {87}}},
        {"middle then start", 0x30, {3u << 16 | 2, 1u << 16 | 1}, {{}, {87}}},
        {"complete then complete and start", 0x30, {0u << 16 | 1, 0u << 16 | 1, 1u << 16 | 1}, {{}, {}, {}}},
        {"no 16-bit wrap", 0x30, {3u << 16 | 0xFFFF, 3u << 16 | 0}, {{}, {88}}},
    };
    // Each sequence starts on a fresh channel; a failure names the packet, counted from 1.
    for (const Sequence& s : sequences) {
        Channel c;
        for (std::size_t i = 0; i < s.words.size(); ++i)
            EXPECT_EQ(c.Feed(s.type, s.words[i]), s.expected[i]) << s.name << " #" << i + 1;
    }
}

TEST(PreviousPacketChecks, WordOutsideThePacketComparesOnlyTheHeader) {
    PacketHeader h;
    h.dataType = 0x21;
    // Type and word both differ from the previous record, but with csdwHeld false only the header
    // comparison counts, so only 73 is raised.
    vexa::PreviousRecord previous;
    previous.header.dataType = 0x09;
    previous.csdw = 0xFFFF;
    const FindingList f =
        vexa::CheckDiffersFromPrevious({.header = h, .csdw = 0, .csdwHeld = false, .previous = previous, .channelSeen = true});
    EXPECT_EQ(NumbersOf(f), Numbers{73});
}

// Records are kept per slot and family, Other keeps no word, time packets go to a group record,
// and Reset zeroes both kinds.
TEST(PreviousPacketChecks, StoreKeepsFamiliesApartAndResets) {
    vexa::PreviousPacketStore store;
    PacketHeader pcm;
    pcm.dataType = 0x09;
    pcm.relativeTime = 5;
    PacketHeader other;
    other.dataType = 0x4B;
    store.Store(7, 0, pcm, 0x1234);
    store.Store(7, 0, other, 0x5678);
    EXPECT_EQ(store.Select(7, 0, 0x09).csdw, 0x1234u);
    // 0x4C selects the Other record that the 0x4B packet filled.
    EXPECT_EQ(store.Select(7, 0, 0x4C).header.dataType, 0x4B);
    EXPECT_EQ(store.Select(7, 0, 0x4C).csdw, 0u);  // "Other" keeps no word
    // A slot never stored gives a zeroed record.
    EXPECT_EQ(store.Select(8, 0, 0x09).header.dataType, 0);
    PacketHeader time;
    time.dataType = 0x11;
    // A time packet stores two more words; the check below reads the last one back as word1.
    store.Store(7, 255, time, 0x10, 0x11, 0x12);
    EXPECT_EQ(store.TimeRecordOf(255).word1, 0x12u);
    EXPECT_EQ(store.Select(7, 0, 0x4B).header.dataType, 0x4B);  // the slot's Other record untouched
    // Clears slot records and group records alike, so both read back as zero.
    store.Reset();
    EXPECT_EQ(store.Select(7, 0, 0x09).header.relativeTime, 0u);
    EXPECT_EQ(store.TimeRecordOf(255).word1, 0u);
}

}  // namespace
