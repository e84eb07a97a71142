/*
 * Drives the recording index rules directly on a RecordingIndexState, without a run. Each state is
 * Reset before use and carries the root chain across calls. That chain holds the previous root's
 * offset, the kept root offsets capped at 1000, and the root and node counts. ApplyIndexPacket
 * reports per-packet findings such as 155 and 156 for bad back pointers and 162 to 165 for bad
 * entry sizes. IndexFindingsAtEnd reports 157, 160 and 166 from what the chain saw. The helpers
 * reduce findings to their numbers in order, so each case compares plain lists.
 */
#include <gtest/gtest.h>

#include "tests/engine/check_rig.h"
#include "engine/stream/index_rules.h"

namespace {

using checkfix::BuildIndexPacket;
using checkfix::HeldPacket;
using checkfix::IndexSpec;
using checkfix::Root;

std::vector<unsigned> Numbers(const std::vector<vexa::IndexFinding>& f) {
    std::vector<unsigned> n;
    for (const auto& x : f) n.push_back(vexa::NumberOf(x.finding));
    return n;
}

std::vector<unsigned> AtEnd(const vexa::RecordingIndexState& s, bool indexEnabled) {
    std::vector<unsigned> n;
    for (vexa::Finding f : vexa::IndexFindingsAtEnd(s, indexEnabled)) n.push_back(vexa::NumberOf(f));
    return n;
}

// Wraps the bytes so that only held of them are readable, where SIZE_MAX means all, and applies
// the packet as if it started at offset.
std::vector<unsigned> Apply(vexa::RecordingIndexState& s, const ch10fix::Bytes& b, uint64_t offset,
                            std::size_t held = SIZE_MAX) {
    HeldPacket p(b, held);
    return Numbers(vexa::ApplyIndexPacket(s, p.view(), p.header(), offset));
}

// Walk through: the root at 1000 points to itself; 2000 points back to 1000 and 3000 to 2000, each
// its previous root; 4000 points to 1000, an older kept root. After that only 1000 and 4000 are
// kept. So 2000 at 5000 is neither kept nor previous, and gives 156.
TEST(RecordingIndex, RootChain) {
    vexa::RecordingIndexState s;
    s.Reset();
    using V = std::vector<unsigned>;
    EXPECT_EQ(Apply(s, BuildIndexPacket(Root(1000)), 1000), V{});            // points to itself
    EXPECT_EQ(Apply(s, BuildIndexPacket(Root(1000)), 2000), V{});            // to the previous
    EXPECT_EQ(Apply(s, BuildIndexPacket(Root(2000)), 3000), V{});
    EXPECT_EQ(Apply(s, BuildIndexPacket(Root(1000)), 4000), V{});            // back-walk to an older root
    EXPECT_EQ(s.rootIndexOffsetCount, 2);                                     // 1000, then 4000 appended
    EXPECT_EQ(Apply(s, BuildIndexPacket(Root(2000)), 5000), V{156});         // 2000 was forgotten
    EXPECT_EQ(Apply(s, BuildIndexPacket(Root(7)), 6000), V{156});
    // Every root is counted, including those with findings, and the previous offset moves to the
    // last one.
    EXPECT_EQ(s.rootIndexCount, 6);
    EXPECT_EQ(*s.prevRootIndexOffset, 6000u);

    vexa::RecordingIndexState t;
    t.Reset();
    // A first root at 44 that points to 0 does not point to itself.
    EXPECT_EQ(Apply(t, BuildIndexPacket(Root(0)), 44), V{155});
    // Offset 0 is a real offset, not "no previous root".
    vexa::RecordingIndexState u;
    u.Reset();
    EXPECT_EQ(Apply(u, BuildIndexPacket(Root(0)), 0), V{});
    EXPECT_EQ(Apply(u, BuildIndexPacket(Root(0)), 512), V{});
}

// As the case comments show, the total entry size is the data length less 4, divided by the count.
// Count 0 gives 162, an uneven split gives 163, and then bit 29 demands 24-byte entries (164) or
// its absence demands 16 (165). For example, length 36 with count 3 leaves 32, which is not
// divisible by 3, so 163. Bit 30 alone does not allow 24-byte entries.
TEST(RecordingIndex, EntrySizes) {
    using V = std::vector<unsigned>;
    struct Case {
        const char* name;
        IndexSpec spec;
        std::optional<uint32_t> dataLength;
        V findings;
    } cases[] = {
        {"16-byte entries", {.entryCount = 3}, {}, V{}},
        {"24-byte entries with bit 29", {.entryCount = 2, .ipdh = true, .entryBytes = 24}, {}, V{}},
        {"file size with bit 30", {.entryCount = 2, .fileSize = true}, {}, V{}},
        {"count 0", {.entryCount = 0}, {}, V{162}},
        {"not divisible", {.entryCount = 3}, 36u, V{163}},
        {"24 without bit 29", {.entryCount = 2, .entryBytes = 24}, {}, V{165}},
        {"16 with bit 29", {.entryCount = 2, .ipdh = true}, {}, V{164}},
        {"file size without bit 30", {.entryCount = 1, .entryBytes = 24}, {}, V{165}},
        {"data length 4", {.entryCount = 4}, 4u, V{165}},   // size 0: 0 per entry
        {"data length 2", {.entryCount = 1}, 2u, V{165}},   // size -2, never wrapped
        {"data length 3, count 2", {.entryCount = 2}, 3u, V{163}},
        {"data length 4, bit 30", {.entryCount = 2, .fileSize = true, .ipdh = true}, 4u, V{164}},
    };
    for (const auto& c : cases) {
        vexa::RecordingIndexState s;
        s.Reset();
        auto spec = c.spec;
        auto b = BuildIndexPacket(spec);
        // Overwrites the data length word, at byte 8 of the header.
        if (c.dataLength) ch10fix::Put32(b, 8, *c.dataLength);
        // The first root points to itself: its offset is the pointer read.
        uint64_t offset = spec.backPointer;
        const uint32_t dl = ch10fix::Get32(b, 8);
        if (dl >= 8 && 24 + dl <= b.size())
            offset = ch10fix::Get32(b, 24 + dl - 8) | uint64_t{ch10fix::Get32(b, 24 + dl - 4)} << 32;
        EXPECT_EQ(Apply(s, b, offset), c.findings) << c.name;
    }
}

// For each length, the 8-byte pointer would not lie wholly inside the data or the held bytes, so
// no 155 comes from it. The root is still counted and becomes the previous root at 5.
TEST(RecordingIndex, BackPointerOutsideTheDataIsNotRead) {
    struct Case {
        const char* name;
        uint32_t dataLength;
        std::size_t held;
    } cases[] = {
        {"data length 7", 7, SIZE_MAX},
        {"data length 0", 0, SIZE_MAX},
        {"beyond the packet", 0xFFFFFFF0u, SIZE_MAX},
        {"beyond bytes held", 44, 40},
    };
    for (const auto& c : cases) {
        vexa::RecordingIndexState s;
        s.Reset();
        auto b = BuildIndexPacket(Root(99, 2));  // would give 155 at offset 5
        ch10fix::Put32(b, 8, c.dataLength);
        auto found = Apply(s, b, 5, c.held);
        EXPECT_TRUE(std::find(found.begin(), found.end(), 155u) == found.end()) << c.name;
        EXPECT_EQ(s.rootIndexCount, 1) << c.name;
        EXPECT_EQ(*s.prevRootIndexOffset, 5u) << c.name;
    }
    // Data length 8 exactly: the pointer is the whole data after the word... read.
    vexa::RecordingIndexState s;
    s.Reset();
    auto b = BuildIndexPacket(Root(99, 2));
    // The 8 bytes read are not 5, so 155 is the first finding; more may follow.
    ch10fix::Put32(b, 8, 8);  // pointer at 24..31: CSDW and the first entry bytes
    auto found = Apply(s, b, 5);
    EXPECT_EQ(found.front(), 155u);
}

// A node leaves a root pending. At the end, a pending root gives 157. With index enabled, a
// missing node or root gives 160; with index disabled, any index packet gives 166.
TEST(RecordingIndex, NodesCapAndEnd) {
    vexa::RecordingIndexState s;
    s.Reset();
    IndexSpec node{.node = true};
    EXPECT_TRUE(Apply(s, BuildIndexPacket(node), 10).empty());
    EXPECT_TRUE(s.rootIndexPending);
    EXPECT_EQ(s.nodeIndexCount, 1);
    EXPECT_EQ(AtEnd(s, true), (std::vector<unsigned>{157, 160}));
    EXPECT_EQ(AtEnd(s, false), (std::vector<unsigned>{157, 166}));
    Apply(s, BuildIndexPacket(Root(20)), 20);
    EXPECT_FALSE(s.rootIndexPending);
    EXPECT_TRUE(AtEnd(s, true).empty());
    EXPECT_EQ(AtEnd(s, false), (std::vector<unsigned>{166}));

    vexa::RecordingIndexState none;
    none.Reset();
    EXPECT_EQ(AtEnd(none, true), (std::vector<unsigned>{160}));
    EXPECT_TRUE(AtEnd(none, false).empty());
    // Of the three argument pairs shown, only true then false gives a finding.
    EXPECT_TRUE(vexa::IndexSetupFinding(true, false));
    EXPECT_FALSE(vexa::IndexSetupFinding(true, true));
    EXPECT_FALSE(vexa::IndexSetupFinding(false, false));

    // Past 1000 roots nothing is appended, but the previous root still moves.
    vexa::RecordingIndexState cap;
    cap.Reset();
    uint64_t prev = 0;
    // Root i sits at 100*(i+1); the first points to itself and each later one to its predecessor.
    // The 1000th root, at 100000, fills the last kept slot.
    for (uint64_t i = 0; i < 1003; ++i) {
        const uint64_t offset = 100 * (i + 1);
        Apply(cap, BuildIndexPacket(Root(i == 0 ? offset : prev)), offset);
        prev = offset;
    }
    EXPECT_EQ(cap.rootIndexOffsetCount, 1000);
    EXPECT_EQ(*cap.prevRootIndexOffset, prev);
    EXPECT_EQ(cap.rootIndexOffsets[999], 100000u);
    // The newest roots were not kept: a pointer to an unkept root that is
    // not the previous one gives 156.
    EXPECT_EQ(Apply(cap, BuildIndexPacket(Root(100100)), 200000), std::vector<unsigned>{156});

    cap.Reset();
    EXPECT_FALSE(cap.prevRootIndexOffset.has_value());
    EXPECT_EQ(cap.rootIndexOffsetCount, 0);
}

}  // namespace
