#pragma once
// One file's worker threads and the events of their buffer hand-over,
// shared by the run control and the worker loops.
#include <atomic>
#include <cstdint>

#include "platform/event.h"
#include "platform/latch.h"
#include "platform/thread.h"

namespace vexa {

// Made anew for every file; the user-interface thread joins and drops it.
struct FileRun {
    explicit FileRun(uint64_t gen) : generation(gen) {}
    const uint64_t generation;
    // Read events start unsignalled, free events signalled.
    platform::AutoResetEvent readEvents[2] = {platform::AutoResetEvent(false), platform::AutoResetEvent(false)};
    platform::AutoResetEvent procEvents[2] = {platform::AutoResetEvent(true), platform::AutoResetEvent(true)};
    platform::Thread processor;
    platform::Thread reader;
    // Opened by the last worker to leave once it has finished the file:
    // summary written, files closed, the next file posted or the run's end.
    platform::Latch finished;

    void CancelEvents() {
        for (auto& e : readEvents) e.Cancel();
        for (auto& e : procEvents) e.Cancel();
    }
    // True for the second of the two workers to leave: it finishes the file.
    bool LastToLeave() { return working_.fetch_sub(1) == 1; }

private:
    std::atomic<int> working_{2};
};

}  // namespace vexa
