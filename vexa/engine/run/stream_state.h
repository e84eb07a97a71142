#pragma once
// The run's buffers: two read buffers that the reader fills alternately and
// the work area where the processor joins the carried-over tail of one
// buffer to the next; and whether the packets are listed.
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/framing/buffer_sizes.h"

namespace vexa {

// The work area and both read buffers in one page-aligned block, offered to
// the kernel for huge pages, so a run's reads and checks take few TLB misses.
class RunBuffers {
public:
    RunBuffers();
    ~RunBuffers();
    RunBuffers(const RunBuffers&) = delete;
    RunBuffers& operator=(const RunBuffers&) = delete;
    uint8_t* WorkArea() const { return block_; }
    uint8_t* ReadBuffer(int i) const { return block_ + kWorkAreaSize + static_cast<std::size_t>(i) * kReadBufferSize; }
    // Every byte zero again. The pages go back to the kernel, which hands
    // out zeroed ones on the next touch: a short run pays only for the pages
    // it used, not for writing all 4 MiB.
    void Clear();

private:
    uint8_t* block_ = nullptr;
};

class CStreamState {
public:
    // A fresh mapping is zero: nothing to clear before the first run.
    CStreamState()
        : workArea(buffers_.WorkArea()), readBuffers{buffers_.ReadBuffer(0), buffers_.ReadBuffer(1)} {}

private:
    RunBuffers buffers_;

public:
    uint8_t* const workArea;
    std::atomic<bool> listingOn{false};
    uint8_t* const readBuffers[2];

    // Only while no thread of the run touches the buffers.
    int ResetStreamState() {
        listingOn = false;
        buffers_.Clear();
        return 0;
    }
};

}  // namespace vexa
