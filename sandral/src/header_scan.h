#pragma once
// Packet headers in a window of the recording held in memory: the view the
// scans share, the nearest header from an offset, and the forward chain
// that follows the packets' byte phase.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "ch10/packet_header.h"
#include "header_test.h"

namespace sandral {

inline int PhaseOf(int64_t offset) { return static_cast<int>(offset & 3); }

// A header that passed the header test, and where it lies.
struct FoundHeader {
    int64_t offset;
    ch10::PacketHeader header;
};

// `held` bytes of the recording from offset `start` on.
struct ScanWindow {
    const uint8_t* bytes;
    int64_t start;
    int held;

    const uint8_t* At(int64_t offset) const { return bytes + (offset - start); }
    std::size_t HeldFrom(int64_t offset) const { return static_cast<std::size_t>(held - (offset - start)); }
    bool HeaderAt(int64_t offset) const;
    // The header at `offset` when it passes the test.
    std::optional<ch10::PacketHeader> Header(int64_t offset) const {
        return TestedPacketHeader(At(offset), HeldFrom(offset));
    }
    // The first header in [from, last], if any.
    std::optional<FoundHeader> NearestHeader(int64_t from, int64_t last) const;
};

// Headers forward from an offset, window after window: every position at
// the packets' phase in 4-byte steps, and where the last packet followed
// ends without a header, the nearest header from there on, at any phase,
// takes over. A recording at one phase is scanned at every position of it.
class PacketChain {
public:
    explicit PacketChain(int64_t from) : next_(from), expected_(from) {}
    // The next header among the window's positions below `limit`; none when
    // there is none, the chain then going on from `limit` in the next window.
    std::optional<FoundHeader> Next(const ScanWindow& w, int64_t limit);

private:
    int64_t next_;      // the next position to test at the phase
    int64_t expected_;  // where the last packet followed ends
};

}  // namespace sandral
