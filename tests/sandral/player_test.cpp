// The player: its open and positioning, the status record, the one
// read-ahead thread and its joins.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "support/ch10_fixture.h"
#include "tests/sandral/recording_builder.h"
#include "tests/sandral/sandral_test_support.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace sandral {
namespace {

using sandraltest::Recording;
using SandralPlayer = sandraltest::SandralFixture;

// The library's input, noting every seek.
class SeekNotingInput final : public RecordingInput {
public:
    int Open(const char* path, int type) override { return LibraryInput().Open(path, type); }
    int Read(int handle, void* buffer, int count) override { return LibraryInput().Read(handle, buffer, count); }
    // Records each seek as the 64-bit offset it asks for, then passes the call to the library
    // input unchanged.
    int64_t Goto(int handle, uint32_t low, int32_t high, int origin) override {
        // `high` is widened through uint32_t before the shift so a negative value is not
        // sign-extended; e.g. high 0, low 4 is noted as 4, and high 1, low 0 as 0x100000000.
        seeks.push_back(static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | low));
        return LibraryInput().Goto(handle, low, high, origin);
    }
    int Close(int handle) override { return LibraryInput().Close(handle); }
    std::vector<int64_t> seeks;
};

// A start offset makes the open seek 10 MiB (10485760) before it, and no seek is made for 0; e.g.
// start 12 MiB seeks to 12 MiB - 10 MiB = 2 MiB, and start 10485764 seeks to 4.
TEST_F(SandralPlayer, StartOffsetsReadFromTenMiBBefore) {
    ch10fix::TempDir dir;
    const std::string path = dir.File("sparse.ch10");
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // A 13 MiB file of zeros, so every case's read-from position lies inside it without writing
    // any data.
    ASSERT_EQ(::ftruncate(fd, 13 << 20), 0);
    ::close(fd);
    const struct {
        int64_t start;
        std::vector<int64_t> seeks;
        int64_t readFrom;
    } cases[] = {
        {0, {}, 0},
        {10485760, {0}, 0},
        {10485764, {4}, 4},
        {12 << 20, {2 << 20}, 2 << 20},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh state, so a handle or offset left by the previous open
        // cannot change its seeks.
        ResetStateForTests();
        SeekNotingInput input;
        // The reset at the end of the loop body runs before `input`, which the state points at,
        // goes out of scope.
        State().input = &input;
        State().browse.startOffset = c.start;
        PlayerStatus status{};
        EXPECT_EQ(ZADODOD_Open(path.c_str(), 0, &status), 0);
        EXPECT_EQ(input.seeks, c.seeks) << c.start;
        EXPECT_EQ(State().browse.currentOffset, c.readFrom) << c.start;
        // Checks the descriptor's own position as well as the recorded offset, so the seek must
        // really have reached the file.
        EXPECT_EQ(::lseek(State().player.handle, 0, SEEK_CUR), c.readFrom) << c.start;
        EXPECT_EQ(status.state, 4);
        EXPECT_EQ(status.reading, 1);
        ResetStateForTests();
    }
}

// A failed open reports through the status record and leaves the handle at 0; a second open while
// one is open changes nothing.
TEST_F(SandralPlayer, MissingFileAndSecondOpen) {
    ch10fix::TempDir dir;
    ch10fix::WriteFile(dir.File("a.ch10"), Recording::Filler(64));
    PlayerStatus status{};
    // Preset so the test can tell whether an open writes the error text or leaves it alone.
    status.errorText = "caller's";
    EXPECT_EQ(ZADODOD_Open(dir.File("missing.ch10").c_str(), 0, &status), 0);
    EXPECT_EQ(status.error, 1);
    EXPECT_STREQ(status.errorText, "Unable to open input file");
    EXPECT_EQ(State().player.handle, 0);
    EXPECT_EQ(ZADODOD_Close(), 0);

    PlayerStatus first{};
    first.errorText = "caller's";
    EXPECT_EQ(ZADODOD_Open(dir.File("a.ch10").c_str(), 0, &first), 0);
    EXPECT_EQ(first.error, 0);
    EXPECT_STREQ(first.errorText, "caller's") << "left as the caller set it";
    const int handle = State().player.handle;
    PlayerStatus second{};
    // The first file is still open, so this open of a missing path must keep the first handle and
    // status record and must leave `second` untouched.
    EXPECT_EQ(ZADODOD_Open(dir.File("missing.ch10").c_str(), 0, &second), 0);
    EXPECT_EQ(State().player.handle, handle);
    EXPECT_EQ(State().player.status, &first);
    EXPECT_EQ(second.error, 0);
    EXPECT_EQ(second.state, 0);
}

// Play starts the read-ahead at most once per process, only after an open, and does nothing while
// in state 5.
TEST_F(SandralPlayer, PlayStartsOneReadAheadConsumedInOrder) {
    EXPECT_EQ(ZADODOD_Play(), 0);
    EXPECT_EQ(State().player.readAheadStarts, 0) << "nothing before an open";

    ch10fix::TempDir dir;
    Recording rec;
    // The recording spans three 0x80000-byte blocks plus 100 bytes, and the test expects four
    // buffers read for it.
    rec.FillTo(3 * 0x80000 + 100);
    ch10fix::WriteFile(dir.File("rec.ch10"), rec.bytes);
    PlayerStatus status{};
    State().browse.fileSize = rec.Size();
    // Channel -1 and a packet count of INT_MAX let every packet through, and the memory stream
    // lets the offsets be parsed from Text().
    State().browse.channelFilter = -1;
    State().browse.packetCount = INT_MAX;
    State().browse.outputStream.UseMemory();
    ZADODOD_Open(dir.File("rec.ch10").c_str(), 0, &status);
    EXPECT_EQ(ZADODOD_Play(), 0);
    EXPECT_EQ(status.state, 5);
    EXPECT_EQ(ZADODOD_Play(), 0) << "nothing in state 5";
    EXPECT_EQ(State().player.readAheadStarts, 1);
    // Draining the decode loop must print every whole packet in file order and return the player
    // to state 4.
    run_decode_loop();
    EXPECT_EQ(status.state, 4);
    EXPECT_EQ(sandraltest::PrintedOffsets(State().browse.outputStream.Text()), rec.packets);
    EXPECT_EQ(status.endOfData, 1);
    EXPECT_EQ(status.buffersRead, 4);
    // A Play after the end of data moves to state 5 again, but no second read-ahead is started.
    EXPECT_EQ(ZADODOD_Play(), 0);
    EXPECT_EQ(status.state, 5);
    EXPECT_EQ(State().player.readAheadStarts, 1) << "one read-ahead per process";
}

// Close without an open returns 0 and may be repeated; an open given a null status record reports
// into the player's own record instead.
TEST_F(SandralPlayer, CloseUnopenedTwiceAndNullRecord) {
    EXPECT_EQ(ZADODOD_Close(), 0);
    EXPECT_EQ(ZADODOD_Close(), 0);
    EXPECT_EQ(ZADODOD_Open("/nonexistent/x.ch10", 0, nullptr), 0);
    EXPECT_EQ(State().player.status, &State().player.own);
    EXPECT_EQ(State().player.own.error, 1);
    EXPECT_EQ(ZADODOD_Close(), 0);
    EXPECT_EQ(ZADODOD_Close(), 0);
    EXPECT_FALSE(State().player.open);
}

// The library's input, every read held at a gate until Release().
class GatedInput final : public RecordingInput {
public:
    int Open(const char* path, int type) override { return LibraryInput().Open(path, type); }
    // Each read waits at the gate and only then reads through the library input, so a read can be
    // held in flight for as long as the test needs.
    int Read(int handle, void* buffer, int count) override {
        {
            std::unique_lock lock(mutex_);
            // The predicate form returns at once when Release already ran and ignores spurious
            // wakeups.
            released_.wait(lock, [&] { return open_; });
        }
        return LibraryInput().Read(handle, buffer, count);
    }
    int64_t Goto(int handle, uint32_t low, int32_t high, int origin) override {
        return LibraryInput().Goto(handle, low, high, origin);
    }
    int Close(int handle) override { return LibraryInput().Close(handle); }
    // Opens the gate for good, so every read waiting now or later goes through.
    void Release() {
        std::lock_guard lock(mutex_);
        open_ = true;
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
};

// Close must join a read-ahead that is blocked inside a read, not return while that read is still
// in flight.
TEST_F(SandralPlayer, CloseWaitsForBlockedReadAhead) {
    ch10fix::TempDir dir;
    const std::string path = dir.File("a.ch10");
    ch10fix::WriteFile(path, Recording::Filler(64));
    GatedInput input;
    State().input = &input;
    PlayerStatus status{};
    ZADODOD_Open(path.c_str(), 0, &status);
    ASSERT_NE(State().player.handle, 0);
    ZADODOD_Play();
    // Taken before Close runs so the test can ask the thread whether it is joining.
    const platform::Thread* readAhead = State().player.readAhead.get();
    ASSERT_NE(readAhead, nullptr);
    std::atomic<bool> closed{false};
    // Close runs on its own thread because it is expected to block until the gated read is let
    // through.
    std::thread closer([&] {
        ZADODOD_Close();
        closed = true;
    });
    // A Close that did not wait would have returned by the time it could
    // be seen waiting for the read-ahead.
    EXPECT_TRUE(testwait::Eventually([&] { return closed.load() || readAhead->Joining(); }));
    EXPECT_FALSE(closed.load()) << "Close returned under a read in flight";
    // Without the release the read would stay blocked and `closer.join()` would never return.
    input.Release();
    closer.join();
    EXPECT_TRUE(closed.load());
    // Close, once the join is done, leaves the handle at 0.
    EXPECT_EQ(State().player.handle, 0);
    ResetStateForTests();
}

}  // namespace
}  // namespace sandral
