/*
 * Starts the program on the headless back end against a temporary registry and drives the "Open
 * Files" dialog against the view's controller. Tests construct an OpenRig, which resets the shared
 * UI state, and seed registry values with SetUser or SetMachine. They then call Start, and only
 * after that View, E, Run or OpenAndValidate, since those dereference the app. Run registers an
 * answer with the back end before DoModal, so the answer acts inside the modal loop. User and
 * BoxTexts read back what the program stored and showed.
 */
#pragma once
// The program started on the headless back end with a registry of its own,
// and "Open Files" run against its view's controller.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/registry.h"
#include "support/ch10_fixture.h"
#include "support/temp_dir.h"
#include "support/tmats_builder.h"
#include "tests/ui/registry_fixture.h"
#include "tests/ui/ui_fixture.h"
#include "engine/run/engine_state.h"
#include "engine/run/validation_engine.h"
#include "res/resource_ids.h"
#include "res/startup_names.h"
#include "ui/open_files_dlg.h"
#include "ui/settings.h"
#include "ui/ui_module_state.h"
#include "ui/vexa_app.h"
#include "ui/vexa_view.h"

namespace uitest {

// One channel for SetupRecord: id is written as the TK1 attribute, word as CDT, and enabled as CHE
// "T" or "F".
struct Channel {
    int id;
    const char* word;  // the TMATS type word
    bool enabled = true;
};

// A setup record declaring `channels`.
inline ch10fix::Bytes SetupRecord(const std::vector<Channel>& channels, const std::string& program = "RIG") {
    // The program name goes into G\PN; R-1\N carries the channel count, e.g. 3 for three channels.
    ch10fix::TmatsAttributes t{{"G\\PN", program}, {"G\\106", "07"}};
    t.Add("R-1\\N", std::to_string(channels.size()));
    for (std::size_t i = 0; i < channels.size(); ++i) {
        // Attribute indices start at 1: the first channel becomes TK1-1 and data source "DS1".
        const std::string n = std::to_string(i + 1);
        t.Add("R-1\\TK1-" + n, std::to_string(channels[i].id));
        t.Add("R-1\\DSI-" + n, "DS" + n);
        t.Add("R-1\\CDT-" + n, channels[i].word);
        t.Add("R-1\\CHE-" + n, channels[i].enabled ? "T" : "F");
    }
    return ch10fix::BuildSetupPacket(t);
}

class OpenRig {
public:
    // Shared UI state is cleared and the engine set to verbose, so each rig starts from the same
    // globals whatever an earlier test left.
    OpenRig() {
        vexa::UiState().ResetForTests();
        vexa::Engine().spaceDelimited = false;
    }
    // The app is destroyed before the UI state is reset, leaving the next test a clean state.
    ~OpenRig() {
        app.reset();
        vexa::UiState().ResetForTests();
    }

    void SetUser(const std::string& name, const std::string& text) {
        reg.SetText(platform::Hive::CurrentUser, std::string(vexa::kUserKey), name, text);
    }
    void SetMachine(const std::string& key, const std::string& name, const std::string& text) {
        reg.SetText(platform::Hive::LocalMachine, key, name, text);
    }
    std::string User(const std::string& name) const {
        platform::Registry registry(reg.Config());
        platform::RegistryKey key;
        if (registry.Open(platform::Hive::CurrentUser, vexa::kUserKey, key) != platform::RegStatus::Ok) return "<none>";
        return platform::QueryText(key, name).value_or("<none>");
    }

    // Returns true only when InitInstance reports Ok; args are the command line and machine sets
    // access to the machine hive.
    bool Start(std::vector<std::string> args = {}, platform::HiveAccess machine = platform::HiveAccess::Always) {
        app = std::make_unique<vexa::CVexaApp>(std::move(args), vexa::StartupState{}, reg.Config(machine));
        return app->InitInstance() == ui::InitResult::Ok;
    }
    // Valid only after Start, since it dereferences app.
    vexa::CVexaView& View() { return *static_cast<vexa::CVexaView*>(app->View()); }
    vexa::ValidationEngine& E() { return View().Controller(); }

    std::string Write(const std::string& name, const ch10fix::Bytes& bytes) {
        const std::string path = dir.File(name);
        // A failed write is reported as a non-fatal test failure and the path is still returned.
        EXPECT_TRUE(ch10fix::WriteFile(path, bytes));
        return path;
    }

    // Runs the dialog; `answer` acts in it and ends it, or Cancel is
    // pressed after it. The end code.
    int Run(const std::function<void(vexa::COpenFilesDlg&, ui::Driver&)>& answer) {
        // The answer is registered before DoModal so the back end runs it once the dialog is
        // shown; Cancel follows only when the answer left the dialog open, so DoModal always
        // returns.
        ui.backend.AnswerModal(vexa::res::kIddOpenFiles, [&](ui::Dialog& d, ui::Driver& driver) {
            answer(static_cast<vexa::COpenFilesDlg&>(d), driver);
            if (!d.Ended()) driver.Click(d, ui::kIdCancel);
        });
        // A dialog of its own on the view's controller, living only for this call.
        vexa::COpenFilesDlg dialog(E(), app.get(), app->MainFrame());
        return dialog.DoModal();
    }

    // Open (answered as set up), Validate and the wait for the run's end:
    // true when the status bar reads "Validation completed".
    bool OpenAndValidate() {
        ui::Driver& driver = ui.driver;
        if (!driver.Command(vexa::res::kCmdOpenFiles) || !driver.Command(vexa::res::kCmdValidate)) return false;
        ui::Frame& frame = *app->MainFrame();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Pane 0 is polled every 20 ms for up to 60 seconds.
        while (frame.GetStatusBar().panes[0] != "Validation completed" && std::chrono::steady_clock::now() < until)
            driver.PumpWait(std::chrono::milliseconds(20));
        return frame.GetStatusBar().panes[0] == "Validation completed";
    }

    // The box texts shown since `from`.
    std::vector<std::string> BoxTexts(std::size_t from = 0) const {
        std::vector<std::string> out;
        const auto& boxes = ui.backend.Boxes();
        // Boxes before from are skipped, so a test sees only those its own step raised.
        for (std::size_t i = from; i < boxes.size(); ++i) out.push_back(boxes[i].text);
        return out;
    }

    // Declared before app, so the registry and the back end are destroyed after it; the destructor
    // also resets app first.
    TempRegistry reg;
    HeadlessUi ui;
    ch10fix::TempDir dir;
    std::unique_ptr<vexa::CVexaApp> app;
};

}  // namespace uitest
