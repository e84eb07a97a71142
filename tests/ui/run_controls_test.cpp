// The window's run controls while the reader is stuck in a read held at a
// gate: Stop and Close return at once, the window goes on handling its
// posts, the controls are grey while the run finishes and come back at its
// end, with the summary written and the files closed.
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/engine/run/fake_input_rig.h"
#include "support/engine_rig.h"
#include "tests/ui/app_rig.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"

namespace {
namespace fs = std::filesystem;
namespace form = vexa::res::form;
namespace res = vexa::res;
using namespace std::chrono_literals;
using vexa::RunState;

// Open, Validate, Stop and Close as the menus and the form have them.
struct Controls {
    bool open, close, validate, stop;
    bool operator==(const Controls&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Controls& c) {
    return os << "open " << c.open << " close " << c.close << " validate " << c.validate << " stop " << c.stop;
}

Controls Read(vexa::CVexaView& view) {
    auto command = [&view](int id) {
        ui::CmdUi c;
        c.id = id;
        view.RunUpdate(c);
        return c.enabled;
    };
    view.RefreshForm();
    return {command(res::kCmdOpenFiles), command(res::kCmdCloseFiles), view.IsEnabled(form::kValidate),
            view.IsEnabled(form::kStop)};
}

template <typename Pred>
bool PumpUntil(uitest::AppRig& rig, Pred done) {
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!done() && std::chrono::steady_clock::now() < until) rig.ui.driver.PumpWait(20ms);
    return done();
}

TEST(RunControls, StopAndCloseLeaveTheWindowFreeWhileTheReadIsHeld) {
    for (int command : {res::kCmdStop, res::kCmdCloseFiles}) {
        SCOPED_TRACE(command == res::kCmdStop ? "Stop" : "Close");
        uitest::AppRig rig;
        ASSERT_TRUE(rig.Start());
        rig::FakeInput input;
        // The reader's second read (its handle is the path's second) is held.
        input.AddRule({"held.ch10", 2, rig::FakeInput::Action::Block, 2});
        vexa::Engine().ResetForTests();
        vexa::CVexaView view(input);
        view.CreateControls(*res::Resources().Dialog(res::kIddForm));
        vexa::ValidationEngine& e = view.Controller();
        const std::string source = rig.dir.File("held.ch10");
        ASSERT_TRUE(ch10fix::WriteFile(source, rig::BusyStream(2'500'000)));
        e.runConfig.inputType = 1;
        vexa::OpenFilesTexts texts;
        texts.sourceFile = source;
        texts.outputDir = rig.dir.Path();
        ASSERT_TRUE(e.OpenFiles(texts));
        EXPECT_EQ(Read(view), (Controls{false, true, true, true}));
        ASSERT_TRUE(view.RunCommand(res::kCmdValidate));
        ASSERT_TRUE(input.blocked.WaitFor(60s));
        const std::string tmatsLog = e.Tmats().LogPath();

        // Returns with the read still held: a wait for the reader would
        // outlast the gate's limit and find the read gone.
        ASSERT_TRUE(view.RunCommand(command));
        EXPECT_EQ(input.HeldReads(), 1);
        EXPECT_EQ(e.State(), RunState::Finishing);
        EXPECT_EQ(Read(view), (Controls{false, false, false, false})) << "grey while the run finishes";
        // Open while it finishes does nothing: no dialog, no wait.
        ASSERT_TRUE(view.RunCommand(res::kCmdOpenFiles));
        EXPECT_EQ(e.State(), RunState::Finishing);
        bool posted = false;
        view.Post([&posted] { posted = true; });
        ASSERT_TRUE(PumpUntil(rig, [&] { return posted; })) << "the window handles its posts";
        EXPECT_EQ(input.HeldReads(), 1);
        EXPECT_FALSE(view.LastRunEnd());
        EXPECT_FALSE(fs::exists(e.runConfig.summaryPath));

        input.release.Open();
        ASSERT_TRUE(PumpUntil(rig, [&] { return view.LastRunEnd().has_value(); }));
        EXPECT_EQ(e.State(), RunState::Idle);
        EXPECT_EQ(Read(view), (Controls{true, false, false, false})) << "Open is back at the run's end";
        EXPECT_NE(rig::ReadText(e.runConfig.summaryPath).find("--- End of Summary ---"), std::string::npos);
        EXPECT_FALSE(e.Outputs().outputHandle.IsOpen());
        EXPECT_EQ(input.OpenHandles(), 0);
        EXPECT_FALSE(fs::exists(tmatsLog));
    }
}

}  // namespace
