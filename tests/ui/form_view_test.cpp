// The main form view on the headless back end: command states through a
// run, the form against the controller's snapshot, settings and shutdown.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/sample_recording.h"
#include "platform/ui/dialog.h"
#include "tests/ui/registry_fixture.h"
#include "tests/ui/ui_fixture.h"
#include "engine/run/engine_state.h"
#include "engine/run/validation_engine.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "res/startup_names.h"
#include "ui/settings.h"
#include "ui/text_viewer.h"
#include "ui/ui_module_state.h"
#include "ui/vexa_app.h"
#include "ui/vexa_view.h"

namespace {
namespace form = vexa::res::form;
using platform::Hive;
using uitest::HeadlessUi;
using uitest::TempRegistry;
namespace res = vexa::res;

// Writes the recording in binary mode, so the file holds exactly the bytes the generator built,
// with no newline translation.
void WriteBytes(const std::string& path, const ch10fix::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Builds a fresh Registry over the rig's temporary configuration and reads through Settings, so
// the value seen is the one the program stored, as a later start would read it.
std::string ReadSetting(const TempRegistry& reg, vexa::SettingKind kind) {
    platform::Registry registry(reg.Config());
    return vexa::Settings(registry).SettingRead(kind);
}

// The program started on the headless back end, with a recording in a
// temporary directory that also takes the outputs.
struct FormRig {
    // Members are built in declaration order and destroyed in reverse: dir exists before
    // recording's initializer calls dir.File, and app is destroyed before the directory, the back
    // end and the registry it uses.
    TempRegistry reg;
    HeadlessUi ui;
    ch10fix::TempDir dir;
    // Null until Start; View, Controller and Enabled dereference it, so they need a successful
    // Start first.
    std::unique_ptr<vexa::CVexaApp> app;
    std::string recording = dir.File("sample.ch10");

    // A non-empty maxLog is stored as the user's "MaxLog" text before Start, so the program finds
    // it when it reads its settings; the sample recording is written in either case.
    explicit FormRig(const std::string& maxLog = "") {
        if (!maxLog.empty()) reg.SetText(Hive::CurrentUser, std::string(vexa::kUserKey), "MaxLog", maxLog);
        WriteBytes(recording, ch10gen::SampleRecording());
    }
    // Starts with no command-line arguments and a default StartupState; true only when
    // InitInstance returns Ok, since a failed start leaves no usable frame or view.
    bool Start(platform::HiveAccess machine = platform::HiveAccess::Always) {
        app = std::make_unique<vexa::CVexaApp>(std::vector<std::string>{}, vexa::StartupState{}, reg.Config(machine));
        return app->InitInstance() == ui::InitResult::Ok;
    }
    // The static_cast takes the frame's view to be a CVexaView; after the frame closes,
    // app->View() is null, so this must not be called then.
    vexa::CVexaView& View() { return *static_cast<vexa::CVexaView*>(app->View()); }
    vexa::ValidationEngine& Controller() { return View().Controller(); }
    // What the dialog's OK does for a single recording.
    bool Open(int selectedChannel = 0) {
        vexa::ValidationEngine& e = Controller();
        e.runConfig.inputType = 1;
        e.runConfig.selectedChannel = selectedChannel;
        vexa::OpenFilesTexts texts;
        texts.sourceFile = recording;
        texts.outputDir = dir.Path();
        bool ok = e.OpenFiles(texts);
        // The refresh runs whether or not OpenFiles succeeded, so the form matches the controller
        // before the caller checks it.
        View().RefreshForm();
        return ok;
    }
    // The run's end reaches the view only through the UI queue, so the loop pumps in 20 ms waits
    // until LastRunEnd is set or 60 seconds pass, then reports which happened.
    bool WaitForRunEnd() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!View().LastRunEnd() && std::chrono::steady_clock::now() < until)
            ui.driver.PumpWait(std::chrono::milliseconds(20));
        return View().LastRunEnd().has_value();
    }
    // Close and Stop return at once: the run's end comes through the queue.
    bool WaitForIdle() {
        // Same pumping loop as WaitForRunEnd, but it waits for the controller to report Idle.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Controller().State() != vexa::RunState::Idle && std::chrono::steady_clock::now() < until)
            ui.driver.PumpWait(std::chrono::milliseconds(20));
        return Controller().State() == vexa::RunState::Idle;
    }
    // Asks the frame's command-update handler, the state a menu item for that command would show.
    bool Enabled(int id) { return app->MainFrame()->UpdateCommand(id).enabled; }
};

TEST(FormView, CommandsFollowTheRun) {
    struct Row {
        std::vector<int> ids;
        bool beforeOpen, afterOpen, afterCompletion;
    };
    // Ids in one row share the same expected state at each of the three stages; Reset Counters and
    // View Error List are enabled at every stage.
    const Row rows[] = {
        {{res::kCmdOpenFiles}, true, false, true},
        {{res::kCmdCloseFiles}, false, true, false},
        {{res::kCmdValidate, form::kValidate}, false, true, false},
        {{res::kCmdStop, form::kStop}, false, true, false},
        {{res::kCmdViewOutputFile, res::kCmdViewSummaryFile}, false, true, true},
        {{res::kCmdResetCounters, res::kCmdViewErrorList}, true, true, true},
    };
    FormRig rig;
    ASSERT_TRUE(rig.Start());
    // The column is chosen by a pointer to member; ids under 2000 are read from the view's own
    // enabled state, the rest through the frame's command update.
    auto check = [&](const char* stage, bool Row::*column) {
        SCOPED_TRACE(stage);
        for (const Row& row : rows)
            for (int id : row.ids) {
                bool enabled = id < 2000 ? rig.View().IsEnabled(id) : rig.Enabled(id);
                EXPECT_EQ(enabled, row.*column) << id;
            }
    };
    check("before open", &Row::beforeOpen);
    ASSERT_TRUE(rig.Open());
    check("after open", &Row::afterOpen);
    // Clicking the form's Validate button starts the run; the command states are checked only
    // after the run has ended.
    ASSERT_TRUE(rig.ui.driver.Click(rig.View(), form::kValidate));
    ASSERT_TRUE(rig.WaitForRunEnd());
    EXPECT_TRUE(rig.View().LastRunEnd()->completed);
    check("after completion", &Row::afterCompletion);
    EXPECT_EQ(rig.app->MainFrame()->GetStatusBar().panes[0], "Validation completed");
}

TEST(FormView, TimerShowsEveryControlFromTheSnapshot) {
    FormRig rig;
    ASSERT_TRUE(rig.Start());
    // With no recording open, the TMATS box already reads "0".
    EXPECT_EQ(*rig.View().GetText(form::kTmatsErrors), "0") << "the TMATS box before any Open";
    ASSERT_TRUE(rig.Open());
    ASSERT_TRUE(rig.ui.driver.Command(res::kCmdValidate));
    ASSERT_TRUE(rig.WaitForRunEnd());
    // Set every control to a stale text first, so the timer's refresh shows.
    for (const auto& [id, control] : rig.View().Controls())
        if (control.kind == ui::ControlKind::Edit || id > 0) rig.View().SetText(id, "stale");
    // The run has already ended, so the snapshot taken after this tick holds the values the tick
    // displayed.
    ASSERT_TRUE(rig.ui.driver.FireTimer(rig.View(), vexa::kFormTimerId));
    const vexa::DisplaySnapshot s = rig.Controller().Snapshot();
    using vexa::DisplayText;
    struct TextRow {
        int id;
        std::string expected;
    };
    // Text fields come straight from the snapshot, counts as decimal strings, and efficiencies
    // through ui::FormatFloat, as the form shows them.
    std::vector<TextRow> texts = {
        {form::kSource, s.Text(DisplayText::source)},
        {form::kLog, s.Text(DisplayText::log)},
        {form::kSelectedChannel, s.Text(DisplayText::selectedChannel)},
        {form::kDataType, s.Text(DisplayText::dataType)},
        {form::kRelTime, s.Text(DisplayText::relTime)},
        {form::kIrigTime, s.Text(DisplayText::irigTime)},
        {form::kVersionInfo, s.Text(DisplayText::versionInfo)},
        {form::kTmatsErrors, s.Text(DisplayText::tmatsErrors)},
        {form::kPacketCountAll, std::to_string(s.packetCountAll)},
        {form::kPacketCountSelected, std::to_string(s.packetCountSelected)},
        {form::kPacketSeqAll, std::to_string(s.packetSeqAll)},
        {form::kPacketSeqSelected, std::to_string(s.packetSeqSelected)},
        {form::kEfficiencyAll, ui::FormatFloat(s.efficiencyAll)},
        {form::kEfficiencySelected, ui::FormatFloat(s.efficiencySelected)},
    };
    // Listed in form-counter order, so counters[i] is the box for errorCounters[i].
    const int counters[] = {form::kSyncErrors,        form::kSequenceErrors,    form::kPacketLenErrors,
                            form::kDataLenErrors,     form::kDataErrors,        form::kTimeErrors,
                            form::kOverflowErrors,    form::kConsistencyErrors, form::kSimDataErrors,
                            form::kInvalidTimeErrors, form::kHdrChecksumErrors, form::kDataChecksumErrors,
                            form::kDataVersionErrors};
    for (int i = 0; i < vexa::kFormCounters; ++i)
        texts.push_back({counters[i], std::to_string(s.errorCounters[static_cast<std::size_t>(i)])});
    for (const TextRow& t : texts) EXPECT_EQ(*rig.View().GetText(t.id), t.expected) << t.id;
    // Non-zero counts and findings keep the comparison from passing on an all-zero form.
    EXPECT_GT(s.packetCountAll, 0u);
    EXPECT_NE(s.Text(DisplayText::source).find("sample.ch10"), std::string::npos);
    uint32_t findings = 0;
    for (uint32_t c : s.errorCounters) findings += c;
    EXPECT_GT(findings, 0u) << "the sample holds garbage and an undeclared channel";
}

TEST(FormView, SelectedChannelColumnFollowsTheOpen) {
    struct Case {
        const char* what;
        int channel;
        bool shown;
    };
    // Channel 0 hides the selected-channel column and channel 3 shows it; the third case checks
    // that the column hides again after being shown.
    const Case cases[] = {{"all channels", 0, false}, {"one channel", 3, true}, {"all again", 0, false}};
    FormRig rig;
    ASSERT_TRUE(rig.Start());
    for (int id :
         {form::kPacketCountSelected, form::kSelectedHeading, form::kPacketSeqSelected, form::kEfficiencySelected})
        EXPECT_FALSE(rig.View().IsVisible(id)) << id;
    EXPECT_TRUE(rig.View().IsVisible(form::kDataType));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(rig.Open(c.channel));
        for (int id :
             {form::kPacketCountSelected, form::kSelectedHeading, form::kPacketSeqSelected, form::kEfficiencySelected})
            EXPECT_EQ(rig.View().IsVisible(id), c.shown) << id;
        EXPECT_TRUE(rig.View().IsVisible(form::kDataType)) << "never hidden";
        // Close returns at once, so the test waits for Idle before the next Open.
        ASSERT_TRUE(rig.ui.driver.Command(res::kCmdCloseFiles));
        ASSERT_TRUE(rig.WaitForIdle());
    }
}

TEST(FormView, StopWithoutFilesAndASecondStopChangeNothing) {
    FormRig rig;
    ASSERT_TRUE(rig.Start());
    // With no files open, two Stops leave Close Files disabled.
    rig.Controller().Stop();
    rig.Controller().Stop();
    EXPECT_FALSE(rig.Enabled(res::kCmdCloseFiles));
    ASSERT_TRUE(rig.Open());
    ASSERT_TRUE(rig.ui.driver.Command(res::kCmdStop));
    EXPECT_FALSE(rig.Enabled(res::kCmdStop));
    EXPECT_FALSE(rig.Enabled(res::kCmdCloseFiles)) << "Stop with open files finishes the run";
    rig.Controller().Stop();
    // Pumping delivers whatever the earlier Stop posted before the last check.
    rig.ui.driver.Pump();
    EXPECT_FALSE(rig.Enabled(res::kCmdValidate));
}

TEST(FormView, MaxLogIsInForceAndWrittenBack) {
    FormRig rig("7");
    ASSERT_TRUE(rig.Start());
    // The file's "7" sets only the same-error limit; the per-packet and per-channel limits keep 5.
    EXPECT_EQ(vexa::Engine().errors.maxSameErrorPerChannel, 7);
    EXPECT_EQ(vexa::Engine().errors.maxErrorsPerPacket, 5);
    EXPECT_EQ(vexa::Engine().errors.maxErrorsPerChannel, 5);
    // Exit stores the engine's current value, 9, not the 7 that was read at start.
    vexa::Engine().errors.maxSameErrorPerChannel = 9;
    ASSERT_TRUE(rig.ui.driver.Command(res::kCmdAppExit));
    EXPECT_EQ(ReadSetting(rig.reg, vexa::SettingKind::MaxLog), "9");
}

TEST(FormView, ErrorListOpensTheWorkingCopyElseTheDocumentsCopy) {
    struct Case {
        const char* what;
        bool workingCopy;
        const char* applicationDir;  // "": no machine key, so no documents directory
        std::vector<std::string> launched;  // empty: the box instead
    };
    const Case cases[] = {
        {"working directory copy wins", true, "/opt/k", {"viewer", "-x", "VexaV_ErrorList.txt"}},
        {"documents directory", false, "/opt/k", {"viewer", "-x", "/opt/k/Docs/VexaV_ErrorList.txt"}},
        {"neither", false, "", {}},
    };
    // The working directory is saved because each case changes into its temporary folder; it is
    // restored before the checks.
    const std::string cwd = std::filesystem::current_path().string();
    ::setenv("VISUAL", " viewer  -x ", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormRig rig;
        ASSERT_EQ(::chdir(rig.dir.Path().c_str()), 0);
        // A list in the working directory is launched by its bare name and wins over the documents
        // copy.
        if (c.workingCopy) std::ofstream(rig.dir.File("VexaV_ErrorList.txt")) << "list\n";
        // The application directory under the machine hive gives the documents path: "/opt/k"
        // becomes "/opt/k/Docs/VexaV_ErrorList.txt".
        if (*c.applicationDir != '\0')
            rig.reg.SetText(Hive::LocalMachine, std::string(vexa::kCommonKey),
                            std::string(vexa::kApplicationDirValue), c.applicationDir);
        std::vector<std::vector<std::string>> launched;
        // Records the argv instead of starting a viewer; ResetForTests puts the launcher back
        // before the next case.
        vexa::UiState().launchTextViewer = [&](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        };
        ASSERT_TRUE(rig.Start(platform::HiveAccess::Never));
        EXPECT_TRUE(rig.ui.driver.Command(res::kCmdViewErrorList));
        vexa::UiState().ResetForTests();
        ASSERT_EQ(::chdir(cwd.c_str()), 0);
        if (c.launched.empty()) {
            EXPECT_TRUE(launched.empty());
            ASSERT_EQ(rig.ui.backend.Boxes().size(), 1u);
            EXPECT_EQ(rig.ui.backend.Boxes()[0].text, "Can't find Error List File 'VexaV_ErrorList.txt'");
        } else {
            EXPECT_TRUE(rig.ui.backend.Boxes().empty());
            ASSERT_EQ(launched.size(), 1u);
            EXPECT_EQ(launched[0], c.launched);
        }
    }
    ::unsetenv("VISUAL");
}

TEST(TextViewer, CommandFromVisualElseXdgOpen) {
    ch10fix::TempDir bin;
    const std::string xdg = bin.File("xdg-open");
    std::ofstream(xdg) << "#!/bin/sh\n";
    ASSERT_EQ(::chmod(xdg.c_str(), 0755), 0);
    struct Case {
        const char* what;
        const char* visual;
        std::string path;
        std::vector<std::string> expected;
    };
    // VISUAL is split on whitespace with no quote handling, and an all-blank VISUAL counts as
    // unset; without VISUAL, xdg-open is found in any PATH entry ("/nowhere:" then the bin
    // folder), and with neither, the result is empty.
    const Case cases[] = {
        {"words of VISUAL", "gvim -f", "/nowhere", {"gvim", "-f", "f.txt"}},
        {"quotes are not parsed", "\"my editor\"", "/nowhere", {"\"my", "editor\"", "f.txt"}},
        {"blank VISUAL is unset", "   ", bin.Path(), {"xdg-open", "f.txt"}},
        {"no VISUAL", nullptr, "/nowhere:" + bin.Path(), {"xdg-open", "f.txt"}},
        {"neither", nullptr, "/nowhere", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vexa::TextViewerCommand("f.txt", c.visual, c.path), c.expected);
    }
}

// The frame closed while the workers run: the view's end joins them, writes
// "MaxLog" and removes the temporary TMATS log.
TEST(FormView, ClosingTheFrameDuringARunJoinsIt) {
    // 48u << 20 is 50,331,648 bytes, so the run is still going when exit comes after a 30 ms pump.
    FormRig rig("3");
    ASSERT_TRUE(ch10gen::WriteStream(rig.recording, 48u << 20));
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Open());
    // Taken before the run, since the view and controller are gone after exit; an empty path skips
    // the removal check.
    const std::string tmatsLog = rig.Controller().Tmats().LogPath();
    ASSERT_TRUE(rig.ui.driver.Command(res::kCmdValidate));
    rig.ui.driver.PumpWait(std::chrono::milliseconds(30));
    ASSERT_TRUE(rig.ui.driver.Command(res::kCmdAppExit));
    // Exit during the run destroys the view, and MaxLog "3" is still written back.
    EXPECT_EQ(rig.app->View(), nullptr);
    EXPECT_EQ(ReadSetting(rig.reg, vexa::SettingKind::MaxLog), "3");
    if (!tmatsLog.empty()) {
        EXPECT_FALSE(std::filesystem::exists(tmatsLog));
    }
    rig.ui.driver.Pump();  // posts of the ended run reach no view
}

TEST(FormView, ResetDuringARunZeroesTheBoxesWhileCountingGoesOn) {
    FormRig rig;
    ASSERT_TRUE(ch10gen::WriteStream(rig.recording, 48u << 20));
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Open());
    ASSERT_TRUE(rig.ui.driver.Click(rig.View(), form::kValidate));
    // Adds 4 to the sync counter while the run is going; the timer tick shows it, and Reset zeroes
    // the box at once, without waiting for a tick.
    rig.Controller().Errors().Bump(vexa::FormCounter::syncErrors, 4);
    ASSERT_TRUE(rig.ui.driver.FireTimer(rig.View(), vexa::kFormTimerId));
    ASSERT_EQ(*rig.View().GetText(form::kSyncErrors), "4");
    ASSERT_TRUE(rig.ui.driver.Click(rig.View(), form::kReset));
    EXPECT_EQ(*rig.View().GetText(form::kSyncErrors), "0");
    ASSERT_TRUE(rig.WaitForRunEnd());
    ASSERT_TRUE(rig.ui.driver.FireTimer(rig.View(), vexa::kFormTimerId));
    // Packet counts are left alone by Reset, so after the run ends they are non-zero.
    EXPECT_NE(*rig.View().GetText(form::kPacketCountAll), "0") << "packet counts are not reset";
}

}  // namespace
