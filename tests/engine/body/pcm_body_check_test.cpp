// PCM body checks on exact-size packets: TMATS attribute usability, frame
// layout, sync, lock status, frame ID counter, frame time spacing, simulated
// data, the family limits and hostile layouts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/engine/check_rig.h"
#include "support/pcm_packet_builder.h"
#include "support/pcm_record_rig.h"
#include "engine/body/pcm_body_check.h"

namespace {

using ch10fix::PcmFrame;
using ch10fix::PcmPacket;
using checkfix::HeldPacket;
using Numbers = std::vector<uint32_t>;

// Sync word that every helper frame puts in word 0. The record from Record() matches it, so frames
// built with it raise no sync finding unless a case changes the record's sync attributes.
constexpr uint16_t kSync16 = ch10fix::kTestPcmSync;
// Time-stamp step between frames that the walker expects for Record(). Frames() and the case
// tables step by it, or by the literal stamps 1000 and 11000, so well-spaced frames raise no
// spacing finding.
constexpr uint64_t kPeriod = ch10fix::kTestPcmPeriod;

// Each case edits a fresh copy of this fixture record, so one case's changes never carry into the
// next.
PCM_CHAN_INFO Record() { return ch10fix::TestPcmRecord(3); }

// Result of one walk: the findings in walk order, their numbers in the same order, and their texts
// joined. Cases can then compare either the number sequence or exact output.
struct Walked {
    std::vector<vexa::PcmFinding> findings;
    Numbers numbers;
    std::string text;
};

// Builds a packet from the frame description and reads its CSDW back from the built bytes. It then
// walks the frames with the caller's state, so passing one state to several calls carries FID,
// time and simulated-value history across packets. By default simulated data is unchecked, the
// tolerance is 0 and there is no secondary header.
Walked Walk(const PcmPacket& p, const PCM_CHAN_INFO& r, vexa::PcmSlotState& state, bool sim = false,
            int32_t tolerance = 0, bool secondary = false) {
    ch10fix::PacketSpec spec = ch10fix::PcmPacketSpec(p);
    // Set before building, so the packet's bytes include the secondary header. The walker then
    // sees the same layout a recorded packet with that header would have.
    spec.secondaryHeader = secondary;
    const HeldPacket held(ch10fix::BuildPacket(spec));
    const ch10::PacketView view = held.view();
    // The CSDW is taken from the built bytes rather than from p.csdw, so the walk checks exactly
    // what the packet holds.
    const uint32_t csdw = ch10::ChannelSpecificWord(view, held.header());
    Walked w;
    w.findings = vexa::WalkPcmFrames({.record = r, .header = held.header(), .view = view, .csdw = csdw,
                                      .checkSimulated = sim, .intraPacketTolerance = tolerance},
                                     state);
    for (const auto& f : w.findings) {
        w.numbers.push_back(f.number);
        // Texts are appended with no separator; each finding's text already ends in "\r\n", as the
        // expected strings below show.
        f.text.AppendTo(w.text);
    }
    return w;
}

// Single-packet overload with a fresh state, for cases that need no history.
Walked Walk(const PcmPacket& p, const PCM_CHAN_INFO& r) {
    vexa::PcmSlotState state;
    return Walk(p, r, state);
}

// Frames at the period with the given FIDs and the sync in word 0.
std::vector<PcmFrame> Frames(const std::vector<uint16_t>& fids, uint16_t status = ch10fix::kPcmInLock,
                             uint64_t t0 = 1000) {
    std::vector<PcmFrame> out;
    for (std::size_t i = 0; i < fids.size(); ++i)
        out.push_back({t0 + i * kPeriod, status, {kSync16, fids[i], 0, 0}});
    return out;
}

// CheckPcmTmatsAttributes returns 0 with empty text when the record is usable, and -1 with a
// single warning otherwise. The warning has the form head + "Name = value " + tail. The cases show
// several rules. Position 4 passes and 5 fails, so NumWords bounds FrameIDPosition. With two bad
// attributes only the first is named (NumWords before WordLength). One minor frame skips the FID
// attributes. Data type 0x19 skips every check even with BitRate 0.
TEST(PcmBodyChecks, AttributeUsability) {
    struct Case {
        const char* name;
        std::function<void(PCM_CHAN_INFO&)> change;
        uint8_t dataType;
        std::string warning;  // empty: usable
    };
    // Shared suffix of every warning. Each expected text is built from head, the attribute name,
    // its value and this tail.
    const std::string tail = "is invalid, packet's data validation is suppressed for this channel\r\n";
    const std::string head = "Warning: TMATS info indicates that ";
    const Case cases[] = {
        {"usable", [](PCM_CHAN_INFO&) {}, 0x09, ""},
        {"BitRate 0", [](PCM_CHAN_INFO& r) { r.BitRate = 0; }, 0x09, head + "BitRate = 0 " + tail},
        {"BitRate -1", [](PCM_CHAN_INFO& r) { r.BitRate = -1; }, 0x09, head + "BitRate = -1 " + tail},
        {"BitsInMinorFrame", [](PCM_CHAN_INFO& r) { r.BitsInMinorFrame = -64; }, 0x09,
         head + "BitsInMinorFrame = -64 " + tail},
        {"NumFrames", [](PCM_CHAN_INFO& r) { r.NumFrames = 0; }, 0x09, head + "NumFrames = 0 " + tail},
        {"NumWords", [](PCM_CHAN_INFO& r) { r.NumWords = -1; }, 0x09, head + "NumWords = -1 " + tail},
        {"SyncMask", [](PCM_CHAN_INFO& r) { r.SyncMask = 0; }, 0x09, head + "SyncMask = 0 " + tail},
        {"SyncPattern", [](PCM_CHAN_INFO& r) { r.SyncPattern = 0; }, 0x09, head + "SyncPattern = 0 " + tail},
        {"SyncPatternLength", [](PCM_CHAN_INFO& r) { r.SyncPatternLength = 0; }, 0x09,
         head + "SyncPatternLength = 0 " + tail},
        {"WordLength", [](PCM_CHAN_INFO& r) { r.WordLength = -8; }, 0x09, head + "WordLength = -8 " + tail},
        {"FrameIDPosition 0", [](PCM_CHAN_INFO& r) { r.FrameIDPosition = 0; }, 0x09,
         head + "FrameIDPosition = 0 " + tail},
        {"FrameIDPosition past NumWords", [](PCM_CHAN_INFO& r) { r.FrameIDPosition = 5; }, 0x09,
         head + "FrameIDPosition = 5 " + tail},
        {"FrameIDPosition at NumWords", [](PCM_CHAN_INFO& r) { r.FrameIDPosition = 4; }, 0x09, ""},
        {"IDCLength", [](PCM_CHAN_INFO& r) { r.IDCLength = 0; }, 0x09, head + "IDCLength = 0 " + tail},
        {"IDCStartBit", [](PCM_CHAN_INFO& r) { r.IDCStartBit = -1; }, 0x09, head + "IDCStartBit = -1 " + tail},
        {"IDCWordLength", [](PCM_CHAN_INFO& r) { r.IDCWordLength = 0; }, 0x09,
         head + "IDCWordLength = 0 " + tail},
        {"two bad: the first named", [](PCM_CHAN_INFO& r) { r.WordLength = 0; r.NumWords = 0; }, 0x09,
         head + "NumWords = 0 " + tail},
        {"mask printed in hex", [](PCM_CHAN_INFO& r) { r.SyncPattern = 0; r.SyncMask = 0xABC; }, 0x09,
         head + "SyncPattern = 0 " + tail},
        {"one minor frame: FID attributes unused",
         [](PCM_CHAN_INFO& r) { r.NumFrames = 1; r.FrameIDPosition = 0; r.IDCLength = 0; }, 0x09, ""},
        {"not PCM format 1", [](PCM_CHAN_INFO& r) { r.BitRate = 0; }, 0x19, ""},
    };
    // Each case starts from an unchanged record and applies only its own change.
    for (const Case& c : cases) {
        PCM_CHAN_INFO r = Record();
        c.change(r);
        std::string text;
        const int result = vexa::CheckPcmTmatsAttributes(r, c.dataType, text);
        // -1 is expected exactly when the case gives a warning text.
        EXPECT_EQ(result, c.warning.empty() ? 0 : -1) << c.name;
        EXPECT_EQ(text, c.warning) << c.name;
    }
}

// Bits are numbered from 1 at the most significant bit of the first byte, and the range is
// inclusive. Worked: 0xA5 is 1010 0101, so bits 1..4 give 0xA; bits 5..12 take 0101 from 0xA5 and
// 0011 from 0x3C, giving 0x53. 0x3C is 0011 1100, so bits 13..14 are 1,1, giving 3. A range past
// the bytes, one starting at bit 0, or a reversed range yields 0.
TEST(PcmBodyChecks, GetBitsReadsFromTheMostSignificantBit) {
    const std::vector<uint8_t> bytes = {0xA5, 0x3C};
    struct Case {
        int64_t first, last;
        uint32_t expected;
    } const cases[] = {
        {1, 4, 0xA}, {5, 12, 0x53}, {1, 16, 0xA53C}, {16, 16, 0}, {15, 15, 0}, {13, 14, 3},
        {9, 17, 0},  // past the bytes
        {0, 3, 0},   // bit 0 does not exist
        {3, 2, 0},
    };
    // The range is printed on failure so the failing case is identifiable.
    for (const Case& c : cases)
        EXPECT_EQ(vexa::GetBits(bytes, c.first, c.last), c.expected) << c.first << ".." << c.last;
}

// The frames never match the sync, so the walk raises one Error 90 per frame it takes. Counting
// 90s therefore counts frames taken. Cutting one byte off the data length drops the last, now
// partial, frame (3 to 2). A CSDW with no mode bit, or with both the packed and unpacked bits,
// takes no frames at all.
TEST(PcmBodyChecks, FrameLayoutTakesEveryWholeFrame) {
    using namespace ch10fix;
    struct Case {
        const char* name;
        uint32_t mode;
        std::function<void(PCM_CHAN_INFO&)> change;
        std::size_t frameDataBytes;
        // Bytes subtracted from the data length the packet would naturally carry; the packet bytes
        // themselves are unchanged.
        int lessData;  // bytes taken off the data length
        // Expected number of Error 90 findings, which equals the number of frames walked.
        int expectedFrames;
    };
    const Case cases[] = {
        {"unpacked 16-bit", kPcmUnpacked, [](PCM_CHAN_INFO&) {}, 8, 0, 3},
        {"one byte short", kPcmUnpacked, [](PCM_CHAN_INFO&) {}, 8, 1, 2},
        {"unpacked 32-bit", kPcmUnpacked | kPcmAlign32, [](PCM_CHAN_INFO&) {}, 8, 0, 3},
        {"unpacked 32-bit 24-bit words", kPcmUnpacked | kPcmAlign32,
         [](PCM_CHAN_INFO& r) { r.WordLength = 24; r.BitsInMinorFrame = 96; }, 16, 0, 3},
        {"packed 16-bit", kPcmPacked, [](PCM_CHAN_INFO&) {}, 8, 0, 3},
        {"packed 16-bit odd bytes", kPcmPacked, [](PCM_CHAN_INFO& r) { r.BitsInMinorFrame = 60; }, 8, 0, 3},
        {"packed 32-bit", kPcmPacked | kPcmAlign32, [](PCM_CHAN_INFO&) {}, 8, 0, 3},
        {"sync 24", kPcmUnpacked, [](PCM_CHAN_INFO& r) { r.SyncPatternLength = 24; }, 10, 0, 3},
        {"sync 32", kPcmUnpacked, [](PCM_CHAN_INFO& r) { r.SyncPatternLength = 32; }, 10, 0, 3},
        {"sync 33", kPcmUnpacked, [](PCM_CHAN_INFO& r) { r.SyncPatternLength = 33; }, 12, 0, 3},
        {"no mode", 0, [](PCM_CHAN_INFO&) {}, 8, 0, 0},
        {"mode 3", kPcmUnpacked | kPcmPacked, [](PCM_CHAN_INFO&) {}, 8, 0, 0},
    };
    for (const Case& c : cases) {
        PCM_CHAN_INFO r = Record();
        // One minor frame, so no FID checks can add findings. A 0x5555 pattern under a full mask
        // never equals the 0x1234 first word written below.
        r.NumFrames = 1;
        r.SyncPattern = 0x5555;
        r.SyncMask = 0xFFFF;
        c.change(r);
        PcmPacket p;
        // MI is set on every case, so the first frame's mismatch is reported as a mismatch rather
        // than as a sync-at-start finding.
        p.csdw = c.mode | kPcmMi;
        p.frameDataBytes = c.frameDataBytes;
        // Frames at the period whose first words never match the sync.
        for (int i = 0; i < 3; ++i) p.frames.push_back({1000 + i * kPeriod, 0xA000, {0x1234, 0x1234, 0, 0}});
        ch10fix::PacketSpec spec = ch10fix::PcmPacketSpec(p);
        const Bytes natural = ch10fix::BuildPacket(spec);
        // Reads the little-endian 32-bit data length from header bytes 8..11 of the naturally
        // built packet. The override is then computed from it.
        const uint32_t dataLength = natural[8] | natural[9] << 8 | natural[10] << 16 | uint32_t{natural[11]} << 24;
        // Only the header's claimed length shrinks; the frame bytes stay, so the walker must trust
        // the length and not the buffer.
        spec.dataLengthOverride = dataLength - static_cast<uint32_t>(c.lessData);
        const HeldPacket held(ch10fix::BuildPacket(spec));
        vexa::PcmSlotState state;
        const auto findings = vexa::WalkPcmFrames(
            {.record = r, .header = held.header(), .view = held.view(),
             .csdw = ch10::ChannelSpecificWord(held.view(), held.header())},
            state);
        int syncFindings = 0;
        // Only 90s are counted; findings such as 91 that the MI bit also adds are ignored.
        for (const auto& f : findings) syncFindings += f.number == 90;
        EXPECT_EQ(syncFindings, c.expectedFrames) << c.name;
    }
}

// Covers how the sync is read for each sync length and for packed, unpacked and 32-bit-aligned
// layouts, and how mismatches combine with the MI, MA and lock bits. The cases show several rules.
// A matching sync without MI raises 95 on the first frame only. A mismatch on a later frame while
// in lock raises 90, 93, 94. A mismatch on frame 1 with MI and MA raises 90, 91, 92. Mask bits
// that are 0 are not compared. The recorded value in an Error 90 text is printed in hex, with a
// width that depends on the layout.
TEST(PcmBodyChecks, SyncAndLockStatus) {
    using namespace ch10fix;
    struct Case {
        const char* name;
        uint32_t csdw;
        std::function<void(PCM_CHAN_INFO&)> change;
        std::size_t frameDataBytes;
        std::vector<PcmFrame> frames;
        Numbers expected;
        // Checked only when non-empty and only against the first finding.
        std::string firstText;  // of the first finding, when given
    };
    // 8-bit words with an 8-bit sync. In the packed match case, 0xAB12 matches because only the
    // first byte is the sync. 0x12AB fails and is printed as 00000012.
    auto rec8 = [](PCM_CHAN_INFO& r) {
        r.SyncPatternLength = 8; r.SyncPattern = 0xAB; r.SyncMask = 0xFF; r.WordLength = 8;
    };
    // 24-bit sync. Packed, it fills the first 24 bits ({0xFAF3, 0x2077} matches, and 0x77 is
    // ignored). Unpacked, it is read from the low 12 bits of two words ({0x0FAF, 0x0320} gives
    // faf320).
    auto rec24 = [](PCM_CHAN_INFO& r) { r.SyncPatternLength = 24; r.SyncPattern = 0xFAF320; r.SyncMask = 0xFFFFFF; };
    // 32-bit sync. Unpacked {0xFE6B, 0x2841} is read as fe6b2841 and fails by its last bit. Packed
    // {0x0E6B, 0x2840} fails on its top nibble.
    auto rec32 = [](PCM_CHAN_INFO& r) {
        r.SyncPatternLength = 32; r.SyncPattern = 0xFE6B2840; r.SyncMask = 0xFFFFFFFF;
    };
    const uint16_t quiet = 0xA000;  // both locks 2: neither InLock nor reserved
    // Both CSDW bases carry the IPH bit; each case adds MI and MA where it needs them.
    const uint32_t un = kPcmUnpacked | kPcmIph, pk = kPcmPacked | kPcmIph;
    const Case cases[] = {
        {"16-bit match", un | kPcmMi, [](PCM_CHAN_INFO&) {}, 8,
         {{1000, quiet, {kSync16}}, {11000, quiet, {kSync16}}}, {}, ""},
        {"match without MI: first frame only", un, [](PCM_CHAN_INFO&) {}, 8,
         {{1000, quiet, {kSync16}}, {11000, quiet, {kSync16}}}, {95},
         "Error 95: at frame 1: Sync pattern found at begin of packet data but Channel Spec's MI bit is not set \r\n"},
        {"mismatch on frame 2 while in lock", un | kPcmMi | kPcmMa, [](PCM_CHAN_INFO&) {}, 8,
         {{1000, kPcmInLock, {kSync16}}, {11000, kPcmInLock, {0x1234}}}, {90, 93, 94},
         "Error 90: at frame 2: Sync pattern does not match, recorded is 1234, TMATS info is fe6b \r\n"},
        {"mismatch on frame 1 with MI and MA", un | kPcmMi | kPcmMa, [](PCM_CHAN_INFO&) {}, 8,
         {{1000, quiet, {0x1234}}}, {90, 91, 92}, ""},
        {"masked bits ignored", un | kPcmMi, [](PCM_CHAN_INFO& r) { r.SyncMask = 0xFF00; }, 8,
         {{1000, quiet, {0xFE00}}}, {}, ""},
        {"8-bit packed match", pk | kPcmMi, rec8, 8, {{1000, quiet, {0xAB12}}}, {}, ""},
        {"8-bit packed mismatch", pk | kPcmMi, rec8, 8, {{1000, quiet, {0x12AB}}}, {90, 91},
         "Error 90: at frame 1: Sync pattern does not match, recorded is 00000012, TMATS info is ab \r\n"},
        {"24-bit packed match", pk | kPcmMi, rec24, 8, {{1000, quiet, {0xFAF3, 0x2077}}}, {}, ""},
        {"24-bit packed mismatch", pk | kPcmMi, rec24, 8, {{1000, quiet, {0xFAF3, 0x2100}}}, {90, 91},
         "Error 90: at frame 1: Sync pattern does not match, recorded is faf321, TMATS info is faf320 \r\n"},
        {"24-bit unpacked match", un | kPcmMi, rec24, 10, {{1000, quiet, {0x0FAF, 0x0320}}}, {}, ""},
        {"24-bit unpacked mismatch", un | kPcmMi, rec24, 10, {{1000, quiet, {0x0FAF, 0x0321}}}, {90, 91},
         "Error 90: at frame 1: Sync pattern does not match, recorded is faf321, TMATS info is faf320 \r\n"},
        {"32-bit unpacked mismatch", un | kPcmMi, rec32, 10, {{1000, quiet, {0xFE6B, 0x2841}}}, {90, 91},
         "Error 90: at frame 1: Sync pattern does not match, recorded is fe6b2841, TMATS info is fe6b2840 \r\n"},
        {"32-bit packed mismatch", pk | kPcmMi, rec32, 8, {{1000, quiet, {0x0E6B, 0x2840}}}, {90, 91},
         "Error 90: at frame 1: Sync pattern does not match, recorded is 0e6b2840, TMATS info is fe6b2840 \r\n"},
        {"32-bit aligned reads exchanged halves", kPcmUnpacked | kPcmAlign32 | kPcmMi, rec32, 8,
         {{1000, quiet, {0xFE6B, 0x2840}}}, {}, ""},
        {"major lock reserved", un | kPcmMi, [](PCM_CHAN_INFO&) {}, 8,
         {{1000, 0xD000, {kSync16}}, {11000, 0xD000, {kSync16}}}, {99, 99},
         "Error 99: at frame 1: IPH's Major Lock Status is Reserved \r\n"},
        {"minor lock 0", un | kPcmMi, [](PCM_CHAN_INFO&) {}, 8, {{1000, 0x3000, {kSync16}}}, {100},
         "Error 100: at frame 1: IPH's Minor Lock Status is Reserved \r\n"},
        {"minor lock 1", un | kPcmMi, [](PCM_CHAN_INFO&) {}, 8, {{1000, 0x7000, {kSync16}}}, {100}, ""},
        {"locks 0 and 1 on a mismatch", un | kPcmMi, [](PCM_CHAN_INFO&) {}, 8, {{1000, 0x1000, {0}}},
         {90, 91, 99, 100}, ""},
    };
    for (const Case& c : cases) {
        PCM_CHAN_INFO r = Record();
        // One minor frame keeps FID checks out of the expected numbers.
        r.NumFrames = 1;
        c.change(r);
        PcmPacket p;
        p.csdw = c.csdw;
        p.frameDataBytes = c.frameDataBytes;
        p.frames = c.frames;
        const Walked w = Walk(p, r);
        EXPECT_EQ(w.numbers, c.expected) << c.name;
        // Cases without firstText, or with no findings, check numbers only.
        if (!c.firstText.empty() && !w.findings.empty()) {
            EXPECT_EQ(w.findings[0].text.Str(), c.firstText) << c.name;
        }
    }
}

// Covers the FID sequence rules for up- and down-counting counters. In sequence (including the
// wrap from end back to initial) gives nothing. A skip gives 106/107 up or 112/113 down. A wrong
// value after the end gives 103/104 or 109/110. Out of bound gives 101/102. Each lock-dependent
// second number disappears when minor lock is not InLock. An in-sequence FID out of lock gives 108
// or 114, and a correct wrap out of lock gives 105 or 111.
TEST(PcmBodyChecks, FrameIdCounter) {
    struct Case {
        const char* name;
        std::function<void(PCM_CHAN_INFO&)> change;
        std::vector<uint16_t> fids;
        uint16_t status;
        Numbers expected;
        std::string firstText;
    };
    const uint16_t notInLock = 0xB000;  // major InLock, minor 2
    // Down-counting from 3 to 0, so 0 must be followed by 3.
    auto down = [](PCM_CHAN_INFO& r) { r.IDCDirection = 1; r.IDCInitialValue = 3; r.IDCEndValue = 0; };
    // The last case shows the record's signed values taken as 16-bit unsigned: -25538 is 39998 and
    // -25536 is 40000. So 39999, 40000, then the wrap to 39998 is in sequence.
    const Case cases[] = {
        {"up in sequence with wrap", [](PCM_CHAN_INFO&) {}, {2, 3, 0, 1, 2}, ch10fix::kPcmInLock, {}, ""},
        {"up skip", [](PCM_CHAN_INFO&) {}, {0, 2}, ch10fix::kPcmInLock, {106, 107},
         "Error 106: at frame 2: FID = 2, FID is out of sequence \r\n"},
        {"up skip out of lock", [](PCM_CHAN_INFO&) {}, {0, 2}, notInLock, {106}, ""},
        {"up in sequence out of lock", [](PCM_CHAN_INFO&) {}, {0, 1}, notInLock, {108},
         "Error 108: at frame 2, FID = 1: FID is in sequence but Minor Lock Status is not InLock \r\n"},
        {"up after end not initial", [](PCM_CHAN_INFO&) {}, {3, 1}, ch10fix::kPcmInLock, {103, 104},
         "Error 103: at frame 2: FID = 1, FID is out of sequence \r\n"},
        {"up after end out of lock", [](PCM_CHAN_INFO&) {}, {3, 0}, notInLock, {105}, ""},
        {"out of bound", [](PCM_CHAN_INFO&) {}, {5}, ch10fix::kPcmInLock, {101, 102},
         "Error 101: at frame 1: FID = 5, FID is out of bound \r\n"},
        {"out of bound out of lock", [](PCM_CHAN_INFO&) {}, {5}, notInLock, {101}, ""},
        {"down in sequence with wrap", down, {1, 0, 3, 2}, ch10fix::kPcmInLock, {}, ""},
        {"down skip", down, {3, 1}, ch10fix::kPcmInLock, {112, 113}, ""},
        {"down in sequence out of lock", down, {2, 1}, notInLock, {114}, ""},
        {"down after end not initial", down, {0, 2}, ch10fix::kPcmInLock, {109, 110},
         "Error 109: at frame 2: FID = 2, FID is out of sequence \r\n"},
        {"down after end out of lock", down, {0, 3}, notInLock, {111}, ""},
        {"end value above int16", [](PCM_CHAN_INFO& r) { r.IDCInitialValue = -25538; r.IDCEndValue = -25536; },
         {39999, 40000, 39998}, ch10fix::kPcmInLock, {}, ""},
    };
    for (const Case& c : cases) {
        PCM_CHAN_INFO r = Record();
        c.change(r);
        PcmPacket p;
        // Frames at the period with InLock or the case's status; only the FIDs vary.
        p.frames = Frames(c.fids, c.status);
        const Walked w = Walk(p, r);
        EXPECT_EQ(w.numbers, c.expected) << c.name;
        if (!c.firstText.empty() && !w.findings.empty()) {
            EXPECT_EQ(w.findings[0].text.Str(), c.firstText) << c.name;
        }
    }
}

TEST(PcmBodyChecks, FrameIdOfNarrowWordsAndAcrossPackets) {
    using namespace ch10fix;
    // 8-bit words: the sync byte count 1 is odd and drops to 0, so position 2
    // is the byte right after the sync; an IDCLength of 4 masks, not shifts.
    PCM_CHAN_INFO r8 = Record();
    // Packed 8-bit words after an 8-bit sync: frame bytes AB 00 09 00, then AB 01 09 00. So the
    // FID byte counts 0, 1 and nothing is raised.
    r8.WordLength = 8;
    r8.SyncPatternLength = 8;
    r8.SyncPattern = 0xAB;
    r8.SyncMask = 0xFF;
    r8.FrameIDPosition = 2;
    PcmPacket p8;
    p8.csdw = kPcmPacked | kPcmMi;
    p8.frames = {{1000, kPcmInLock, {0xAB00, 0x0900}}, {11000, kPcmInLock, {0xAB01, 0x0900}}};
    EXPECT_EQ(Walk(p8, r8).numbers, Numbers{});
    r8.IDCLength = 4;
    // With IDCLength 4 the byte 0x1F keeps its top four bits unshifted, giving 0x10 = 16. That is
    // out of bound and the frame is InLock, so 101 and 102 follow.
    p8.frames = {{1000, kPcmInLock, {0xAB1F}}};
    EXPECT_EQ(Walk(p8, r8).text, "Error 101: at frame 1: FID = 16, FID is out of bound \r\n"
                                 "Error 102: at frame 1: FID = 16, FID is out of bound but IPH's Minor Lock Status "
                                 "is InLock \r\n");

    // 12-bit packed words after a 24-bit sync (base 2 bytes): the second
    // word's bits straddle a 16-bit word boundary.
    PCM_CHAN_INFO r12 = Record();
    // The FID's 12 bits are the low nibble of 0x2001 and the high byte of the next word. Frame 1
    // reads 0x122 = 290 and frame 2 reads 0x123 = 291, which is in sequence between initial 1 and
    // end 0x1FF.
    r12.WordLength = 12;
    r12.SyncPatternLength = 24;
    r12.SyncPattern = 0xFAF320;
    r12.SyncMask = 0xFFFFFF;
    r12.FrameIDPosition = 2;
    r12.IDCLength = 12;
    r12.IDCInitialValue = 1;
    r12.IDCEndValue = 0x1FF;
    PcmPacket p12;
    p12.csdw = kPcmPacked | kPcmMi;
    p12.frames = {{1000, kPcmInLock, {0xFAF3, 0x2001, 0x2200}}, {11000, kPcmInLock, {0xFAF3, 0x2001, 0x2300}}};
    EXPECT_EQ(Walk(p12, r12).numbers, Numbers{});
    // 0x2500 makes frame 2's FID 0x125 = 293, which skips 292.
    p12.frames[1].words[2] = 0x2500;
    EXPECT_EQ(Walk(p12, r12).findings.at(0).text.Str(), "Error 106: at frame 2: FID = 293, FID is out of sequence \r\n");

    // The sequence continues across packets of the channel.
    PCM_CHAN_INFO r = Record();
    // One state shared by both walks, so the second packet's first frame is checked against the
    // first packet's last FID.
    vexa::PcmSlotState state;
    PcmPacket first;
    first.frames = Frames({0, 1});
    EXPECT_EQ(Walk(first, r, state).numbers, Numbers{});
    PcmPacket second;
    // Stamped at 21000 so timing continues from the first packet without adding findings. FID 0
    // after 1 is a skip in lock: 106, 107.
    second.frames = Frames({0}, kPcmInLock, 21000);
    EXPECT_EQ(Walk(second, r, state).numbers, (Numbers{106, 107}));
    // The state keeps the last FID read even when it was out of sequence.
    EXPECT_EQ(state.prevFrameId, 0);
}

// Covers frame-to-frame stamp checks. A frame off the period beyond the tolerance raises 96, or
// 115 when the record has several minor frames and the FID can be named. Nonzero bits above the
// low 48 of a stamp raise 97, or 116 with a FID. Tolerance 5 accepts stamps 50 ticks either side
// (10050, 9950) and rejects 51 (10051, 9949), so each tolerance unit is 10 ticks.
TEST(PcmBodyChecks, FrameTimeSpacing) {
    struct Case {
        const char* name;
        int16_t numFrames;
        std::vector<uint64_t> stamps;
        int32_t tolerance;
        bool secondaryTime;
        Numbers expected;
        std::string firstText;
    };
    // Lowest bit of the most significant long word's upper half, reported as 0x0001 in 97/116.
    const uint64_t high = 1ull << 48;
    const Case cases[] = {
        {"at the period", 1, {0, 10000, 20000}, 0, false, {}, ""},
        {"one tick late", 1, {0, 10001}, 0, false, {96},
         "Error 96: at frame position 2: Frame Relative Time Count recorded (10001), \r\n  differs from time "
         "computed (based on TMATS info) (10000) , delta = (1) (all expressed in 10th of microsecond) \r\n"},
        {"late within tolerance", 1, {0, 10050}, 5, false, {}, ""},
        {"early within tolerance", 1, {0, 9950}, 5, false, {}, ""},
        {"beyond tolerance late", 1, {0, 10051}, 5, false, {96}, ""},
        {"beyond tolerance early", 1, {0, 9949}, 5, false, {96}, ""},
        {"with a frame ID", 4, {0, 10001}, 0, false, {115},
         "Error 115: at frame position 2: Frame ID = 1, Frame Relative Time Count recorded (10001), \r\n  "
         "differs from time computed (based on TMATS info) (10000), delta = (1) (all expressed in 10th of "
         "microsecond) \r\n"},
        {"stamp high bits", 1, {0, high | 10000}, 0, false, {97},
         "Error 97: at frame 2: Bits 31-16 of MSLW IntraPacket TimeStamp are not zero filled = 0x0001 \r\n"},
        {"stamp high bits with FID", 4, {high}, 0, false, {116},
         "Error 116: at frame 1: FID = 0, Bits 31-16 of MSLW IntraPacket TimeStamp are not zero filled = 0x0001 \r\n"},
        {"secondary header time form", 1, {0, high | 10001, 9000000}, 0, true, {}, ""},
    };
    for (const Case& c : cases) {
        PCM_CHAN_INFO r = Record();
        r.NumFrames = c.numFrames;
        PcmPacket p;
        for (std::size_t i = 0; i < c.stamps.size(); ++i)
            p.frames.push_back({c.stamps[i], ch10fix::kPcmInLock, {kSync16, static_cast<uint16_t>(i), 0, 0}});
        // With the secondary header flag and the secondary header together, neither the off-period
        // stamp nor the high bits raise anything.
        if (c.secondaryTime) p.otherFlags = 0x40;
        vexa::PcmSlotState state;
        const Walked w = Walk(p, r, state, false, c.tolerance, c.secondaryTime);
        EXPECT_EQ(w.numbers, c.expected) << c.name;
        if (!c.firstText.empty() && !w.findings.empty()) {
            EXPECT_EQ(w.findings[0].text.Str(), c.firstText) << c.name;
        }
        if (c.secondaryTime) {
            // In that form the walker keeps no previous frame time, leaving the -1.0 it holds.
            EXPECT_EQ(state.prevFrameTime, -1.0) << c.name;
        }
    }
}

// The previous frame time crosses packets. After frames at 0 and 10000, a next packet stamped
// 20000 is on time and 20001 raises 96.
TEST(PcmBodyChecks, FrameTimeAcrossPacketsAndPacketSpan) {
    PCM_CHAN_INFO r = Record();
    r.NumFrames = 1;
    struct Case {
        const char* name;
        uint64_t secondPacketStamp;
        Numbers expected;
    } const cases[] = {{"at the period", 20000, {}}, {"one tick late", 20001, {96}}};
    for (const Case& c : cases) {
        vexa::PcmSlotState state;
        PcmPacket p;
        p.frames = {{0, ch10fix::kPcmInLock, {kSync16}}, {10000, ch10fix::kPcmInLock, {kSync16}}};
        EXPECT_EQ(Walk(p, r, state).numbers, Numbers{}) << c.name;
        p.frames = {{c.secondPacketStamp, ch10fix::kPcmInLock, {kSync16}}};
        EXPECT_EQ(Walk(p, r, state).numbers, c.expected) << c.name;
    }

    // A period of 500,000 ticks: two frames span exactly 1,000,000 at the
    // period, one tick more (within the tolerance) is over 100 ms.
    r.BitRate = 1280;
    struct SpanCase {
        uint64_t secondStamp;
        Numbers expected;
    } const spans[] = {{500000, {}}, {500001, {118}}};
    for (const SpanCase& s : spans) {
        vexa::PcmSlotState state;
        PcmPacket p;
        p.frames = {{0, ch10fix::kPcmInLock, {kSync16}}, {s.secondStamp, ch10fix::kPcmInLock, {kSync16}}};
        // Tolerance 1, so the one-tick-late stamp is not itself a spacing error.
        const Walked w = Walk(p, r, state, false, 1);
        EXPECT_EQ(w.numbers, s.expected) << s.secondStamp;
        if (!s.expected.empty()) {
            EXPECT_EQ(w.text, "Error 118: Packet contains more than 100 milliseconds worth of data (                 "
                              "100 milsec) \r\n");
        }
    }
    // One frame: no span.
    vexa::PcmSlotState state;
    PcmPacket one;
    one.frames = {{0, ch10fix::kPcmInLock, {kSync16}}};
    // A single frame has no second stamp, so no span is checked.
    EXPECT_EQ(Walk(one, r, state).numbers, Numbers{});
}

// With checkSimulated, the data words must count up by one from the state's previous value, across
// frames. A start of -1 expects 0 first, and 0xFFFF is followed by 0. With several minor frames,
// word 1 holds the FID and the count is read from the next word: 7, 8, 9, 10 passes, while 7, 9
// raises 117 with computed 8. Nothing is checked when the option is off or the frame variant is 1.
TEST(PcmBodyChecks, SimulatedData) {
    struct Case {
        const char* name;
        int16_t numFrames;
        uint8_t frameVariant;
        bool option;
        int32_t startValue;
        std::vector<std::vector<uint16_t>> frames;  // words after the sync
        Numbers expected;
        std::string firstText;
    };
    const Case cases[] = {
        {"counting from 0", 1, 0, true, -1, {{0, 1, 2}, {3, 4, 5}}, {}, ""},
        {"first word not 0", 1, 0, true, -1, {{1, 2, 3}}, {98},
         "Error 98: at frame 1: Simulated value is out of order, recorded is 1, computed is 0 \r\n"},
        {"0xFFFF is followed by 0", 1, 0, true, 0xFFFD, {{0xFFFE, 0xFFFF, 0}}, {}, ""},
        {"FID in word 1: start from word 2", 4, 0, true, -1, {{0, 7, 8}, {1, 9, 10}}, {}, ""},
        {"out of order with FID", 4, 0, true, -1, {{0, 7, 9}}, {117},
         "Error 117: at frame 1: FID = 0, Simulated value is out of order, recorded is 9, computed is 8 \r\n"},
        {"option off", 1, 0, false, -1, {{5, 9, 1}}, {}, ""},
        {"frame variant 1", 1, 1, true, -1, {{5, 9, 1}}, {}, ""},
    };
    for (const Case& c : cases) {
        PCM_CHAN_INFO r = Record();
        r.NumFrames = c.numFrames;
        r.FrameVariant = c.frameVariant;
        PcmPacket p;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            std::vector<uint16_t> words = {kSync16};
            words.insert(words.end(), c.frames[i].begin(), c.frames[i].end());
            p.frames.push_back({1000 + i * kPeriod, ch10fix::kPcmInLock, words});
        }
        vexa::PcmSlotState state;
        // Seeds the value the first checked word must follow.
        state.prevSimValue = c.startValue;
        const Walked w = Walk(p, r, state, c.option);
        EXPECT_EQ(w.numbers, c.expected) << c.name;
        if (!c.firstText.empty() && !w.findings.empty()) {
            EXPECT_EQ(w.findings[0].text.Str(), c.firstText) << c.name;
        }
    }
}

int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    // Restarts one character past each hit, so overlapping occurrences are counted too.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Walks 20 same-numbered findings in one packet, then raises them through the accounting with the
// case's limits. "Error N:" lines and packet notices must be as given, and a channel notice never
// appears. The channel detail count always reaches 20. The error table holds 20 for sync
// mismatches but only the written count (5, 0) for late frames. A packet limit of 0 still writes
// one sync line, a channel limit of 0 writes none, and MaxLog 1 writes one line without a notice.
TEST(BodyCheckLimits, PcmFamiliesAgainstThePacketAndChannelLimits) {
    const std::string packetNotice = "   *** The occurrence of this error type met the limit in this packet";
    const std::string channelNotice = "****** The occurrence of this error type met the limit on this channel";
    struct Case {
        const char* name;
        bool badSync;  // else bad spacing
        int32_t perPacket, perChannel, maxLog;
        int lines, packetNotices;
        int32_t detail;
        uint32_t table;
    } const cases[] = {
        {"20 sync mismatches", true, 5, 5, 0, 6, 1, 20, 20},
        {"20 late frames", false, 5, 5, 0, 5, 1, 20, 5},
        {"sync, packet limit 0", true, 0, 5, 0, 1, 1, 20, 20},
        {"late frames, packet limit 0", false, 0, 5, 0, 0, 0, 20, 0},
        {"sync, channel limit 0", true, 5, 0, 0, 0, 0, 20, 20},
        {"sync, MaxLog 1", true, 5, 5, 1, 1, 0, 20, 20},
    };
    const int slot = 7;
    for (const Case& c : cases) {
        PCM_CHAN_INFO r = Record();
        r.NumFrames = 1;
        PcmPacket p;
        // A sync mismatch with MI clear raises 90 alone; good sync with MI set none.
        p.csdw = ch10fix::kPcmUnpacked | (c.badSync ? 0u : ch10fix::kPcmMi);
        // Bad-sync frames sit at the period. Good-sync frames are two periods apart, so each of
        // the 20 is late.
        for (uint64_t i = 0; i < 20; ++i)
            p.frames.push_back({(i + 1) * (c.badSync ? kPeriod : 2 * kPeriod), 0xA000,
                                {c.badSync ? uint16_t{0x1234} : kSync16}});
        vexa::PcmSlotState state;
        // Measured from 0, the first late frame at two periods is already late, giving 20 spacing
        // findings and not 19.
        state.prevFrameTime = 0;
        const Walked w = Walk(p, r, state);
        vexa::ErrorAccounting errors;
        errors.maxErrorsPerPacket = c.perPacket;
        errors.maxErrorsPerChannel = c.perChannel;
        errors.maxSameErrorPerChannel = c.maxLog;
        std::string text;
        vexa::RaisePcmFindings(errors, slot, w.findings, state, text);
        const uint32_t number = c.badSync ? 90 : 96;
        EXPECT_EQ(Occurrences(text, "Error " + std::to_string(number) + ":"), c.lines) << c.name;
        EXPECT_EQ(Occurrences(text, packetNotice), c.packetNotices) << c.name;
        EXPECT_EQ(Occurrences(text, channelNotice), 0) << c.name;
        const auto detail = c.badSync ? vexa::Detail::chanPcmSyncErrors : vexa::Detail::chanTimeStampErrors;
        EXPECT_EQ(errors.Chan(detail)[slot], c.detail) << c.name;
        EXPECT_EQ(errors.errorTable[slot][number], c.table) << c.name;
    }
}

TEST(BodyCheckLimits, MiBitMessagesReachTheChannelLimit) {
    // MI set and the sync wrong on each packet's first frame: each packet
    // writes Error 91 with the packet notice until the channel count meets
    // the limit; the detail count goes on rising.
    PCM_CHAN_INFO r = Record();
    r.NumFrames = 1;
    vexa::ErrorAccounting errors;
    vexa::PcmSlotState state;
    const std::string channelNotice = "****** The occurrence of this error type met the limit on this channel";
    std::vector<int> lines91;
    int channelNotices = 0;
    // Six packets share state and accounting, so the channel count builds across them.
    for (int packet = 0; packet < 6; ++packet) {
        PcmPacket p;
        p.csdw = ch10fix::kPcmUnpacked | ch10fix::kPcmMi;
        p.frames = {{static_cast<uint64_t>(packet) * kPeriod, 0xA000, {0x1234}}};
        const Walked w = Walk(p, r, state);
        std::string text;
        vexa::RaisePcmFindings(errors, 1, w.findings, state, text);
        lines91.push_back(Occurrences(text, "Error 91:"));
        channelNotices += Occurrences(text, channelNotice);
    }
    // Five packets write 91, reaching the channel limit on the fifth (one channel notice). The
    // sixth writes nothing, though its detail count still rises to 6 while the table stops at 5.
    EXPECT_EQ(lines91, (std::vector<int>{1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(channelNotices, 1);
    EXPECT_EQ(errors.Chan(vexa::Detail::chanPcmMinorSyncBitErrors)[1], 6);
    EXPECT_EQ(errors.errorTable[1][91], 5u);
}

// Bad attributes, oversized lengths and truncated packets must neither read past the held bytes
// nor write into them. Any finding must still be a PCM number from 90 to 118, and the held bytes
// must equal the built ones after the walk.
TEST(PcmBodyChecks, HostileLayoutsStayInsideThePacket) {
    struct Case {
        const char* name;
        std::function<void(PCM_CHAN_INFO&)> change;
        uint32_t csdw;
        std::optional<uint32_t> dataLength;
        // SIZE_MAX holds the whole packet; a smaller count cuts it so the buffer ends partway into
        // a frame.
        std::size_t held;  // bytes of the packet held
    };
    const uint32_t un = ch10fix::kPcmUnpacked | ch10fix::kPcmMi;
    const Case cases[] = {
        {"negative BitsInMinorFrame", [](PCM_CHAN_INFO& r) { r.BitsInMinorFrame = -64; }, un, {}, SIZE_MAX},
        {"huge BitsInMinorFrame", [](PCM_CHAN_INFO& r) { r.BitsInMinorFrame = 0x7FFFFFFF; }, ch10fix::kPcmPacked, {},
         SIZE_MAX},
        {"negative NumWords", [](PCM_CHAN_INFO& r) { r.NumWords = -4; }, un, {}, SIZE_MAX},
        {"huge NumWords", [](PCM_CHAN_INFO& r) { r.NumWords = 32767; }, un, {}, SIZE_MAX},
        {"sync length 64", [](PCM_CHAN_INFO& r) { r.SyncPatternLength = 64; }, un, {}, SIZE_MAX},
        {"sync length 1000", [](PCM_CHAN_INFO& r) { r.SyncPatternLength = 1000; }, ch10fix::kPcmPacked, {}, SIZE_MAX},
        {"FrameIDPosition 32767", [](PCM_CHAN_INFO& r) { r.FrameIDPosition = 32767; }, un, {}, SIZE_MAX},
        {"FrameIDPosition 32767 in 12-bit words",
         [](PCM_CHAN_INFO& r) { r.FrameIDPosition = 32767; r.WordLength = 12; }, ch10fix::kPcmPacked, {}, SIZE_MAX},
        {"data length beyond the packet", [](PCM_CHAN_INFO&) {}, un, 0x100000, SIZE_MAX},
        {"packet ending mid-word", [](PCM_CHAN_INFO&) {}, un, {}, 24 + 4 + 10 + 8 + 10 + 3},
    };
    for (const Case& c : cases) {
        PCM_CHAN_INFO r = Record();
        c.change(r);
        PcmPacket p;
        p.csdw = c.csdw;
        p.frames = Frames({0, 1, 2});
        ch10fix::PacketSpec spec = ch10fix::PcmPacketSpec(p);
        // An empty optional keeps the natural length; 0x100000 claims far more data than the
        // packet has.
        spec.dataLengthOverride = c.dataLength;
        const ch10fix::Bytes bytes = ch10fix::BuildPacket(spec);
        const HeldPacket held(bytes, c.held);
        vexa::PcmSlotState state;
        // A nonzero simulated start makes the simulated check compare the data words, so its reads
        // also face the hostile layouts.
        state.prevSimValue = 5;
        const auto findings = vexa::WalkPcmFrames(
            {.record = r, .header = held.header(), .view = held.view(),
             .csdw = ch10::ChannelSpecificWord(held.view(), held.header()), .checkSimulated = true},
            state);
        // A number outside the PCM range would mean a finding came from garbage state.
        for (const auto& f : findings) EXPECT_TRUE(f.number >= 90 && f.number <= 118) << c.name << " " << f.number;
        // The walk may only read the packet; any change to the held bytes fails the case.
        EXPECT_TRUE(std::equal(held.data(), held.data() + held.size(), bytes.begin())) << c.name;
    }
}

}  // namespace

namespace {

// Snapshot of everything one raise sequence produces: the written text, error table row, packet
// codes, every detail count, the simulated-data count and the state's per-family channel counts.
// The defaulted == compares them all at once.
struct PcmRaised {
    std::string text;
    std::array<uint32_t, 256> table{};
    std::array<uint32_t, vexa::kMaxPacketCodes> codes{};
    std::vector<int32_t> details;
    int32_t sim = 0;
    std::array<int32_t, vexa::kPcmFamilies> channelCounts{};
    bool operator==(const PcmRaised&) const = default;
};

// Frame time and simulated data findings past the packet's limit are kept
// as textless runs; the texts written and every count must be those of the
// full walk, with other families' findings in between.
TEST(BodyCheckLimits, TextlessRunsPastThePacketLimitRaiseAsTheFullWalk) {
    const PCM_CHAN_INFO r = Record();
    PcmPacket p;
    p.csdw = ch10fix::kPcmUnpacked;
    for (uint16_t i = 0; i < 24; ++i) {
        // Odd frames are half a period late, so spacing findings alternate with frames on time.
        uint64_t stamp = 1000 + i * kPeriod + (i % 2 ? kPeriod / 2 : 0);  // Error 115
        if (i % 6 == 5) stamp |= uint64_t{0x12} << 48;                     // Error 116
        // FID 9 on some frames is out of bound; the others count 0..3 and wrap, so out-of-bound
        // and sequence findings interleave.
        const uint16_t fid = i % 7 == 3 ? uint16_t{9} : static_cast<uint16_t>(i % 4);
        // A different status on every fifth frame mixes lock-dependent findings in. Words stepping
        // by 3, plus a constant 0x7777, break the simulated count on every frame.
        p.frames.push_back({stamp, i % 5 == 2 ? uint16_t{0x5000} : ch10fix::kPcmInLock,
                            {kSync16, fid, static_cast<uint16_t>(3 * i), 0x7777}});  // Error 117
    }
    const ch10fix::Bytes bytes = ch10fix::BuildPacket(ch10fix::PcmPacketSpec(p));
    // The same bytes are walked three times with one state and one accounting, so the channel
    // limit is met across packets. BeginPacket resets the per-packet counting before each raise.
    const auto raise = [&](int32_t walkLimit, int32_t perPacket, int32_t perChannel, int32_t maxLog) {
        vexa::ErrorAccounting errors;
        errors.maxErrorsPerPacket = perPacket;
        errors.maxErrorsPerChannel = perChannel;
        errors.maxSameErrorPerChannel = maxLog;
        vexa::PcmSlotState state;
        PcmRaised out;
        for (int packet = 0; packet < 3; ++packet) {  // the channel limit spans packets
            const HeldPacket held(bytes);
            const ch10::PacketView view = held.view();
            const auto findings = vexa::WalkPcmFrames(
                {.record = r, .header = held.header(), .view = view,
                 .csdw = ch10::ChannelSpecificWord(view, held.header()), .checkSimulated = true,
                 .maxPerPacket = walkLimit},
                state);
            errors.BeginPacket();
            vexa::RaisePcmFindings(errors, 4, findings, state, out.text);
        }
        out.table = errors.errorTable[4];
        out.codes = errors.packetCodes;
        for (int d = 0; d < vexa::kDetails; ++d) out.details.push_back(errors.Chan(static_cast<vexa::Detail>(d))[4]);
        out.sim = errors.chanSimDataErrors[4];
        out.channelCounts = state.channelCounts;
        return out;
    };
    for (const int32_t perPacket : {0, 1, 2, 5, 40}) {
        for (const int32_t perChannel : {0, 3, 100}) {
            for (const int32_t maxLog : {0, 2}) {
                // INT32_MAX lets the walk keep every finding with its text, giving the reference
                // result.
                const PcmRaised full = raise(INT32_MAX, perPacket, perChannel, maxLog);
                EXPECT_EQ(raise(perPacket, perPacket, perChannel, maxLog), full)
                    << perPacket << " " << perChannel << " " << maxLog;
                // With both limits positive, at least one simulated-data text must be written, so
                // the comparison covers a written 117 and not only counts.
                if (perPacket > 0 && perChannel > 0) {
                    EXPECT_NE(full.text.find("Error 117"), std::string::npos);
                }
            }
        }
    }
}

}  // namespace
