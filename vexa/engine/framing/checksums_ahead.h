#pragma once
// Data checksums summed by the reader thread right after its read, while the
// bytes are still in its cache and the processor is busy with the other
// buffer; the processor takes a packet's sum from here instead of reading
// the packet once more.
//
// Threads: each buffer's sums are written by the reader before it hands the
// buffer over and read by the processor only while it holds that buffer, so
// the run's buffer events order every access.
#include <array>
#include <cstdint>
#include <vector>

#include "ch10/checksums.h"

namespace vexa {

class ChecksumsAhead {
public:
    // Reader: the sums of the packets that lie whole in buffer `index`. The
    // walk goes on from where the previous buffer's ended; where a header
    // is not one the sync search would accept, it looks for the next one.
    void Compute(int index, const uint8_t* buffer, uint32_t count);
    // Reader: a new input, whose first buffer starts a fresh walk.
    void Restart() { nextAt_ = 0; }

    // Processor: buffer `index` with `count` bytes is held until LetGo.
    void Hold(int index, const uint8_t* buffer, uint32_t count);
    void LetGo() { held_ = nullptr; }
    // The sum of the packet of `packetLength` bytes that starts at `start`,
    // when the reader computed it over the same bytes; null otherwise.
    // Packets are asked for in the order they lie in the buffer.
    const ch10::ChecksumValues* Find(const uint8_t* start, uint32_t packetLength);

private:
    struct Entry {
        uint32_t offset = 0;
        uint32_t packetLength = 0;
        ch10::ChecksumValues values;
    };
    std::array<std::vector<Entry>, 2> entries_;

    // Reader only: where the next buffer's first packet starts, as far as
    // the walk knows; a wrong guess costs only a search, as each start is
    // checked like the sync search checks it.
    uint32_t nextAt_ = 0;

    // Processor only.
    const uint8_t* held_ = nullptr;
    uint32_t heldBytes_ = 0;
    const Entry* cursor_ = nullptr;
    const Entry* end_ = nullptr;
};

}  // namespace vexa
