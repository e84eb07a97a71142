/*
 * Shows a ValidationEngine run on the main form. The view makes the engine with itself as host and
 * routes menu commands and form buttons to it. One engine snapshot is copied into the controls
 * every 500 ms, after each command and after each posted call. The engine reaches the UI only
 * through the host calls, which queue work through ui::PostToUi. The per-channel same-error limit
 * is read from MaxLog at construction and written back at destruction.
 */
#include "ui/vexa_view.h"

#include <unistd.h>

#include <utility>

#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/post_queue.h"
#include "platform/ui/services.h"
#include "engine/run/engine_state.h"
#include "engine/run/validation_engine.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "ui/open_files_dlg.h"
#include "ui/text_viewer.h"
#include "ui/vexa_app.h"
#include "ui/view_files_dlg.h"
#include "ui/view_output_file_dlg.h"

namespace vexa {
namespace form = res::form;
namespace {

// Pairs a form control with the snapshot text it shows; RefreshForm copies each pair.
struct TextControl {
    int id;
    DisplayText text;
};
constexpr TextControl kTextControls[] = {
    {form::kSource, DisplayText::source},
    {form::kLog, DisplayText::log},
    {form::kSelectedChannel, DisplayText::selectedChannel},
    {form::kDataType, DisplayText::dataType},
    {form::kRelTime, DisplayText::relTime},
    {form::kIrigTime, DisplayText::irigTime},
    {form::kVersionInfo, DisplayText::versionInfo},
    {form::kTmatsErrors, DisplayText::tmatsErrors},
};

// In the order of the form counters, "Sync" to "Data Version".
constexpr int kCounterControls[kFormCounters] = {
    form::kSyncErrors,       form::kSequenceErrors,    form::kPacketLenErrors,   form::kDataLenErrors,
    form::kDataErrors,       form::kTimeErrors,        form::kOverflowErrors,    form::kConsistencyErrors,
    form::kSimDataErrors,    form::kInvalidTimeErrors, form::kHdrChecksumErrors, form::kDataChecksumErrors,
    form::kDataVersionErrors};

// The selected channel's column and its caption.
constexpr int kSelectedChannelControls[] = {form::kPacketCountSelected, form::kSelectedHeading,
                                            form::kPacketSeqSelected, form::kEfficiencySelected};

// BoxIcon::None and any value not listed map to no icon.
ui::Icon ToUiIcon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Error: return ui::Icon::Error;
        case BoxIcon::Warning: return ui::Icon::Warning;
        case BoxIcon::Information: return ui::Icon::Information;
        case BoxIcon::None: break;
    }
    return ui::Icon::None;
}

std::string Unsigned(uint32_t value) { return platform::Format("%u", value); }

}  // namespace

CVexaView::CVexaView(tessin::RecordingInput& input)
    : ui::FormView(res::kIddForm), app_(dynamic_cast<CVexaApp*>(ui::CurrentApp())) {
    title_ = app_ != nullptr ? vexa::WindowTitle(app_->Startup()) : std::string(kTitle);
    // Without an app, the limit starts at 0.
    Engine().errors.maxSameErrorPerChannel =
        app_ != nullptr ? platform::DecimalToInt(app_->SettingRead(SettingKind::MaxLog)) : 0;
    // Made before MapCommands and MapUpdates, which bind references to it.
    engine_ = std::make_unique<ValidationEngine>(*this, input);
    MapCommands();
    MapUpdates();
    // Other timer ids are ignored.
    OnTimer([this](int id) {
        if (id == kFormTimerId) RefreshForm();
    });
    OnDestroy([this] { KillTimer(kFormTimerId); });
}

CVexaView::~CVexaView() {
    // The timer is stopped first, so no refresh runs during teardown.
    KillTimer(kFormTimerId);
    if (app_ != nullptr)
        app_->SettingWrite(SettingKind::MaxLog, platform::Format("%d", Engine().errors.maxSameErrorPerChannel.load()));
    // Reset inside the body, after MaxLog is saved, so the engine's shutdown runs while this host
    // is still whole.
    engine_.reset();
}

std::function<void()> CVexaView::Handler(std::function<void()> fn) {
    // The refresh shows a command's effect at once instead of at the next timer tick.
    return [this, fn = std::move(fn)] {
        fn();
        RefreshForm();
    };
}

void CVexaView::MapCommands() {
    // Handlers capture the engine by reference; it lives as long as the view that owns them.
    ValidationEngine& e = *engine_;
    OnCommand(res::kCmdOpenFiles, Handler([this] { OnFileOpen(); }));
    OnCommand(res::kCmdCloseFiles, Handler([&e] { e.CloseFiles(); }));
    OnCommand(res::kCmdValidate, Handler([&e] { e.Validate(); }));
    // Menu commands and form buttons share the same engine call for Validate, Stop and Reset.
    OnNotify(ui::Notify::Clicked, form::kValidate, Handler([&e] { e.Validate(); }));
    OnCommand(res::kCmdStop, Handler([&e] { e.Stop(); }));
    OnNotify(ui::Notify::Clicked, form::kStop, Handler([&e] { e.Stop(); }));
    OnCommand(res::kCmdResetCounters, Handler([&e] { e.ResetCounters(); }));
    OnNotify(ui::Notify::Clicked, form::kReset, Handler([&e] { e.ResetCounters(); }));
    OnCommand(res::kCmdViewErrorList, Handler([this] { OnViewErrorList(); }));
    OnCommand(res::kCmdViewOutputFile, Handler([this] { OnViewOutputFile(); }));
    OnCommand(res::kCmdViewSummaryFile, Handler([this] { OnViewSummaryFile(); }));
}

void CVexaView::MapUpdates() {
    ValidationEngine& e = *engine_;
    // While a run finishes every run control is grey; Open comes back with the run's end.
    OnUpdateCommand(res::kCmdOpenFiles, [&e](ui::CmdUi& c) { c.Enable(e.State() == RunState::Idle); });
    OnUpdateCommand(res::kCmdCloseFiles, [&e](ui::CmdUi& c) {
        c.Enable(e.State() == RunState::Open || e.State() == RunState::Validating);
    });
    // These menu items follow the form buttons, whose enabled state RefreshForm sets.
    OnUpdateCommand(res::kCmdValidate, [this](ui::CmdUi& c) { c.Enable(IsEnabled(form::kValidate)); });
    OnUpdateCommand(res::kCmdStop, [this](ui::CmdUi& c) { c.Enable(IsEnabled(form::kStop)); });
    for (int id : {res::kCmdViewOutputFile, res::kCmdViewSummaryFile})
        OnUpdateCommand(id, [&e](ui::CmdUi& c) { c.Enable(!e.runConfig.outputPath.empty()); });
}

void CVexaView::OnInitialUpdate() {
    if (ui::Frame* frame = ParentFrame()) frame->RecalcLayout();
    ResizeParentToFit(true);
    // The timer drives RefreshForm through the handler set in the constructor.
    SetTimer(kFormTimerId, kFormTimerPeriodMs);
    ValidationEngine& e = *engine_;
    e.ResetValidationState();
    e.display.ResetDisplay(e.Errors());
    // Both limits are set to 5 on every initial update, unlike the per-channel limit kept in
    // MaxLog.
    Engine().errors.maxErrorsPerPacket = 5;
    Engine().errors.maxErrorsPerChannel = 5;
    // Validate and Stop start grey.
    e.display.validateEnabled = false;
    e.display.stopEnabled = false;
    // The stored input type seeds the run configuration; without an app it is 0.
    e.runConfig.ResetRunConfig(app_ != nullptr ? platform::DecimalToInt(app_->SettingRead(SettingKind::InputType)) : 0);
    e.streamState.ResetStreamState();
    e.display.SetText(DisplayText::tmatsErrors, "0");
    RefreshForm();
}

void CVexaView::RefreshForm() {
    // The timer or a post can arrive after the window is gone.
    if (Destroyed()) return;
    // One snapshot is taken, so every control shows the same moment.
    const DisplaySnapshot s = engine_->Snapshot();
    for (const TextControl& t : kTextControls) SetText(t.id, s.Text(t.text));
    SetText(form::kPacketCountAll, Unsigned(s.packetCountAll));
    SetText(form::kPacketCountSelected, Unsigned(s.packetCountSelected));
    SetText(form::kPacketSeqAll, Unsigned(s.packetSeqAll));
    SetText(form::kPacketSeqSelected, Unsigned(s.packetSeqSelected));
    SetText(form::kEfficiencyAll, ui::FormatFloat(s.efficiencyAll));
    SetText(form::kEfficiencySelected, ui::FormatFloat(s.efficiencySelected));
    for (int i = 0; i < kFormCounters; ++i)
        SetText(kCounterControls[i], Unsigned(s.errorCounters[static_cast<std::size_t>(i)]));
    // While the run finishes, both buttons are grey whatever the snapshot says.
    const bool finishing = engine_->State() == RunState::Finishing;
    Enable(form::kValidate, s.validateEnabled && !finishing);
    Enable(form::kStop, s.stopEnabled && !finishing);
    for (int id : kSelectedChannelControls) Show(id, s.selectedChannelShown);
    // The data type is shown along with the selected channel but is never hidden here.
    if (s.selectedChannelShown) Show(form::kDataType, true);
}

// An empty caption sends the box to the application-wide message box.
void CVexaView::PostMessageBox(std::string text) { PostBox(std::move(text), "", BoxIcon::None); }

void CVexaView::PostBox(std::string text, std::string caption, BoxIcon icon) {
    // The posted call owns its text and caption, so they outlive this call.
    ui::PostToUi(this, [text = std::move(text), caption = std::move(caption), icon] {
        if (caption.empty()) ui::AppMessageBox(text, ToUiIcon(icon));
        else ui::MessageBox(nullptr, text, caption, ToUiIcon(icon));
    });
}

void CVexaView::Post(std::function<void()> fn) {
    // Each posted call is followed by a refresh, as command handlers are.
    ui::PostToUi(this, [this, fn = std::move(fn)] {
        fn();
        RefreshForm();
    });
}

void CVexaView::RunEnded(const RunEnd& end) {
    // Every end is kept; only a completed one sets the status bar text.
    lastRunEnd_ = end;
    if (!end.completed) return;
    if (ui::Frame* frame = ParentFrame()) frame->SetMessageText("Validation completed");
}

void CVexaView::OnFileOpen() {
    ValidationEngine& e = *engine_;
    // Greyed while a run is live or finishing; one that comes anyway closes
    // the run and the dialog waits for a later Open.
    if (!e.BeginOpen()) return;
    COpenFilesDlg dialog(e, app_, ParentFrame());
    // Cancel leaves nothing to undo: no run was started.
    if (dialog.DoModal() == ui::kIdOk) e.OnOpenFiles();
}

void CVexaView::OnViewErrorList() {
    const std::string name(kErrorListFile);
    // The working directory's copy wins; it is probed now, not at start.
    if (::access(name.c_str(), R_OK) == 0) {
        ShowTextFile(name);
        return;
    }
    // docsDir is empty without an app or when the machine-wide Common key did not open. It is
    // joined to the name by plain concatenation.
    const std::string docsDir = app_ != nullptr ? app_->Startup().docsDir : std::string();
    if (docsDir.empty()) {
        ui::AppMessageBox(platform::Format("Can't find Error List File '%s'", name.c_str()));
        return;
    }
    ShowTextFile(docsDir + name);
}

void CVexaView::OnViewOutputFile() {
    const CRunConfig& config = engine_->runConfig;
    // Input type 0 is checked before the output path, so such runs get the file list even with no
    // path set.
    if (config.confirmedInputType == 0) {
        // The first argument selects the list: 0 here, 1 in OnViewSummaryFile.
        CViewFilesDlg files(0, nullptr, config);
        files.DoModal();
        return;
    }
    if (config.outputPath.empty()) {
        ui::AppMessageBox("No output file available");
        return;
    }
    if (config.confirmedSpaceDelimited) {
        // The chooser is given the engine's list of outputs.
        CViewOutputFileDlg chooser(nullptr, engine_->Outputs());
        chooser.DoModal();
        return;
    }
    ShowTextFile(config.outputPath);
}

void CVexaView::OnViewSummaryFile() {
    const CRunConfig& config = engine_->runConfig;
    // As for the output file, input type 0 gets the list before any path check.
    if (config.confirmedInputType == 0) {
        CViewFilesDlg files(1, nullptr, config);
        files.DoModal();
        return;
    }
    // Summaries have no Space Delimited chooser; every other run opens the one summary file.
    if (config.summaryPath.empty()) {
        ui::AppMessageBox("No summary file available");
        return;
    }
    ShowTextFile(config.summaryPath);
}

}  // namespace vexa
