#pragma once
// Walking a recording packet by packet from a base offset, in 2 MiB
// windows, in 4-byte steps: the small steps of the browse calls and the
// search for a group's last time packet.
#include <cstdint>
#include <functional>
#include <string>

#include "ch10/packet_header.h"
#include "ch10/packet_view.h"

namespace sandral {

constexpr int kWalkWindow = 2 * 1024 * 1024;

// Decides whether a found packet counts towards the walk.
using WalkCounts = std::function<bool(const ch10::PacketHeader&)>;

// Forward from `base` (4: the start, whose first counted packet is the
// start page's own and is passed over), packet by packet, the nearest
// header at any phase taking over where a packet ends without one: the
// offset of the `packets`-th counted packet; `endOffset` when the
// recording ends first or a window holds no packet; -1 when the recording
// cannot be opened.
int64_t WalkForward(const std::string& path, int64_t base, int packets, const WalkCounts& counts,
                    int64_t endOffset);

// Backward from 24 bytes below `base`, in 4-byte steps at the phase of the
// packets found so far (at first the base's), another phase where a window
// holds none: the offset of the `packets`-th counted packet; 0 at the start
// or when a window holds no packet; -1 when the recording cannot be opened.
int64_t WalkBackward(const std::string& path, int64_t base, int packets, const WalkCounts& counts);

// Told of every time packet a backward walk passes: its offset, header and
// the bytes of it held.
using TimePacketSeen = std::function<void(int64_t, const ch10::PacketHeader&, const ch10::PacketView&)>;

// How a backward walk ended.
enum class WalkEnd { Hit, Floor, NoPacket, Failed };

// A backward walk that passes and counts no header below `floor` (its
// windows are those of the whole walk) and tells `seen` of the time
// packets it passes.
struct BackwardBounds {
    int64_t floor = 0;
    TimePacketSeen seen;
    WalkEnd end = WalkEnd::Failed;  // set by the walk
};
int64_t WalkBackward(const std::string& path, int64_t base, int packets, const WalkCounts& counts,
                     BackwardBounds& bounds);

// The browse calls' walk over `channel` (-1: all).
int64_t channel_walk(int64_t base, int packets, int channel, bool backward);

}  // namespace sandral
