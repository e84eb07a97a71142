// The backward search for a group's time reference. A search that finds
// nothing is remembered, so that a recording without time packets of a
// group is walked once, not once per packet timed.
#include <algorithm>

#include "ch10/data_type.h"
#include "channel_walk.h"
#include "sandral_state.h"
#include "time_convert.h"
#include "time_reference.h"

namespace sandral {

namespace {

uint16_t WalkGroupOf(const ch10::PacketHeader& h) { return h.channelId == 0 ? 0 : GroupOf(h.channelId); }

// The memory of `path`; another recording or other group bits start it afresh.
ReferenceMemory& MemoryOf(const std::string& path) {
    TimeState& t = State().time;
    ReferenceMemory& m = t.searched;
    if (m.path != path || m.groupMask != t.groupMask || m.groupShift != t.groupShift) {
        m = ReferenceMemory{};
        m.path = path;
        m.groupMask = t.groupMask;
        m.groupShift = t.groupShift;
    }
    return m;
}

// A time packet passed lower than those before it.
void Lower(LowestTimePacket& l, int64_t offset, const ch10::PacketHeader& h, const ch10::PacketView& view) {
    l.offset = std::min(l.offset, offset);
    const auto d = ReadTimeData(view, h);
    if (!d || offset > l.refOffset) return;
    l.refOffset = offset;
    l.csdw = d->csdw;
    l.timeWords = {d->time.w0, d->time.w1, d->time.w2};
    l.rtc = packet_rtc_to_usec(h);
}

// What passing every remembered time packet below `below` sets: each group's
// lowest reference and the player's digits of the lowest of all.
void PassRemembered(const ReferenceMemory& m, int64_t below) {
    TimeState& t = State().time;
    for (std::size_t g = 0; g < m.groups.size(); ++g) {
        const LowestTimePacket& l = m.groups[g];
        if (l.refOffset >= below) continue;
        t.timeRefCsdw[g] = l.csdw;
        t.timeRefIrig[g] = irig_time_to_usec(l.csdw, BcdTime{l.timeWords[0], l.timeWords[1], l.timeWords[2]});
        t.timeRefValid[g] = 1;
        t.timeRefRtc[g] = l.rtc;
    }
    const LowestTimePacket& a = m.any;
    if (a.refOffset < below)
        split_bcd_time(BcdTime{a.timeWords[0], a.timeWords[1], a.timeWords[2]}, (a.csdw & 0x200) != 0,
                       State().player.status);
}

// A walk from `from` down to the memory's floor found nothing: the packets
// below it are passed as remembered, and the memory reaches up to `from`.
void Remember(ReferenceMemory& m, const ReferenceMemory& passed, WalkEnd end, int64_t from) {
    if (end == WalkEnd::Floor) {
        PassRemembered(m, m.scannedTo);
        for (std::size_t g = 0; g < m.groups.size(); ++g)
            if (m.groups[g].offset == INT64_MAX) m.groups[g] = passed.groups[g];
        if (m.any.offset == INT64_MAX) m.any = passed.any;
    } else {
        // The walk stops above the floor: what lies below is never reached
        // from here on up, and a search that starts lower walks on its own.
        m.groups = passed.groups;
        m.any = passed.any;
        m.knownFrom = from;
    }
    m.scannedTo = from;
}

}  // namespace

void FindReferenceBackward(uint16_t group, bool anyGroup) {
    TimeState& t = State().time;
    const BrowseState& b = State().browse;
    // Time packets passed move currentGroup; the packet being timed keeps its own.
    const uint16_t keep = t.currentGroup;
    const WalkCounts isReference = [group, anyGroup](const ch10::PacketHeader& h) {
        return h.dataType == ch10::Code(ch10::DataType::TimeF1) && (anyGroup || WalkGroupOf(h) == group);
    };
    const std::string& path = b.seekPath.empty() ? b.recordingPath : b.seekPath;
    ReferenceMemory& m = MemoryOf(path);
    const int64_t from = b.currentOffset;
    const int64_t lowest = anyGroup ? m.any.offset : m.groups[group].offset;
    BackwardBounds bounds;
    if (from < m.knownFrom || lowest < std::min(from, m.scannedTo)) {
        // Unknown ground, or a counted packet lies below: the walk finds the nearest.
        WalkBackward(path, from, 1, isReference);
    } else if (from <= m.scannedTo) {
        PassRemembered(m, from);
    } else {
        ReferenceMemory passed;
        bounds.floor = m.scannedTo;
        bounds.seen = [&passed](int64_t offset, const ch10::PacketHeader& h, const ch10::PacketView& view) {
            Lower(passed.groups[WalkGroupOf(h)], offset, h, view);
            Lower(passed.any, offset, h, view);
        };
        WalkBackward(path, from, 1, isReference, bounds);
        if (bounds.end == WalkEnd::Floor || bounds.end == WalkEnd::NoPacket) Remember(m, passed, bounds.end, from);
    }
    t.currentGroup = keep;
}

}  // namespace sandral
