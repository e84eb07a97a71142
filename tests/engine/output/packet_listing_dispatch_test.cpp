/*
 * Checks which body check List dispatches for each packet, and how findings raised inside or
 * before those checks reach the error totals. A stub body-check object on the fixture counts its
 * calls by kind. It can be made to fail, to return a chosen attribute result, or to raise findings
 * through its action callback. Each gate case runs in both Verbose and Space Delimited mode, and
 * the expected call counts are the same in both.
 */
#include <gtest/gtest.h>

#include "tests/engine/output/listing_rig.h"

namespace vexa {
namespace {

using namespace test;

// One dispatch scenario: the flags set up the fixture and the options, and the four counts are the
// calls each stub entry must receive.
struct GateCase {
    const char* name;
    uint8_t dataType;
    // Whether listing.bodyChecks points at the stub; without it no check runs.
    bool installed = true;
    bool hasPcmChannels = true;
    bool hasRecord = true;
    // Sets bit 20 of the packet's channel-specific word when the packet is built.
    bool throughput = false;
    bool validateBodies = true;
    bool checksOff = false;
    int attributeCalls, pcmCalls, bus1553Calls, videoCalls;
};

TEST(BodyCheckDispatch, GatesDecideWhichBodyCheckRuns) {
    // Only the first row runs PCM checks: the attribute check once, then the PCM body check;
    // closing any one gate stops both. The 1553 and video rows run their check with no TMATS PCM
    // channel and no channel record, so those two gates apply to PCM only. Analog data gets no
    // body check.
    const GateCase cases[] = {
        {"PCM, all gates open", 0x09, true, true, true, false, true, false, 1, 1, 0, 0},
        {"PCM, no TMATS PCM channel", 0x09, true, false, true, false, true, false, 0, 0, 0, 0},
        {"PCM, no channel record", 0x09, true, true, false, false, true, false, 0, 0, 0, 0},
        {"PCM, throughput mode", 0x09, true, true, true, true, true, false, 0, 0, 0, 0},
        {"PCM, bodies not validated", 0x09, true, true, true, false, false, false, 0, 0, 0, 0},
        {"PCM, checks off for the channel", 0x09, true, true, true, false, true, true, 0, 0, 0, 0},
        {"PCM, no body checks installed", 0x09, false, true, true, false, true, false, 0, 0, 0, 0},
        {"1553", 0x19, true, false, false, false, true, false, 0, 0, 1, 0},
        {"1553, bodies not validated", 0x19, true, true, true, false, false, false, 0, 0, 0, 0},
        {"video", 0x40, true, false, false, false, true, false, 0, 0, 0, 1},
        {"video, bodies not validated", 0x40, true, true, true, false, false, false, 0, 0, 0, 0},
        {"analog: none", 0x21, true, true, true, false, true, false, 0, 0, 0, 0},
    };
    for (const GateCase& c : cases) {
        for (bool spaceDelimited : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (spaceDelimited ? ", Space Delimited" : ", Verbose"));
            ListingFixture f;
            f.Open(spaceDelimited);
            f.checks.hasPcmChannels = c.hasPcmChannels;
            f.checks.hasRecord = c.hasRecord;
            if (c.installed) f.listing.bodyChecks = &f.checks;
            // pcmChecksOff is indexed by slot, and slot 3 is the packet's slot here.
            f.listing.pcmChecksOff[3] = c.checksOff;
            // The channel-specific word is 1 << 20 in the throughput case and 0 otherwise.
            RefPacket r = MakeRef(Spec(3, c.dataType, c.throughput ? (1u << 20) : 0), 3, "Data");
            ListingOptions o;
            o.listingOn = true;
            o.spaceDelimited = spaceDelimited;
            o.validateBodies = c.validateBodies;
            EXPECT_EQ(f.List(r.in, o), 0);
            EXPECT_EQ(f.checks.attributeCalls, c.attributeCalls);
            EXPECT_EQ(f.checks.pcmCalls, c.pcmCalls);
            EXPECT_EQ(f.checks.bus1553Calls, c.bus1553Calls);
            EXPECT_EQ(f.checks.videoCalls, c.videoCalls);
        }
    }
}

TEST(BodyCheckDispatch, UnusableAttributesWarnOnceAndSwitchTheChannelOff) {
    for (bool spaceDelimited : {false, true}) {
        SCOPED_TRACE(spaceDelimited ? "Space Delimited" : "Verbose");
        ListingFixture f;
        f.Open(spaceDelimited);
        f.listing.bodyChecks = &f.checks;
        // A negative attribute result marks the channel's PCM attributes unusable.
        f.checks.attributeResult = -1;
        ListingOptions o;
        o.spaceDelimited = spaceDelimited;
        o.validateBodies = true;
        RefPacket r = MakeRef(Spec(3, 0x09, 0), 3, "PCM Format 1");
        // Three packets, yet the attribute check runs once: the first failure sets
        // pcmChecksOff[3], and later packets skip the channel.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(f.List(r.in, o), 0);
        EXPECT_EQ(f.checks.attributeCalls, 1);
        EXPECT_EQ(f.checks.pcmCalls, 0);
        EXPECT_TRUE(f.listing.pcmChecksOff[3]);
        // The only output is the stub's warning text, written once.
        EXPECT_EQ(f.Output(), f.checks.warning);
        // Another channel is still checked; the run reset switches the channel on again.
        RefPacket other = MakeRef(Spec(4, 0x09, 0), 4, "PCM Format 1");
        // Channel 4 gets a good attribute result, so its PCM check runs.
        f.checks.attributeResult = 0;
        EXPECT_EQ(f.List(other.in, o), 0);
        EXPECT_EQ(f.checks.pcmCalls, 1);
        // RunReset clears the per-channel switch for the next run.
        f.listing.RunReset();
        EXPECT_FALSE(f.listing.pcmChecksOff[3]);
    }
}

TEST(BodyCheckDispatch, AFailedBodyCheckEndsTheCall) {
    for (uint8_t type : {uint8_t{0x09}, uint8_t{0x19}, uint8_t{0x40}}) {
        SCOPED_TRACE(static_cast<int>(type));
        ListingFixture f;
        f.Open(false);
        f.listing.bodyChecks = &f.checks;
        f.checks.bodyResult = -1;
        ListingOptions o;
        o.validateBodies = true;
        // A failing body check makes List return -1 for each of the three checked data types.
        EXPECT_EQ(f.List(MakeRef(Spec(3, type, 0), 3, "Data").in, o), -1);
    }
}

TEST(BodyCheckDispatch, BodyChecksGetTheVerboseBlockEvenWithTheListingOff) {
    ListingFixture f;
    f.Open(false);
    f.listing.bodyChecks = &f.checks;
    RefPacket r = PcmRef();
    r.in.findingText = "Error 42: x\r\n";
    ListingOptions o;
    o.validateBodies = true;  // listingOn clear
    ASSERT_EQ(f.List(r.in, o), 0);
    ASSERT_EQ(f.checks.blocks.size(), 1u);
    // The body check still gets the full verbose block, the golden PCM text followed by the
    // finding lines, while nothing is written to the output.
    EXPECT_EQ(f.checks.blocks[0], GoldenText("verbose_pcm_all.txt") + "Error 42: x\r\n");
    EXPECT_EQ(f.Output(), "");
}

TEST(BodyCheckDispatch, TotalsAfterTheBodyChecks) {
    struct Case {
        const char* name;
        uint8_t dataType;
        std::vector<uint32_t> raised;
        uint32_t invalidTime, dataErrors, simData;
    };
    // Each case lists the findings the stub raises inside the body check and the totals expected
    // afterwards. Three 118s count as one invalid-time error. A 1553 packet raising 11, 119, 124
    // and 129 yields one invalid-time error and three data errors. Video's single 11 counts in
    // neither.
    const Case cases[] = {
        {"PCM with three time findings", 0x09, {118, 118, 118, 90}, 1, 1, 0},
        {"PCM without time findings", 0x09, {90, 98}, 0, 1, 1},
        {"1553 with a time finding and bus counts", 0x19, {11, 119, 124, 129}, 1, 3, 0},
        {"video: no time count", 0x40, {11}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListingFixture f;
        f.Open(false);
        f.listing.bodyChecks = &f.checks;
        f.errors->chanPacketDataErrors[9] = 10;  // another channel's stored total
        f.checks.action = [&](BodyCheckCall& call) {
            for (uint32_t n : c.raised) f.errors->RaiseFinding(call.packet.slot, n);
        };
        ListingOptions o;
        o.validateBodies = true;
        ASSERT_EQ(f.List(MakeRef(Spec(3, c.dataType, 0), 3, "Data").in, o), 0);
        EXPECT_EQ(f.errors->CounterValue(FormCounter::invalidTimeErrors), c.invalidTime);
        EXPECT_EQ(f.errors->chanPacketDataErrors[3], static_cast<int32_t>(c.dataErrors));
        // The form's data-error total is expected to be channel 9's stored 10 plus this packet's
        // count, so it is a sum over the per-channel totals.
        EXPECT_EQ(f.errors->CounterValue(FormCounter::dataErrors), 10 + c.dataErrors);
        EXPECT_EQ(f.errors->CounterValue(FormCounter::simDataErrors), c.simData);
    }
}

TEST(BodyCheckDispatch, MessageCountErrorsReachTheTotalsWithoutBodyChecks) {
    ListingFixture f;
    f.Open(false);
    // Findings 63 and 64 are raised before List with no body check installed, and the form counter
    // is still 0 until List runs.
    f.errors->BeginPacket();
    f.errors->RaiseFinding(3, 63);
    f.errors->RaiseFinding(3, 64);
    EXPECT_EQ(f.errors->CounterValue(FormCounter::dataErrors), 0u);
    ListingOptions o;  // body checks off
    ASSERT_EQ(f.List(MakeRef(Spec(3, 0x19, 0), 3, "MIL-STD-1553 Format 1").in, o), 0);
    // Both reach channel 3's total and the form total, 2 each, without setting detailOutsideBody.
    EXPECT_EQ(f.errors->chanPacketDataErrors[3], 2);
    EXPECT_EQ(f.errors->CounterValue(FormCounter::dataErrors), 2u);
    EXPECT_FALSE(f.errors->detailOutsideBody[3]);
}

}  // namespace
}  // namespace vexa
