/*
 * Checks the stream, data-type, TMATS-channel and statistics rules one packet at a time through a
 * streamrig::Rig. Each Feed returns the finding text written for that packet, while counters,
 * per-channel counts and the rule state `s` stay open for checks afterwards. A Rig is built from
 * TMATS channel entries (data type, channel, enable) and an optional selected channel. Tests set
 * tmatsRevision where the version rules matter, then feed packets in an order that sets up the
 * state under test, such as whether a time packet or a setup record came first. The last test
 * instead builds the channel list from parsed TMATS text through the frame's prefill.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>

#include "platform/format.h"
#include "tests/engine/stream_rig.h"
#include "engine/framing/frame.h"
#include "engine/run/validation_engine.h"

namespace {

using streamrig::Packet;
using streamrig::Rig;
using streamrig::SetupRecord;
using vexa::FormCounter;
using vexa::TmatsChannelEntry;

// Expected texts are compared byte for byte. Some carry a space before the CRLF and others (34,
// 173, 175) do not.
constexpr const char* k30 = "Error 30: Non Computer Generated packet occurs before IRIG packet. \r\n";
constexpr const char* k31 = "Error 31: First data packet is not Computer Generated Data Format 1 Setup Record packet. \r\n";
constexpr const char* k32 = "Error 32: First packet's Channel ID is not 0. \r\n";
constexpr const char* k33 = "Error 33: TMATS packet is more than 134,217,728 bytes. \r\n";
constexpr const char* k34 = "Error 34: Data type is undefined\r\n";
constexpr const char* k38 =
    "Error 38: This Computer Generated (TMATS/Setup Record) packet comes in after the Time Packet. \r\n";
constexpr const char* k173 = "Error 173: Channel ID should be 0 for Computer Generated Data Types\r\n";
constexpr const char* k175 = "Error 175: Packet Data type is Reserved\r\n";

// Channel and type are printed as decimals, so a time packet of type 0x11 on channel 1 reads as
// Text35(1, 17).
std::string Text35(int channel, int type) {
    return platform::Format(
        "Error 35: Found packet on channel ID %d of Data Type %d but described in TMATS packet as Disabled. \r\n",
        channel, type);
}
std::string Text37(int channel, int type) {
    return platform::Format(
        "Error 37: Found packet on channel ID %d of Data Type %d but not described in TMATS packet. \r\n", channel,
        type);
}

// The computer-generated types 0x00, 0x02, 0x03 and 0x07 on channel 0 never get 30. The first PCM
// packet gets it, the time packet (0x11) ends the window, and the PCM packet after it is clean.
TEST(StreamRules, Error30OnlyBeforeTheFirstTimePacket) {
    Rig r({{0x09, 2, 1}, {0x11, 1, 1}});
    r.s.tmatsRevision = 11;
    struct Step {
        uint16_t channel;
        uint8_t type;
        bool error30;
    } steps[] = {
        {0, 0x00, false}, {0, 0x02, false}, {0, 0x03, false}, {0, 0x07, false},
        {2, 0x09, true},  {1, 0x11, false}, {2, 0x09, false},
    };
    for (const auto& st : steps) {
        const std::string text = r.Feed(Packet(st.channel, st.type, 16));
        EXPECT_EQ(text.find(k30) != std::string::npos, st.error30) << int(st.type) << text;
    }
    // Error 30 is counted once under invalidTimeErrors and under channel 2's number 30, but it
    // adds to no per-channel time or consistency category.
    EXPECT_EQ(r.Counter(FormCounter::invalidTimeErrors), 1u);
    EXPECT_EQ(r.Count(2, 30), 1u);
    EXPECT_EQ(r.errors.chanTimeErrors[1], 0);  // no category
    EXPECT_EQ(r.Consistency(2), 0);
    EXPECT_EQ(r.s.timeChannelSlot, 2);  // channel 1 sits at slot 2
}

// Each case feeds its earlier packets, then a setup record, and compares that record's text and
// the rise in consistencyErrors.
TEST(StreamRules, SetupRecordPosition) {
    struct Case {
        const char* name;
        std::vector<ch10fix::Bytes> before;
        uint16_t channel;
        std::string findings;
        FormCounter counter;
    } cases[] = {
        {"first, channel 0", {}, 0, "", FormCounter::consistencyErrors},
        {"first, channel 5", {}, 5, k32, FormCounter::consistencyErrors},
        {"after a data packet", {Packet(2, 0x09)}, 0, k31, FormCounter::consistencyErrors},
        // Time packet first: 31 for the setup record, then 38.
        {"after a time packet", {Packet(1, 0x11)}, 0, std::string(k31) + k38, FormCounter::consistencyErrors},
    };
    for (const auto& c : cases) {
        Rig r({{0x09, 2, 1}, {0x11, 1, 1}});
        r.s.tmatsRevision = 11;
        for (const auto& b : c.before) r.Feed(b);
        const uint32_t consistencyBefore = r.Counter(FormCounter::consistencyErrors);
        EXPECT_EQ(r.Feed(SetupRecord(c.channel)), c.findings) << c.name;
        // The expected rise is the number of findings: none gives 0, 31 or 32 alone gives 1, and
        // "after a time packet" (31 plus 38) gives 2.
        const uint32_t raised = c.findings.empty() ? 0u : (c.findings.find(k38) != std::string::npos ? 2u : 1u);
        EXPECT_EQ(r.Counter(c.counter) - consistencyBefore, raised) << c.name;
        // 31 and 32 raise no per-channel category; 38 does.
        EXPECT_EQ(r.Consistency(c.channel), c.findings.find(k38) != std::string::npos ? 1 : 0) << c.name;
    }

    // 33 needs a length the frame never accepts: the section is called
    // directly with the header's length beyond the bytes held.
    Rig r;
    auto setup = SetupRecord();
    // The header length at offset 4 becomes 0x8000001, which is 134,217,729 and one byte past the
    // 134,217,728 named in k33.
    ch10fix::Put32(setup, 4, 0x8000001);
    EXPECT_EQ(r.Feed(setup), k33);
    // Error 33 counts under packetLenErrors and channel 0's number 33 but raises no per-channel
    // length category.
    EXPECT_EQ(r.Counter(FormCounter::packetLenErrors), 1u);
    EXPECT_EQ(r.errors.chanPacketLenErrors[0], 0);
    EXPECT_EQ(r.Count(0, 33), 1u);
    Rig exact;
    auto limit = SetupRecord();
    // Exactly 0x8000000 is within the limit, so no finding is written.
    ch10fix::Put32(limit, 4, 0x8000000);
    EXPECT_EQ(exact.Feed(limit), "");
}

TEST(StreamRules, DataFileVersionFromTheSetupRecord) {
    // The CSDW version byte maps to the file data version: 7→7, 8→9, 9→11, 10→13 and 11→15, while
    // 12 and 0 both give 5.
    const std::pair<uint8_t, int> versions[] = {{7, 7}, {8, 9}, {9, 11}, {10, 13}, {11, 15}, {12, 5}, {0, 5}};
    for (auto [byte, version] : versions) {
        Rig r;
        r.s.tmatsRevision = 15;
        r.s.dataTypeRowCount = 5;
        EXPECT_EQ(r.Feed(SetupRecord(0, byte)), "") << int(byte);
        EXPECT_EQ(r.s.fileDataVersion, version) << int(byte);
        // Each setup record resets the row count to 33, whatever the preset value of 5.
        EXPECT_EQ(r.s.dataTypeRowCount, 33);
        // AtOnce holds the lines written straight away rather than as findings, with the version
        // printed in two digits.
        EXPECT_EQ(r.AtOnce(), platform::Format("IRIG 106 File Data Version :%02d\r\n", version));
        EXPECT_EQ(r.display.Text(vexa::DisplayText::versionInfo),
                  platform::Format("IRIG 106 Data File Version: %02d, TMATS Version: 15", version));
    }

    struct Case {
        int revision;
        uint8_t byte;
        bool error80;
    } cases[] = {{9, 9, true}, {6, 7, false}, {7, 7, false}, {15, 11, false}, {7, 8, true}};
    for (const auto& c : cases) {
        Rig r;
        r.s.tmatsRevision = c.revision;
        const std::string text = r.Feed(SetupRecord(0, c.byte));
        const std::string expected =
            c.error80 ? platform::Format("Error 80: Computer generated format 1 IRIG-106 Chapter 10 Data File Version "
                                         "(%02d) is inconsistent with the version in the TMATS (%02d)\r\n",
                                         r.s.fileDataVersion, c.revision)
                      : std::string();
        EXPECT_EQ(text, expected) << c.revision << "/" << int(c.byte);
        EXPECT_EQ(r.Consistency(0), c.error80 ? 1 : 0);
        EXPECT_EQ(r.Count(0, 80), c.error80 ? 1u : 0u);
    }

    // Each setup record sets it anew; a later one of another version wins.
    Rig r;
    r.s.tmatsRevision = 15;
    r.Feed(SetupRecord(0, 9));
    r.Feed(SetupRecord(0, 7));
    EXPECT_EQ(r.s.fileDataVersion, 7);
    // Both records write their version line at once and in feed order: 11 first, then 07.
    EXPECT_EQ(r.AtOnce(), "IRIG 106 File Data Version :11\r\nIRIG 106 File Data Version :07\r\n");
}

// In these rigs channel 0 holds slot 0 and each listed channel takes the next slot in list order,
// so channel 2 is slot 1 and channel 5 is slot 4.
TEST(StreamRules, DataTypeTableFirstSeenAndTimeChannel) {
    Rig r({{0x4B, 2, 1}, {0xFF, 3, 1}, {0x09, 4, 1}, {0x11, 5, 1}, {0x11, 6, 1}});
    r.s.tmatsRevision = 11;
    r.Feed(SetupRecord());
    // Before any time packet each of these also gets 30.
    EXPECT_EQ(r.Feed(Packet(2, 0x4B)), std::string(k30) + k34);
    EXPECT_EQ(r.s.currentDataTypeName, "Undefined");
    EXPECT_EQ(r.s.slots[1].firstSeenText, "\r\n\r\nFound channel 2 is of Data Type: Undefined");
    // 0xFF is read as 255, an undefined code, so it gets Error 34 rather than matching a row for
    // -1.
    EXPECT_EQ(r.Feed(Packet(3, 0xFF)), std::string(k30) + k34);  // unsigned: not the -1 row
    EXPECT_EQ(r.Feed(Packet(4, 0x09)), k30);
    EXPECT_EQ(r.s.currentDataTypeName, "PCM - Fmt 1");
    EXPECT_EQ(r.s.slots[3].firstSeenText, "\r\n\r\nFound channel 4 is of Data Type: PCM - Fmt 1");
    // Only the two 34s count as consistency errors here; the 30s go to invalidTimeErrors.
    EXPECT_EQ(r.Counter(FormCounter::consistencyErrors), 2u);
    EXPECT_EQ(r.Consistency(2), 1);
    EXPECT_EQ(r.Count(3, 34), 1u);

    // The time slot stays -1 until a time packet arrives. Each time channel's first packet moves
    // it to that channel's slot, and later packets of an older time channel leave it where it is.
    EXPECT_EQ(r.s.timeChannelSlot, -1);
    r.Feed(Packet(5, 0x11));
    EXPECT_EQ(r.s.timeChannelSlot, 4);
    r.Feed(Packet(6, 0x11));
    EXPECT_EQ(r.s.timeChannelSlot, 5);
    r.Feed(Packet(5, 0x11));  // not its first packet: stays with the latest
    EXPECT_EQ(r.s.timeChannelSlot, 5);
    // The first-seen text is the first packet's.
    r.Feed(Packet(4, 0x4B));
    EXPECT_EQ(r.s.slots[3].firstSeenText, "\r\n\r\nFound channel 4 is of Data Type: PCM - Fmt 1");
    EXPECT_EQ(r.s.slots[0].firstSeenText, "\r\n\r\nFound channel 0 is of Data Type: Comp Gen - Fmt 1 (SETUP RECORD)");
}

// Traced: at revision 9, types 0x02 and 0x00 on channel 5 give 173. Revision 11, channel 0, or a
// PCM type give none.
TEST(StreamRules, Error173ForComputerGeneratedTypesOffChannel0) {
    struct Case {
        int revision;
        uint16_t channel;
        uint8_t type;
        bool error173;
    } cases[] = {
        {9, 5, 0x02, true}, {9, 5, 0x00, true}, {11, 5, 0x02, false}, {9, 0, 0x02, false}, {9, 5, 0x09, false},
    };
    for (const auto& c : cases) {
        Rig r({{c.type, c.channel, 1}});
        r.s.tmatsRevision = c.revision;
        const std::string text = r.Feed(Packet(c.channel, c.type));
        EXPECT_EQ(text.find(k173) != std::string::npos, c.error173) << c.revision << " " << c.channel << text;
        EXPECT_EQ(r.Consistency(c.channel), c.error173 ? 1 : 0);
    }
}

// Selected 0 makes channel 4 of interest, while 7 does not, and channels that are not of interest
// get neither 35 nor 36. A 1553 format 2 packet on a format 1 channel passes, and the first TMATS
// entry for a channel is the one checked.
TEST(StreamRules, TmatsChannelTypeAndEnable) {
    const std::string pcmAs1553 =
        "Error 36: TMATS info indicates channel ID 4 is of Data Type 25 (Bus 1553 - Fmt 1) but Packet Header "
        "indicates Data Type is 9 (PCM - Fmt 1). \r\n";
    struct Case {
        const char* name;
        std::vector<TmatsChannelEntry> tmats;
        int selected;
        ch10fix::Bytes packet;
        std::string findings;
    } cases[] = {
        {"disabled, of interest", {{0x09, 4, 0}}, 0, Packet(4, 0x09), Text35(4, 9)},
        {"disabled, not of interest", {{0x09, 4, 0}}, 7, Packet(4, 0x09), ""},
        {"enabled", {{0x09, 4, 1}}, 0, Packet(4, 0x09), ""},
        {"1553 format 2 on a format 1 channel", {{0x19, 4, 1}}, 0, Packet(4, 0x1A), ""},
        {"PCM on a 1553 channel", {{0x19, 4, 1}}, 0, Packet(4, 0x09), pcmAs1553},
        {"PCM on a 1553 channel, not of interest", {{0x19, 4, 1}}, 7, Packet(4, 0x09), ""},
        {"first entry only", {{0x19, 4, 1}, {0x09, 4, 1}}, 0, Packet(4, 0x09), pcmAs1553},
        {"codes of 128 and above share no block",
         {{0x80, 4, 1}},
         0,
         Packet(4, 0x81),
         std::string(k34) + "Error 36: TMATS info indicates channel ID 4 is of Data Type 128 (Undefined) but Packet "
                            "Header indicates Data Type is 129 (Undefined). \r\n"},
        {"TMATS -1 against 0xFF",
         {{-1, 4, 1}},
         0,
         Packet(4, 0xFF),
         std::string(k34) + "Error 36: TMATS info indicates channel ID 4 is of Data Type -1 (Undefined) but Packet "
                            "Header indicates Data Type is 255 (Undefined). \r\n"},
        {"TMATS -1 against a computer-generated type",
         {{-1, 4, 1}},
         0,
         Packet(4, 0x00),
         "Error 36: TMATS info indicates channel ID 4 is of Data Type -1 (Undefined) but Packet Header indicates "
         "Data Type is 0 (Comp Gen - Fmt 0 (USER DEFINED)). \r\n"},
    };
    for (const auto& c : cases) {
        Rig r(c.tmats, c.selected);
        r.s.tmatsRevision = 11;
        r.s.timeChannelSlot = 0;  // a time packet was seen: no Error 30
        EXPECT_EQ(r.Feed(c.packet), c.findings) << c.name;
        // Counts the "Error " heads in the expected text. Every finding adds one to channel 4's
        // consistency count, so 34 plus 36 expects 2.
        int findings = 0;
        for (std::size_t at = c.findings.find("Error "); at != std::string::npos; at = c.findings.find("Error ", at + 1))
            ++findings;
        EXPECT_EQ(r.Consistency(4), findings) << c.name;
    }
}

// The rule checks traced here apply to the time channel even though another channel is selected.
TEST(StreamRules, SelectedChannelStillChecksTimePackets) {
    // Channel 25 selected: a time packet of channel 1 is of interest, a
    // packet of channel 30 is not.
    struct Case {
        const char* name;
        std::vector<TmatsChannelEntry> tmats;
        std::string timeFindings;
    } cases[] = {
        {"disabled", {{0x11, 1, 0}, {0x09, 30, 0}}, Text35(1, 17)},
        {"other type",
         {{0x09, 1, 1}, {0x19, 30, 1}},
         "Error 36: TMATS info indicates channel ID 1 is of Data Type 9 (PCM - Fmt 1) but Packet Header indicates "
         "Data Type is 17 (Time - Fmt 1). \r\n"},
        {"not described", {}, Text37(1, 17)},
    };
    for (const auto& c : cases) {
        Rig r(c.tmats, 25);
        r.s.tmatsRevision = 11;
        r.Feed(SetupRecord());
        // Each TMATS mismatch on the time channel gives its own finding: disabled gives 35,
        // another type gives 36, and no entry gives 37.
        EXPECT_EQ(r.Feed(Packet(1, 0x11)), c.timeFindings) << c.name;
        // The same finding would be due for this PCM packet if it were of interest.
        EXPECT_EQ(r.Feed(Packet(30, 0x09)), "") << c.name;
        EXPECT_EQ(r.Consistency(30), 0) << c.name;
    }
}

TEST(StreamRules, ReservedTypeAndUndescribedChannels) {
    Rig r({{0x4F, 2, 1}});
    r.s.tmatsRevision = 11;
    // 37 never for the run's first packet.
    EXPECT_EQ(r.Feed(Packet(7, 0x09)), k30);
    // Type 0x4F is reserved, so it gets 175, counted once both under channel 2 and as a
    // consistency error.
    EXPECT_EQ(r.Feed(Packet(2, 0x4F)), std::string(k30) + k175);
    EXPECT_EQ(r.Count(2, 175), 1u);
    EXPECT_EQ(r.Consistency(2), 1);
    r.Feed(Packet(9, 0x11));
    // Counted for every packet, written once per channel.
    std::string texts;
    // Three undescribed PCM packets give one text but three counts and three consistency errors.
    for (int i = 0; i < 3; ++i) texts += r.Feed(Packet(7, 0x09));
    EXPECT_EQ(texts, Text37(7, 9));
    EXPECT_EQ(r.Count(7, 37), 3u);
    EXPECT_EQ(r.Consistency(7), 3);
    EXPECT_EQ(r.Count(9, 37), 1u);  // the time packet's own channel
    // Never for computer-generated types or packets not of interest.
    EXPECT_EQ(r.Feed(Packet(0, 0x02)), "");
    // With channel 2 selected, channel 8 is not of interest, so it gets neither text nor count.
    r.selected = 2;
    EXPECT_EQ(r.Feed(Packet(8, 0x09)), "");
    EXPECT_EQ(r.Count(8, 37), 0u);

    // "MaxLog" 1 still counts every packet; the text goes with the first.
    Rig m;
    // With a per-channel limit of 1, the second packet writes nothing but is still counted.
    m.errors.maxSameErrorPerChannel = 1;
    m.Feed(SetupRecord());
    EXPECT_EQ(m.Feed(Packet(7, 0x11)), Text37(7, 17));
    EXPECT_EQ(m.Feed(Packet(7, 0x11)), "");
    EXPECT_EQ(m.Count(7, 37), 2u);
}

// After a time packet, a setup record always gets 31. It adds 38 only when the time channel sits
// on a slot other than 0 and is of interest.
TEST(StreamRules, Error38AfterATimePacketOnALaterSlot) {
    struct Case {
        const char* name;
        uint16_t timeChannel;
        int selected;
        bool error38;
    } cases[] = {
        {"time on slot 1", 1, 0, true},
        {"time on slot 0", 0, 0, false},
        {"time on slot 1, another channel selected", 1, 5, false},
    };
    for (const auto& c : cases) {
        Rig r({{0x11, 1, 1}}, c.selected);
        r.s.tmatsRevision = 11;
        r.Feed(Packet(c.timeChannel, 0x11));
        const std::string text = r.Feed(SetupRecord());
        EXPECT_EQ(text, std::string(k31) + (c.error38 ? k38 : "")) << c.name;
    }
    // A time channel on slot 0 still ends Error 30.
    Rig r({{0x09, 2, 1}});
    r.s.tmatsRevision = 11;
    r.Feed(Packet(0, 0x11));
    EXPECT_EQ(r.s.timeChannelSlot, 0);
    EXPECT_EQ(r.Feed(Packet(2, 0x09)), "");
}

// Packet(channel, type, body, sequence, rtc) gives 24 + 4 + body bytes with data length body + 4.
// Body 4 gives 32/8, body 100 gives 128/104, and body 36 gives 64/40.
TEST(StreamRules, StatisticsAndEfficiency) {
    Rig r({{0x09, 2, 1}, {0x09, 3, 1}}, 3);
    r.s.tmatsRevision = 11;
    r.Feed(Packet(0, 0x11, 4, 9, 1234));       // 32 bytes, data 8
    r.Feed(Packet(2, 0x09, 100, 17, 5000));    // 128, data 104
    r.Feed(Packet(3, 0x09, 36, 18, 6000));     // 64, data 40
    r.Feed(Packet(3, 0x09, 36, 19, 7000));
    // The display keeps the latest sequence number, 19.
    EXPECT_EQ(r.display.packetSeqAll.load(), 19u);
    const auto& s3 = r.s.slots[2];
    EXPECT_EQ(s3.packetCount, 2u);
    EXPECT_EQ(s3.summaryDataLength, 80u);
    EXPECT_EQ(s3.packetLengthSum, 128u);
    // Channel 3's efficiency is 80 of 128 bytes, which is 62.5 percent.
    EXPECT_FLOAT_EQ(s3.efficiency, 62.5f);
    EXPECT_FLOAT_EQ(r.s.slots[1].efficiency, static_cast<float>(104.0 / 128.0 * 100.0));
    EXPECT_EQ(r.s.totalPacketLength, 32u + 128u + 128u);
    EXPECT_EQ(r.s.totalDataLength, 8u + 104u + 80u);
    // The run total is 192 data bytes of 288, about 66.67 percent.
    EXPECT_FLOAT_EQ(r.display.efficiencyAll.load(), static_cast<float>(192.0 / 288.0 * 100.0));
    EXPECT_FLOAT_EQ(r.display.efficiencySelected.load(), 62.5f);
    // Relative time texts: the first, then the latest.
    EXPECT_EQ(s3.firstRtcText, "6000");
    EXPECT_EQ(s3.lastRtcText, "7000");
    EXPECT_EQ(r.s.slots[0].firstRtcText, "1234");
    // The last relative time text is only set by a slot's later packets, so after one packet it
    // stays empty.
    EXPECT_EQ(r.s.slots[0].lastRtcText, "");

    // Only the selected channel sets its efficiency.
    r.Feed(Packet(2, 0x09, 4));
    EXPECT_FLOAT_EQ(r.display.efficiencySelected.load(), 62.5f);

    // The form's Reset clears the summary totals only.
    r.s.ClearSummaryTotals();
    EXPECT_EQ(r.s.slots[2].summaryDataLength, 0u);
    EXPECT_EQ(r.s.slots[2].packetLengthSum, 128u);

    // Totals past 2^32 keep counting small packets exactly.
    Rig big({{0x09, 2, 1}});
    // The preset of 3·2^32 + 7 checks that totals run past 32 bits. Three packets add exactly 96
    // packet bytes and 24 data bytes.
    const uint64_t preset = (uint64_t{1} << 32) * 3 + 7;
    big.s.totalPacketLength = preset;
    big.s.totalDataLength = preset;
    big.s.slots[1].packetLengthSum = preset;
    big.s.slots[1].dataLengthSum = preset;
    big.s.slots[1].summaryDataLength = preset;
    for (int i = 0; i < 3; ++i) big.Feed(Packet(2, 0x09, 4));  // 32 bytes, data 8
    EXPECT_EQ(big.s.totalPacketLength, preset + 96);
    EXPECT_EQ(big.s.totalDataLength, preset + 24);
    EXPECT_EQ(big.s.slots[1].packetLengthSum, preset + 96);
    EXPECT_EQ(big.s.slots[1].summaryDataLength, preset + 24);
}

TEST(StreamRules, TmatsChannelsFromTheChannelRecord) {
    vexa::SilentEngineHost host;
    vexa::EngineSeams seams;
    vexa::ValidationEngine engine(host, tessin::LibraryInput(), &seams);
    // A null record: no channels, events and index off.
    seams.frame->PrefillChannelTable(nullptr);
    EXPECT_TRUE(seams.run->tmatsChannels.entries.empty());
    EXPECT_FALSE(seams.run->tmatsChannels.eventsEnabled);
    EXPECT_FALSE(seams.run->tmatsChannels.indexEnabled);

    ch10fix::TmatsAttributes t{{"G\\PN", "RIG"}, {"G\\106", "09"}, {"R-1\\ID", "REC"}, {"R-1\\N", "3"}};
    const char* types[] = {"PCMIN", "1553IN", "TIMEIN"};
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        t.Add("R-1\\TK1-" + n, std::to_string(10 * i));
        t.Add("R-1\\DSI-" + n, "CH" + n);
        t.Add("R-1\\CDT-" + n, types[i - 1]);
        // Channel 20 (CHE-2 "F") is the only disabled entry.
        t.Add("R-1\\CHE-" + n, i == 2 ? "F" : "T");
    }
    t.Add("R-1\\EV\\E", "T");
    t.Add("R-1\\IDX\\E", "F");
    const std::string text = t.Text();
    char message[80] = {};
    // Parses the TMATS text into a channel record, which the frame then prefills into the run's
    // channel list. The message buffer carries the reason when parsing returns null.
    const CHAN_INFO* info = process_tmats_packet(text.c_str(), static_cast<int>(text.size()), message, nullptr);
    ASSERT_NE(info, nullptr) << message;
    seams.frame->PrefillChannelTable(info);
    const auto& list = seams.run->tmatsChannels;
    EXPECT_TRUE(list.eventsEnabled);
    EXPECT_FALSE(list.indexEnabled);
    const vexa::TmatsChannelEntry* pcm = list.Find(10);
    const vexa::TmatsChannelEntry* bus = list.Find(20);
    const vexa::TmatsChannelEntry* time = list.Find(30);
    ASSERT_TRUE(pcm && bus && time);
    // PCMIN, 1553IN and TIMEIN map to data types 0x09, 0x19 and 0x11.
    EXPECT_EQ(pcm->dataType, 0x09);
    EXPECT_EQ(bus->dataType, 0x19);
    EXPECT_EQ(bus->enable, 0);
    EXPECT_EQ(time->dataType, 0x11);
    EXPECT_EQ(time->enable, 1);
    // Channel 40 was never declared, so Find returns null.
    EXPECT_EQ(list.Find(40), nullptr);
}

}  // namespace
