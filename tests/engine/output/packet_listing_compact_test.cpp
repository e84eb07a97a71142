/*
 * Checks the Space Delimited (compact) packet listing, where each channel gets its own
 * "validate.log_chanN" file of fixed-layout rows instead of verbose blocks in the main output.
 * Each test drives a ListingFixture packet by packet through BeginPacket, RaiseFinding and List.
 * It closes the outputs before reading the files back and comparing them with golden text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/output/listing_rig.h"

namespace vexa {
namespace {

using namespace test;

// Compact-row options; body checks are requested only through validateBodies, as the third packet
// below does.
ListingOptions Compact(bool validateBodies = false) {
    ListingOptions o;
    o.listingOn = true;
    o.spaceDelimited = true;
    o.validateBodies = validateBodies;
    return o;
}

// A PCM reference packet on slot 3 with a 16-bit sum checksum, a chosen relative time counter
// value and a file offset; the offsets used below are larger than 32 bits.
RefPacket PcmPacket(uint8_t sequence, uint64_t offset, uint64_t rtc) {
    ch10fix::PacketSpec s = Spec(3, 0x09, kPcmCsdw, sequence);
    s.checksum = ch10fix::Checksum::Sum16;
    s.rtc = rtc;
    RefPacket r = MakeRef(s, 3, "PCM Format 1");
    r.in.packetOffset = offset;
    return r;
}

TEST(CompactListing, TimeAndPcmChannelFilesMatchTheirGoldenFiles) {
    ListingFixture f;
    f.Open(true);
    f.listing.bodyChecks = &f.checks;

    // A time channel's first packet.
    ch10fix::PacketSpec ts = Spec(1, 0x11, 0x112, 5);
    ts.rtc = 1000000;
    RefPacket time = MakeRef(ts, 1, "Time Format 1");
    time.in.packetOffset = 0x40;
    time.in.firstOfSlot = true;
    time.in.timePacketText = "337:08:01:02.345";
    time.in.timeDeviation = 1234.9;
    f.errors->BeginPacket();
    ASSERT_EQ(f.List(time.in, Compact()), 0);

    // A PCM channel's first packet: seven findings, five numbers listed.
    RefPacket first = PcmPacket(7, 0x1000000a0, 0x123456789A);
    first.in.firstOfSlot = true;
    first.in.hdrChecksumFailed = true;
    first.in.rtcDelta = 12345;
    f.errors->BeginPacket();
    std::string findings;
    // Only raises that RaiseFinding reports true add an "Error n" line to findingText, so the text
    // holds fewer lines than the seven numbers raised.
    for (uint32_t n : {42u, 45u, 46u, 46u, 49u, 50u, 52u})
        if (f.errors->RaiseFinding(3, n)) findings += "Error " + std::to_string(n) + ": text\r\n";
    first.in.findingText = findings;
    ASSERT_EQ(f.List(first.in, Compact()), 0);

    // Its second packet: no findings, no time difference computed.
    RefPacket second = PcmPacket(8, 0x1000000c8, 0x123456789B);
    f.errors->BeginPacket();
    ASSERT_EQ(f.List(second.in, Compact()), 0);

    // A packet whose only findings come from a body check.
    RefPacket third = PcmPacket(9, 0x1000000f0, 0x123456789C);
    third.in.rtcDelta = 40;
    // The stub body check raises finding 90 twice and sets findingsFlag, so this row's findings
    // come only from inside the check.
    f.checks.action = [&](BodyCheckCall& call) {
        f.errors->RaiseFinding(call.packet.slot, 90);
        f.errors->RaiseFinding(call.packet.slot, 90);
        call.findingsFlag = true;
    };
    f.errors->BeginPacket();
    ASSERT_EQ(f.List(third.in, Compact(true)), 0);
    EXPECT_EQ(f.checks.pcmCalls, 1);
    // The one body-check call received an empty text block.
    EXPECT_EQ(f.checks.blocks, std::vector<std::string>{""});

    // Closing the outputs ends the channel files; they are read back only after this.
    f.outputs.Close();
    const std::string timeFile = ReadText(f.dir.File("validate.log_chan1"));
    const std::string pcmFile = ReadText(f.dir.File("validate.log_chan3"));
    EXPECT_EQ(timeFile, GoldenText("compact_time_chan1.txt"));
    EXPECT_EQ(pcmFile, GoldenText("compact_pcm_chan3.txt"));
    // Lengths include CR LF, so any change in column widths shows up here as well as in the golden
    // comparison.
    EXPECT_EQ(LineLengths(pcmFile), (std::vector<std::size_t>{111, 111, 111, 122, 111, 113}));
    // listingNames keeps each channel's file name by slot, here slots 1 and 3.
    EXPECT_EQ(f.outputs.listingNames[1], f.dir.File("validate.log_chan1"));
    EXPECT_EQ(f.outputs.listingNames[3], f.dir.File("validate.log_chan3"));
    // The finding texts are not written in this format.
    EXPECT_EQ(ReadText(f.dir.File("validate.log")), "");
    EXPECT_TRUE(f.host.Messages().empty());
}

TEST(CompactListing, SuppressedFindingsLeaveTheFlagClear) {
    // All findings suppressed by "MaxLog": numbers recorded, yet the row shows " - ".
    ListingFixture f;
    f.Open(true);
    // The channel has already counted 42 once, so with a limit of 1 the next 42 is suppressed and
    // RaiseFinding returns 0.
    f.errors->maxSameErrorPerChannel = 1;
    f.errors->CountError(3, 42);
    f.errors->BeginPacket();
    RefPacket r = PcmPacket(7, 0x40, 0);
    EXPECT_EQ(f.errors->RaiseFinding(3, 42), 0);
    r.in.findingText = "";
    ASSERT_EQ(f.List(r.in, Compact()), 0);
    f.outputs.Close();
    const std::string out = ReadText(f.dir.File("validate.log_chan3"));
    // The row's last 16 characters are blank columns, then the " - " flags and CR LF: no finding
    // marker, although a number was recorded.
    EXPECT_EQ(out.substr(out.size() - 16), "         -  - \r\n");
    // The suppressed number is still counted in packetCodeCount.
    EXPECT_EQ(f.errors->packetCodeCount, 1);
}

TEST(CompactListing, ListingSwitchedOffWritesNoRowAndNoTail) {
    ListingFixture f;
    f.Open(true);
    RefPacket r = PcmPacket(7, 0x40, 0);
    r.in.firstOfSlot = true;
    r.in.findingText = "Error 42: x\r\n";
    ListingOptions off = Compact();
    off.listingOn = false;
    ASSERT_EQ(f.List(r.in, off), 0);
    f.outputs.Close();
    // With the listing off, not even the channel file is created.
    EXPECT_FALSE(std::filesystem::exists(f.dir.File("validate.log_chan3")));
}

}  // namespace
}  // namespace vexa
