// The header test, offset texts and time conversions.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "support/ch10_fixture.h"
#include "header_test.h"
#include "support/held_packet_rig.h"
#include "sandral_state.h"
#include "time_convert.h"
#include "support/time_packet_builder.h"
#include "time_reference.h"

namespace sandral {
namespace {

using ch10fix::Bytes;

// Every test starts and ends from reset state, so references, group bits and the current group
// written by one test cannot carry into the next.
class SandralTime : public ::testing::Test {
protected:
    void SetUp() override { ResetStateForTests(); }
    void TearDown() override { ResetStateForTests(); }
};

// Each case builds the same valid packet (data type 0x09, an 8-byte body), alters it, exposes only
// the held count of bytes and checks check_packet_header's verdict. The sync bytes must be in
// order, the checksum at byte 22 must match and the length at byte 4 must lie from 1 through
// 0x80000. The field at byte 8 is not checked, and 24 held bytes are enough while 23 are not.
TEST_F(SandralTime, HeaderTest) {
    struct Case {
        const char* name;
        void (*change)(Bytes&);
        // SIZE_MAX in the cases that test header contents; 24 or 23 in the two cases that test how
        // much must be held.
        std::size_t held;
        bool accepted;
    };
    // Every case that rewrites a field also recomputes the checksum at byte 22, so the verdict it
    // expects comes from that field alone.
    const Case cases[] = {
        {"valid", [](Bytes&) {}, SIZE_MAX, true},
        {"sync bytes swapped", [](Bytes& b) { std::swap(b[0], b[1]); }, SIZE_MAX, false},
        {"checksum + 1", ch10fix::BreakHeaderChecksum, SIZE_MAX, false},
        {"length 0", [](Bytes& b) { ch10fix::Put32(b, 4, 0); ch10fix::Put16(b, 22, ch10fix::HeaderChecksum(b.data())); },
         SIZE_MAX, false},
        {"length 1", [](Bytes& b) { ch10fix::Put32(b, 4, 1); ch10fix::Put16(b, 22, ch10fix::HeaderChecksum(b.data())); },
         SIZE_MAX, true},
        {"length 0x80000",
         [](Bytes& b) { ch10fix::Put32(b, 4, 0x80000); ch10fix::Put16(b, 22, ch10fix::HeaderChecksum(b.data())); },
         SIZE_MAX, true},
        {"length 0x80001",
         [](Bytes& b) { ch10fix::Put32(b, 4, 0x80001); ch10fix::Put16(b, 22, ch10fix::HeaderChecksum(b.data())); },
         SIZE_MAX, false},
        {"data length ignored",
         [](Bytes& b) { ch10fix::Put32(b, 8, 0xFFFFFFF0); ch10fix::Put16(b, 22, ch10fix::HeaderChecksum(b.data())); },
         SIZE_MAX, true},
        {"24 bytes held", [](Bytes&) {}, 24, true},
        {"23 bytes held", [](Bytes&) {}, 23, false},
    };
    for (const Case& c : cases) {
        ch10fix::PacketSpec spec;
        spec.dataType = 0x09;
        spec.body.assign(8, 0x11);
        Bytes b = ch10fix::BuildPacket(spec);
        c.change(b);
        const rigs::HeldPacket held(b, c.held);
        EXPECT_EQ(check_packet_header(held.data(), held.size()), c.accepted) << c.name;
    }
}

// parse_hex_offset takes an optional 0x or 0X prefix and hex digits of either case. A null, empty
// or prefix-only text gives 0, and so does any text with another character, even a leading space
// or minus. Past 16 digits the value wraps: 0x10000000000000001 keeps only its low 64 bits, 1.
TEST_F(SandralTime, HexOffsetTexts) {
    const struct {
        const char* text;
        uint64_t value;
    } cases[] = {
        {nullptr, 0}, {"", 0}, {"0x", 0}, {"0x1F", 31}, {"0X1f", 31}, {"1f", 31}, {"1g", 0},
        {" 1f", 0}, {"-1", 0}, {"10000000000000001", 1},  // 17 digits wrap
    };
    for (const auto& c : cases) EXPECT_EQ(parse_hex_offset(c.text), c.value) << (c.text ? c.text : "NULL");
}

// Ten ticks make a microsecond, and halves round up for positive counts: 4 gives 0, 5 gives 1, 15
// gives 2 and 25 gives 3, while -15 gives -1.
TEST_F(SandralTime, TicksRoundHalfUpExceptNegatives) {
    const struct {
        int64_t ticks;
        double usec;
    } cases[] = {{0, 0}, {4, 0}, {5, 1}, {14, 1}, {15, 2}, {25, 3}, {-15, -1}};
    for (const auto& c : cases) EXPECT_EQ(rtc_ticks_to_usec(c.ticks), c.usec) << c.ticks;
}

TEST_F(SandralTime, BcdTimeData) {
    using ch10fix::BcdTimeSpec;
    // Encodes a spec and passes irig_time_to_usec its time word and the three 16-bit words at
    // bytes 0, 2 and 4 of the encoded data.
    auto usec = [](const BcdTimeSpec& t) {
        const Bytes d = ch10fix::BcdTimeData(t);
        return irig_time_to_usec(ch10fix::BcdTimeWord(t),
                                 {ch10fix::Get16(d, 0), ch10fix::Get16(d, 2), ch10fix::Get16(d, 4)});
    };
    BcdTimeSpec day1;
    BcdTimeSpec distinct;  // day 234, 17:46:53.98 in the day form: every digit differs
    distinct.dayHundreds = 2, distinct.dayTens = 3, distinct.dayUnits = 4;
    distinct.hourTens = 1, distinct.hourUnits = 7, distinct.minuteTens = 4, distinct.minuteUnits = 6;
    distinct.secondTens = 5, distinct.secondUnits = 3, distinct.hundredsOfMs = 9, distinct.tensOfMs = 8;
    BcdTimeSpec march1;
    march1.dateFormat = true, march1.monthUnits = 3, march1.dayUnits = 1;
    BcdTimeSpec march1Leap = march1;
    march1Leap.leapYear = true;
    BcdTimeSpec month0 = march1;
    month0.monthUnits = 0;
    BcdTimeSpec month13 = march1;
    month13.monthTens = 1;
    // One day in microseconds, 86,400 s × 1,000,000.
    const double day = 86400000000.0;
    // In the day form the day count itself is added, so day 001 gives one whole day. In the date
    // form the months before the given one are summed: March 1 is 31 + 28 + 1 = 60 days, or 61
    // with the leap flag. Month 0 adds no months and gives day 1, and month 13 gives 365 + 1 days.
    const struct {
        const char* name;
        BcdTimeSpec t;
        double usec;
    } cases[] = {
        {"day 001", day1, day},
        {"distinct digits", distinct,
         234 * day + 17 * 3600e6 + 46 * 60e6 + 53 * 1e6 + 980e3},
        {"March 1", march1, 60 * day},
        {"March 1 leap", march1Leap, 61 * day},
        {"month 0", month0, 1 * day},
        {"month 13", month13, (365 + 1) * day},
    };
    for (const auto& c : cases) EXPECT_EQ(usec(c.t), c.usec) << c.name;
}

// format_usec_time prints DDD:HH:MM:SS:uuuuuu with six microsecond digits. A negative field keeps
// its sign inside its width, as the last two cases show.
TEST_F(SandralTime, TimeText) {
    const struct {
        double usec;
        const char* text;
    } cases[] = {
        {0, "000:00:00:00:000000"},
        {123 * 86400e6 + 4 * 3600e6 + 5 * 60e6 + 6e6 + 7008, "123:04:05:06:007008"},
        {-1000000, "000:00:00:-1:000000"},
        {-86400e6 - 1, "-01:00:00:00:000-01"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_usec_time(c.usec), c.text) << c.usec;
}

// With n source bits the group is the top n bits of the channel ID. For 3 bits, 0x2005 >> 13 is 1
// and 0xFFFF gives 7; for 8 bits they give 0x20 and 0xFF. Counts of 0, 9 and -1 give group 0 for
// every channel.
TEST_F(SandralTime, GroupsFromSourceBits) {
    const uint16_t channels[] = {0x2005, 0xFFFF, 0};
    const struct {
        int16_t bits;
        uint16_t groups[3];
    } cases[] = {
        {0, {0, 0, 0}}, {3, {1, 7, 0}}, {8, {0x20, 0xFF, 0}}, {9, {0, 0, 0}}, {-1, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        CHAN_INFO record{};
        record.SourceBits = c.bits;
        SetGroupBits(&record);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(GroupOf(channels[i]), c.groups[i]) << c.bits << " " << channels[i];
    }
    // A null record also leaves every channel in group 0.
    SetGroupBits(nullptr);
    EXPECT_EQ(GroupOf(0xFFFF), 0);
}

// A reference in group 0: IRIG time 1 day at counter 0.
void SetReference(double irig, double rtc) {
    // Writes group 0's reference slot directly instead of decoding a time packet; rtc is counter
    // time in microseconds, as MessageTimes shows.
    TimeState& t = State().time;
    t.timeRefValid[0] = 1;
    t.timeRefIrig[0] = irig;
    t.timeRefRtc[0] = rtc;
}

// The stamp of 110,000 ticks is 11,000 us, which is 10,000 us past the reference counter of 1,000,
// so mode 1 prints day 001 plus 10,000 us. Mode 2 subtracts one word's 20 us to give 9,980. Mode 3
// takes the stamp as microseconds without tick conversion: 5,000 - 1,000 = 4,000.
TEST_F(SandralTime, MessageTimes) {
    SetReference(86400e6, 1000);
    // Stamp of 11,000 us in ticks; 10 words; gaps of 4.5 and 8.5 us.
    const uint64_t stamp = 110000;
    // Packs the 8.5 us gap in the high byte and the 4.5 us gap in the low byte, each in tenths of
    // a microsecond.
    const uint16_t gaps = 85 << 8 | 45;
    const struct {
        const char* name;
        int mode;
        bool rtToRt;
        uint64_t stamp;
        const char* text;
    } cases[] = {
        {"mode 0", 0, false, stamp, "001:00:00:00:009796"},         // 10000 - 200 - 4
        {"mode 0 RT to RT", 0, true, stamp, "001:00:00:00:009788"},  // - 8 more
        {"mode 1", 1, false, stamp, "001:00:00:00:010000"},
        {"mode 2", 2, false, stamp, "001:00:00:00:009980"},
        {"mode 3 raw", 3, false, 5000, "001:00:00:00:004000"},
    };
    for (const auto& c : cases) EXPECT_EQ(time_1553_message(c.stamp, 10, c.mode, gaps, c.rtToRt), c.text) << c.name;
    // With IRIG 0 at counter 1,000, stamp 0 lands 1,000 us before the reference, and the negative
    // result prints as all zeros.
    SetReference(0, 1000);
    EXPECT_EQ(time_1553_message(0, 10, 1, 0, false), "000:00:00:00:000000") << "negative gives 0";
}

// 10,000 ticks are 1,000 us, so the first result is 5,000,000 + 1,000 - 2,000 = 4,999,000 us. A
// stamp of 0, below the reference counter, still gives 4,998,000. Only a result below zero, 1,000
// - 2,000, prints as zero.
TEST_F(SandralTime, StampBelowReferenceGivesZero) {
    SetReference(5e6, 2000);
    EXPECT_EQ(ipts_to_irig_text(10000), "000:00:00:04:999000");  // 1,000 us after a counter of 2,000
    EXPECT_EQ(ipts_to_irig_text(0), "000:00:00:04:998000");
    SetReference(1000, 2000);
    EXPECT_EQ(ipts_to_irig_text(0), "000:00:00:00:000000");
}

// split_bcd_time fills twelve timeDigits. The first holds the whole day number and the rest hold
// single values, per the expected vector.
TEST_F(SandralTime, SplitBcdDigits) {
    ch10fix::BcdTimeSpec t;
    t.dayHundreds = 2, t.dayTens = 3, t.dayUnits = 4, t.hourTens = 1, t.hourUnits = 7;
    t.minuteTens = 4, t.minuteUnits = 6, t.secondTens = 5, t.secondUnits = 3, t.hundredsOfMs = 9, t.tensOfMs = 8;
    const Bytes d = ch10fix::BcdTimeData(t);
    const BcdTime data{ch10fix::Get16(d, 0), ch10fix::Get16(d, 2), ch10fix::Get16(d, 4)};
    PlayerStatus status{};
    split_bcd_time(data, false, &status);
    EXPECT_EQ(std::vector<int32_t>(status.timeDigits, status.timeDigits + 12),
              (std::vector<int32_t>{234, 7, 6, 3, 0, 3, 1, 4, 5, 8, 9, 0}));
    ch10fix::BcdTimeSpec date;
    date.dateFormat = true, date.monthTens = 1, date.monthUnits = 2, date.dayTens = 3, date.dayUnits = 1;
    const Bytes dd = ch10fix::BcdTimeData(date);
    // The date-form spec has month 12 and day 31; the first slot must get only the day, 31.
    split_bcd_time({ch10fix::Get16(dd, 0), ch10fix::Get16(dd, 2), ch10fix::Get16(dd, 4)}, true, &status);
    EXPECT_EQ(status.timeDigits[0], 31) << "the month bits are not the day's hundreds";
}

// The word and time data sit after the secondary header when there is one,
// and a view one byte short of them holds no time data.
TEST_F(SandralTime, TimeDataReadBehindTheWord) {
    ch10fix::BcdTimeSpec time;
    time.dateFormat = true;
    time.secondUnits = 7, time.minuteTens = 3, time.monthUnits = 2, time.dayUnits = 5;
    const Bytes data = ch10fix::BcdTimeData(time);
    for (const bool secondary : {false, true}) {
        SCOPED_TRACE(secondary ? "secondary header" : "no secondary header");
        ch10fix::PacketSpec spec;
        spec.secondaryHeader = secondary;
        const Bytes whole = ch10fix::BuildTimePacket(time, spec);
        // Header, optional 12-byte secondary header, 4-byte word and 6 bytes of time data: 34
        // bytes without the secondary header, 46 with it.
        const std::size_t end = 24 + (secondary ? 12 : 0) + 4 + 6;
        const rigs::HeldPacket held(whole, end);
        const auto d = ReadTimeData(held.view(), held.header());
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->csdw & 0x200, 0x200u);
        EXPECT_EQ(d->time.w0, ch10fix::Get16(data, 0));
        EXPECT_EQ(d->time.w1, ch10fix::Get16(data, 2));
        EXPECT_EQ(d->time.w2, ch10fix::Get16(data, 4));
        // A view one byte short of the time data must make ReadTimeData return no value.
        const rigs::HeldPacket cut(whole, end - 1);
        EXPECT_FALSE(ReadTimeData(cut.view(), cut.header()).has_value());
    }
}

// Three source bits put channel 0x2001 in group 1.
TEST_F(SandralTime, ShortTimePacketMovesGroupOnly) {
    CHAN_INFO record{};
    record.SourceBits = 3;
    SetGroupBits(&record);
    ch10fix::PacketSpec spec;
    spec.channelId = 0x2001;
    const Bytes whole = ch10fix::BuildTimePacket({}, spec);
    const rigs::HeldPacket cut(whole, 24 + 4 + 4);  // the word and two time words
    // A packet holding only two time words still moves the current group to 1, but it leaves group
    // 1's reference invalid. The whole packet then sets that reference, and the default spec
    // decodes to one day.
    update_time_reference(cut.view(), cut.header(), TimeScan::DecodeStep);
    EXPECT_EQ(State().time.currentGroup, 1);
    EXPECT_EQ(State().time.timeRefValid[1], 0);
    const rigs::HeldPacket held(whole);
    update_time_reference(held.view(), held.header(), TimeScan::DecodeStep);
    EXPECT_EQ(State().time.timeRefValid[1], 1);
    EXPECT_EQ(State().time.timeRefIrig[1], 86400e6);

    // Channel 0 depends on the scan mode: the decode step keeps the current group, while a walk
    // resets it to 0.
    spec.channelId = 0;
    const rigs::HeldPacket zero(ch10fix::BuildTimePacket({}, spec));
    update_time_reference(zero.view(), zero.header(), TimeScan::DecodeStep);
    EXPECT_EQ(State().time.currentGroup, 1) << "channel 0 keeps the group in the decode step";
    update_time_reference(zero.view(), zero.header(), TimeScan::Walk);
    EXPECT_EQ(State().time.currentGroup, 0) << "and goes to group 0 in walks";
}

}  // namespace
}  // namespace sandral
