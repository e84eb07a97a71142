#include "channel_walk.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "ch10/data_type.h"
#include "ch10/packet_view.h"
#include "header_scan.h"
#include "sandral_state.h"
#include "time_convert.h"
#include "time_reference.h"
#include "window_reader.h"

namespace sandral {

namespace {

// A time packet's word and time data lie within this many bytes past its
// header, secondary header included.
constexpr int kTimeTail = 32;

uint8_t* WalkBuffer() {
    BrowseState& b = State().browse;
    if (!b.walkBuffer) b.walkBuffer = std::make_unique<uint8_t[]>(kWalkWindow + kTimeTail);
    return b.walkBuffer.get();
}

// Time packets refresh their group's reference and the player's digits.
void PassTimePacket(const uint8_t* p, std::size_t held, const ch10::PacketHeader& h,
                    const std::function<void(const ch10::PacketView&)>& seen = {}) {
    if (h.dataType != ch10::Code(ch10::DataType::TimeF1)) return;
    const ch10::PacketView view(p, std::min<std::size_t>(held, h.packetLength));
    if (seen) seen(view);
    update_time_reference(view, h, TimeScan::Walk);
    if (const auto d = ReadTimeData(view, h)) split_bcd_time(d->time, (d->csdw & 0x200) != 0, State().player.status);
}

struct ScanHandle {
    int handle;
    explicit ScanHandle(const std::string& path) : handle(OpenForScan(path.c_str())) {}
    ~ScanHandle() { CloseScan(handle); }
    ScanHandle(const ScanHandle&) = delete;
    ScanHandle& operator=(const ScanHandle&) = delete;
};

// One window of a walk; the backward walk searches headers that end at or
// before `end` (it holds a time packet's tail past it).
struct WalkWindow : ScanWindow {
    int64_t end;
};

// Packets counted so far by a backward walk, and the one that completed it.
struct BackwardCount {
    const WalkCounts& counts;
    int packets;
    const BackwardBounds& bounds;
    int counted = 0;
    int64_t hit = -1;
};

// Headers at `phase` from the window's top down to the floor, each passed
// and counted: the offset of the lowest one found (-1: none). Stops at the
// packet that completes the count.
int64_t ScanPhaseDown(const WalkWindow& w, int phase, BackwardCount& walk) {
    int64_t lowest = -1;
    int64_t c = w.end - 24;
    c -= PhaseOf(c - phase);
    for (; c >= std::max(w.start, walk.bounds.floor); c -= 4) {
        const auto tested = w.Header(c);
        if (!tested) continue;
        lowest = c;
        const ch10::PacketHeader& h = *tested;
        PassTimePacket(w.At(c), w.HeldFrom(c), h, [&walk, c, &h](const ch10::PacketView& view) {
            if (walk.bounds.seen) walk.bounds.seen(c, h, view);
        });
        if (walk.counts(h) && ++walk.counted >= walk.packets) {
            walk.hit = c;
            break;
        }
    }
    return lowest;
}

// Whether the window holds a header at `phase` below `floor`: the whole
// walk would go on there at that phase.
bool HeaderAtPhaseBelow(const WalkWindow& w, int phase, int64_t floor) {
    for (int64_t c = w.start + PhaseOf(phase - w.start); c < floor && c <= w.end - 24; c += 4)
        if (w.HeaderAt(c)) return true;
    return false;
}

// The phase of the nearest header below the window's top that is not at
// `tried`, or -1 when there is none.
int NearestOtherPhase(const WalkWindow& w, int tried) {
    for (int64_t c = w.end - 24; c >= w.start; --c)
        if (PhaseOf(c) != tried && w.HeaderAt(c)) return PhaseOf(c);
    return -1;
}

// The backward walk's window [start, end), a time packet's tail held past
// it; none when it cannot be read whole.
std::optional<WalkWindow> ReadBackWindow(int handle, uint8_t* buf, int64_t start, int64_t end) {
    if (GotoOffset(handle, start) < 0) return std::nullopt;
    const int span = static_cast<int>(end - start);
    const int held = ReadWindow(handle, buf, span + kTimeTail);
    if (held < span) return std::nullopt;
    return WalkWindow{{buf, start, held}, end};
}

}  // namespace

int64_t WalkForward(const std::string& path, int64_t base, int packets, const WalkCounts& counts,
                    int64_t endOffset) {
    ScanHandle in(path);
    if (in.handle < 0) return -1;
    uint8_t* buf = WalkBuffer();
    const bool fromStart = base == 4;
    bool passStartPacket = fromStart;
    int64_t pos = fromStart ? 0 : base + 4;
    int counted = 0;
    for (;;) {
        if (GotoOffset(in.handle, pos) < 0) return endOffset;
        const int held = ReadWindow(in.handle, buf, kWalkWindow);
        if (held < static_cast<int>(ch10::kPacketHeaderSize)) return endOffset;
        const WalkWindow w{{buf, pos, held}, pos + held};
        bool found = false;
        int64_t next = pos;  // where the search goes on
        // Where a packet ends without a header the nearest one takes over,
        // at whatever phase, as the stepping resynchronises.
        while (const auto nearest = w.NearestHeader(next, pos + held - 24)) {
            found = true;
            const int64_t at = nearest->offset;
            const ch10::PacketHeader& h = nearest->header;
            PassTimePacket(w.At(at), w.HeldFrom(at), h);
            if (counts(h)) {
                if (passStartPacket) passStartPacket = false;
                else if (++counted >= packets) return at;
            }
            next = at + h.packetLength;  // past the window too: the next window starts at its end
        }
        if (!found) return endOffset;
        // Every offset up to the last whole header held has been tried.
        pos = std::max<int64_t>(next, pos + held - 23);
    }
}

int64_t WalkBackward(const std::string& path, int64_t base, int packets, const WalkCounts& counts) {
    BackwardBounds whole;
    return WalkBackward(path, base, packets, counts, whole);
}

int64_t WalkBackward(const std::string& path, int64_t base, int packets, const WalkCounts& counts,
                     BackwardBounds& bounds) {
    bounds.end = WalkEnd::Failed;
    ScanHandle in(path);
    if (in.handle < 0) return -1;
    uint8_t* buf = WalkBuffer();
    BackwardCount walk{counts, packets, bounds};
    // Packets keep the phase of the base (a packet's offset) until a
    // resynchronisation moves them; a base that is the size of a recording
    // ending in a cut packet has none, and the nearest header decides.
    int phase = PhaseOf(base);
    int64_t end = base;  // headers end at or before it
    while (end - 24 >= bounds.floor) {
        const int64_t start = std::max<int64_t>(0, end - kWalkWindow);
        // The bytes below the floor are read only when the phase is decided there.
        auto w = ReadBackWindow(in.handle, buf, std::max(start, bounds.floor), end);
        if (!w) return 0;
        int64_t lowest = ScanPhaseDown(*w, phase, walk);
        if (lowest < 0 && w->start > start && !(w = ReadBackWindow(in.handle, buf, start, end))) return 0;
        if (lowest < 0 && !HeaderAtPhaseBelow(*w, phase, bounds.floor)) {
            phase = NearestOtherPhase(*w, phase);
            if (phase < 0) {
                bounds.end = WalkEnd::NoPacket;
                return 0;
            }
            lowest = ScanPhaseDown(*w, phase, walk);
        }
        if (walk.hit >= 0) {
            bounds.end = WalkEnd::Hit;
            return walk.hit;
        }
        // The rest of the walk lies below the floor.
        if (lowest < 0) break;
        // Below the lowest packet another phase may take over: the next
        // window ends there and tries this phase first.
        end = lowest;
    }
    bounds.end = WalkEnd::Floor;
    return 0;
}

int64_t channel_walk(int64_t base, int packets, int channel, bool backward) {
    const BrowseState& b = State().browse;
    const WalkCounts counts = [channel](const ch10::PacketHeader& h) {
        return channel < 0 || channel == static_cast<int>(h.channelId);
    };
    if (backward) return WalkBackward(b.recordingPath, base, packets, counts);
    return WalkForward(b.recordingPath, base, packets, counts, b.fileSize);
}

}  // namespace sandral
