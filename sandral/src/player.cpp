/*
 * Exports the player's open, play and close calls. Open stores the status block, opens the input
 * if no handle is held, resets play state and sets the browse offset a lead-in before the start
 * offset. Play moves status state 4 to 5 and starts the read-ahead thread once. Close releases the
 * handle. Each call that resets, seeks or closes first calls JoinReadAhead, and each export runs
 * inside CallGuarded with a result of 0.
 */
#include "player.h"

#include <sys/resource.h>
#include <unistd.h>

#include "platform/c_boundary.h"
#include "sandral.h"
#include "sandral_state.h"
#include "stepping.h"
#include "time_reference.h"

namespace sandral {

namespace {

constexpr const char* kOpenFailure = "Unable to open input file";
// 10485760 is 10 * 1024 * 1024 bytes read before the start offset.
constexpr int64_t kLeadIn = 10485760;  // time references are known before printing starts

PlayerState& Player() { return State().player; }

void ReadAhead() {
    // Lowest priority; a refusal leaves the thread as it is.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    // A slot the thread failed to read stays empty for the next request.
    platform::CallGuarded(0, [] {
        read_next_slot();
        return 0;
    });
}

}  // namespace

void reset_play_state() {
    JoinReadAhead();
    PlayerStatus& st = *Player().status;
    // State 4 is the state Play waits for.
    st.state = 4;
    st.buffersRead = 0;
    st.reading = 1;
    st.endOfData = 0;
    reset_stepping();
    SteppingState& s = State().stepping;
    s.buffersTaken = 0;
    s.readSize = kSlotSize;
    ResetTimeReferences();
}

void close_input() {
    JoinReadAhead();
    PlayerState& p = Player();
    // Handle 0 means no input is open.
    if (p.handle != 0) {
        State().input->Close(p.handle);
        p.handle = 0;
    }
    p.open = false;
}

int seek_input(int64_t offset) {
    JoinReadAhead();
    const int handle = Player().handle;
    if (handle == 0) return -1;
    const auto u = static_cast<uint64_t>(offset);
    // The offset goes as a low 32-bit half and a high signed half: 0x100000010 gives 0x10 and 1.
    const int64_t r = State().input->Goto(handle, static_cast<uint32_t>(u), static_cast<int32_t>(u >> 32), 0);
    return r == -1 ? -1 : 0;
}

}  // namespace sandral

using namespace sandral;

// The player's exports answer 0 whatever happens inside them; an open
// that failed part way is reported as the open failure it amounts to.
SANDRAL_API int ZADODOD_Open(const char* path, int deviceFlag, PlayerStatus* status) {
    return platform::CallGuarded(
        0,
        [&] {
            JoinReadAhead();
            PlayerState& p = Player();
            // A second Open while open changes nothing, including the status pointer.
            if (p.open) return 0;
            p.deviceFlag = deviceFlag;
            // A null status makes the player use its own block.
            p.status = status ? status : &p.own;
            if (p.handle == 0) {
                const int h = path ? State().input->Open(path, 0) : -1;
                // A failed open sets the error but goes on to reset and mark the player ready, so
                // Play still works with no input.
                if (h < 0) {
                    p.status->errorText = kOpenFailure;
                    p.status->error = 1;
                } else {
                    p.handle = h;
                }
            }
            reset_play_state();
            p.ready = true;
            p.status->state = 4;
            p.status->reading = 1;
            p.status->endOfData = 0;
            BrowseState& b = State().browse;
            b.currentOffset = b.startOffset;
            if (b.startOffset != 0) {
                // For example, start 16777216 gives 6291456; any start up to 10485760 gives 0.
                b.currentOffset = b.startOffset <= kLeadIn ? 0 : b.startOffset - kLeadIn;
                if (p.handle != 0) seek_input(b.currentOffset);
            }
            p.open = true;
            return 0;
        },
        [status] {
            // When the guarded body fails, the caller's status, if given, gets the open failure.
            if (!status) return;
            status->errorText = kOpenFailure;
            status->error = 1;
        });
}

SANDRAL_API int ZADODOD_Play(void) {
    return platform::CallGuarded(0, [] {
        PlayerState& p = Player();
        // Play acts only after Open and in state 4, so a second Play in state 5 does nothing.
        if (!p.ready || p.status->state != 4) return 0;
        p.status->state = 5;
        // The thread is created only while readAheadStarted is false, and each start is counted.
        if (!p.readAheadStarted) {
            p.readAheadStarted = true;
            ++p.readAheadStarts;
            p.readAhead = std::make_unique<platform::Thread>();
            p.readAhead->Start(ReadAhead, false);
        }
        return 0;
    });
}

SANDRAL_API int ZADODOD_Close(void) {
    return platform::CallGuarded(0, [] {
        close_input();
        return 0;
    });
}
