// The run controller while the reader is stuck in a read (a read held at a
// gate, as on a hung mount): the user-interface thread's entries return at
// once, and the run ends by itself once the read comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/engine/run/fake_input_rig.h"
#include "support/engine_rig.h"
#include "engine/run/file_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vexa::RunState;

// A run of the fixture's busy stream whose reader is held in its second read.
struct HeldRun {
    ch10fix::TempDir dir;
    rig::FakeInput input;
    rig::Engine r{input};
    std::string source = dir.File("held.ch10");

    ::testing::AssertionResult StartAndHold() {
        if (!ch10fix::WriteFile(source, rig::BusyStream(2'500'000)))
            return ::testing::AssertionFailure() << "no source";
        // The Open Files step reads the TMATS through the first handle; the
        // reader reads through the second.
        input.AddRule({"held.ch10", 2, rig::FakeInput::Action::Block, 2});
        if (!r.Open(source, dir.Path())) return ::testing::AssertionFailure() << "Open refused";
        r->Validate();
        if (!input.blocked.WaitFor(60s)) return ::testing::AssertionFailure() << "the read was never held";
        return ::testing::AssertionSuccess();
    }
    std::string Summary() const { return r.engine->runConfig.summaryPath; }
};

// Stop, Close and an Open during the run: each returns while the read is
// still held (a wait for the reader would outlast the gate's limit and find
// the read gone), the run finishes when the read returns, once.
TEST(RunControl, EntriesReturnWhileTheReadIsHeld) {
    struct Case {
        const char* name;
        void (*press)(rig::Engine&);
    } cases[] = {
        {"Stop", [](rig::Engine& r) { r->Stop(); }},
        {"Close", [](rig::Engine& r) { r->CloseFiles(); }},
        {"Open", [](rig::Engine& r) { EXPECT_FALSE(r->OpenFiles(vexa::OpenFilesTexts{})) << "refused while live"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldRun h;
        ASSERT_TRUE(h.StartAndHold());
        const std::string tmatsLog = h.r->Tmats().LogPath();
        c.press(h.r);
        EXPECT_EQ(h.input.HeldReads(), 1);
        EXPECT_EQ(h.r->State(), RunState::Finishing);
        // The user-interface thread is free: a post runs while the read is held.
        bool posted = false;
        h.r.host.Post([&] { posted = true; });
        EXPECT_GE(h.r.host.Pump(), 1);
        EXPECT_TRUE(posted);
        EXPECT_TRUE(h.r.host.runEnds.empty());
        EXPECT_FALSE(fs::exists(h.Summary())) << "the summary waits for the reader";
        EXPECT_EQ(h.input.HeldReads(), 1);

        h.input.release.Open();
        ASSERT_TRUE(h.r.AwaitEnd());
        h.r.host.PumpUntil([] { return false; }, 20ms);
        EXPECT_EQ(h.r.host.runEnds.size(), 1u);
        EXPECT_EQ(h.r->State(), RunState::Idle);
        EXPECT_NE(rig::ReadText(h.Summary()).find("--- End of Summary ---"), std::string::npos);
        EXPECT_EQ(h.r->Ledger().Written().back(), h.Summary());
        EXPECT_TRUE(h.r->Ledger().AllWritten());
        EXPECT_EQ(h.input.OpenHandles(), 0) << "the input is closed";
        EXPECT_EQ(h.input.ClosedDuringRead(), 0);
        EXPECT_FALSE(tmatsLog.empty());
        EXPECT_FALSE(fs::exists(tmatsLog));
        EXPECT_FALSE(h.r->Outputs().outputHandle.IsOpen());
    }
}

// The engine's end while the run finishes waits for the finish: the summary
// is written and the temporary TMATS log removed once the read returns.
TEST(RunControl, EndOfTheEngineWaitsForTheFinish) {
    HeldRun h;
    ASSERT_TRUE(h.StartAndHold());
    const std::string tmatsLog = h.r->Tmats().LogPath();
    const std::string summary = h.Summary();
    const auto run = h.r.seams.currentRun();
    ASSERT_TRUE(run);
    std::thread end([&] { h.r.engine.reset(); });
    // Held until the engine's end waits for the finish.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (run->finished.Waiters() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(run->finished.Waiters(), 1);
    EXPECT_FALSE(fs::exists(summary));
    h.input.release.Open();
    end.join();
    EXPECT_NE(rig::ReadText(summary).find("--- End of Summary ---"), std::string::npos);
    EXPECT_FALSE(fs::exists(tmatsLog));
    EXPECT_EQ(h.input.OpenHandles(), 0);
}

}  // namespace
