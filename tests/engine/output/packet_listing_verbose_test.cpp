/*
 * Compares the Verbose listing, a text block per packet in the main output file, with golden files
 * for reference packets of several data types, with and without secondary headers. Each case opens
 * a fresh fixture in Verbose mode, lists one packet and compares the whole output. Most cases also
 * check the length of every line. Further tests cover when a block is written at all and how
 * unsigned header fields are printed.
 */
#include <gtest/gtest.h>

#include "tests/engine/output/listing_rig.h"

namespace vexa {
namespace {

using namespace test;

// listAll asks for a block for every packet, not only for those with finding text.
ListingOptions Verbose(bool listAll) {
    ListingOptions o;
    o.listingOn = true;
    o.listAllPackets = listAll;
    return o;
}

struct GoldenCase {
    const char* golden;
    // Builds the case's packet when the case runs, so each case starts from its own packet.
    std::function<RefPacket()> make;
    std::vector<std::size_t> lineLengths;  // CR LF included; 0: not checked
};

TEST(VerboseListing, ReferencePacketsMatchTheirGoldenFiles) {
    const std::string finding = "Error 42: Channel 3 sequence number 7, expected 6\r\n";
    // Time packets on slot 1; the channel-specific word and the time text vary: 0x312 feeds the
    // date golden and 0x112 the day-of-year golden.
    auto time = [](uint32_t csdw, const char* text) {
        RefPacket r = MakeRef(Spec(1, 0x11, csdw), 1, "Time Format 1");
        r.in.timePacketText = text;
        return r;
    };
    // A 1553 packet on slot 5 whose secondary header carries a fixed 64-bit time; otherFlags 0x00
    // gives the three-line-longer ch4 golden, and 0x04 the other-time golden.
    auto bus = [](uint8_t otherFlags) {
        ch10fix::PacketSpec s = Spec(5, 0x19, (2u << 30) | 17);
        s.secondaryHeader = true;
        s.secondaryTime = 0x0102030405060708;
        s.otherFlags = otherFlags;
        return MakeRef(s, 5, "MIL-STD-1553 Format 1");
    };
    // The same packets with a secondary header whose time is in the Chapter 4 form.
    auto ch4 = [](ch10fix::PacketSpec s, int slot, const char* name, const char* timeText = "") {
        s.secondaryHeader = true;
        RefPacket r = MakeRef(s, slot, name);
        r.in.timePacketText = timeText;
        return r;
    };
    // Packs several distinct values into separate bit fields of the analog channel-specific word,
    // so each printed field shows its own number.
    constexpr uint32_t kAnalogCsdw = (1u << 28) | (3u << 24) | (4u << 16) | (2u << 8) | (12u << 2) | 1;
    const GoldenCase cases[] = {
        {"verbose_pcm_all.txt", [] { return PcmRef(); }, {2, 87, 138, 138, 138, 138}},
        {"verbose_time_date.txt", [&] { return time(0x312, "2025/12/03 08:01:02.345"); }, {2, 88, 138, 138, 138, 132}},
        {"verbose_time.txt", [&] { return time(0x112, "337:08:01:02.345"); }, {2, 88, 138, 138, 138, 125}},
        {"verbose_setup.txt", [] { return MakeRef(Spec(0, 0x01, 0), 0, "Computer Generated Data Format 1"); },
         {2, 107, 113, 113, 113, 113}},
        {"verbose_1553_ch4.txt", [&] { return bus(0x00); }, {2, 96, 138, 138, 138, 123}},
        {"verbose_1553_other_time.txt", [&] { return bus(0x04); }, {2, 96, 123}},
        {"verbose_analog.txt", [] { return MakeRef(Spec(6, 0x21, kAnalogCsdw), 6, "Analog Format 1"); },
         {2, 90, 138, 138, 138, 139}},
        {"verbose_analog_long_time.txt",
         [] {
             // Same analog packet with a longer IRIG time text; its line lengths are not checked.
             RefPacket r = MakeRef(Spec(6, 0x21, kAnalogCsdw), 6, "Analog Format 1");
             r.in.irigTimeText = "2025-12-03 08:01:02.34";
             return r;
         },
         {}},
        {"verbose_pcm_ch4.txt", [&] { return ch4(Spec(3, 0x09, kPcmCsdw), 3, "PCM Format 1"); },
         {2, 87, 138, 138, 138, 138}},
        {"verbose_time_date_ch4.txt",
         [&] { return ch4(Spec(1, 0x11, 0x312), 1, "Time Format 1", "2025/12/03 08:01:02.345"); },
         {2, 88, 138, 138, 138, 132}},
        {"verbose_analog_ch4.txt", [&] { return ch4(Spec(6, 0x21, kAnalogCsdw), 6, "Analog Format 1"); },
         {2, 90, 113, 113, 113, 139}},
        {"verbose_1394.txt",
         [] { return MakeRef(Spec(8, 0x58, (5u << 29) | (3u << 25) | 1000), 8, "IEEE 1394 Format 0"); },
         {2, 93, 138, 134, 134, 130}},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.golden);
        ListingFixture f;
        f.Open(false);
        RefPacket r = c.make();
        ASSERT_EQ(f.List(r.in, Verbose(true)), 0);
        const std::string out = f.Output();
        EXPECT_EQ(out, GoldenText(c.golden));
        // An empty length list skips the check.
        if (!c.lineLengths.empty()) {
            EXPECT_EQ(LineLengths(out), c.lineLengths);
        }
    }
}

TEST(VerboseListing, OnlyPacketsWithFindingsAreListedUnlessAllAreAsked) {
    RefPacket r = PcmRef();
    // These PcmRef header values are asserted first because the golden texts depend on them.
    ASSERT_EQ(r.in.header.packetLength, 40u);
    ASSERT_EQ(r.in.header.dataLength, 12u);
    ASSERT_EQ(r.in.header.flags, 0x02);
    const std::string finding = "Error 42: Channel 3 sequence number 7, expected 6\r\n";
    {
        ListingFixture f;
        f.Open(false);
        r.in.findingText = finding;
        // Without listAll, only a packet with finding text gets a block.
        ASSERT_EQ(f.List(r.in, Verbose(false)), 0);
        EXPECT_EQ(f.Output(), GoldenText("verbose_pcm_finding.txt"));
    }
    {
        ListingFixture f;
        f.Open(false);
        r.in.findingText = "";
        ASSERT_EQ(f.List(r.in, Verbose(false)), 0);
        EXPECT_EQ(f.Output(), "");
    }
    {
        ListingFixture f;
        f.Open(false);
        ASSERT_EQ(f.List(r.in, Verbose(true)), 0);
        EXPECT_EQ(f.Output(), GoldenText("verbose_pcm_all.txt"));
    }
    {
        // The listing switched off writes nothing, findings or not.
        ListingFixture f;
        f.Open(false);
        r.in.findingText = finding;
        ListingOptions off = Verbose(true);
        off.listingOn = false;
        ASSERT_EQ(f.List(r.in, off), 0);
        EXPECT_EQ(f.Output(), "");
    }
}

// Worked values: a packet length of 0xFFFFFFF0 prints as -16 and a slot count of 0x80000000 as
// -2147483648, both read as signed 32-bit.
TEST(VerboseListing, UnsignedFieldsPrintAsSigned32Bit) {
    RefPacket r = MakeRef(Spec(2, 0x30, 0), 2, "Message Format 0");
    r.in.header.packetLength = 0xFFFFFFF0u;
    r.in.slotPacketCount = 0x80000000u;
    const std::string row = VerboseRow(r.in);
    // The slot packet count opens the row, so the row starts with -2147483648 and a space.
    EXPECT_EQ(row.substr(0, 12), "-2147483648 ");
    EXPECT_NE(row.find(" eb25      2    -16 "), std::string::npos) << row;
}

}  // namespace
}  // namespace vexa
