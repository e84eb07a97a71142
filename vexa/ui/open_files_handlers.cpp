// The Open Files dialog's control handlers.
#include <filesystem>
#include <vector>

#include "platform/numbers.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/ui/services.h"
#include "engine/run/engine_state.h"
#include "engine/run/validation_engine.h"
#include "res/control_ids.h"
#include "ui/channel_details_dlg.h"
#include "ui/open_files_dlg.h"
#include "ui/select_dir_dlg.h"
#include "ui/vexa_app.h"

namespace vexa {
namespace open_files = res::open_files;
namespace {
// Shown by OnLimitChanged when a typed error limit falls outside 0 to 999; the engine's limit then
// keeps its previous value.
constexpr const char* kLimitMessage = "Please enter number from 0 to 999";
// The room, in characters, given to QueryText when reading the recorded-data directory value.
constexpr std::size_t kRecordedDataDirRoom = 280;
// Controls that only make sense for a single source file; OnSourceFileKind enables them as a group
// and OnSourceDirKind disables them.
constexpr int kFileKindControls[] = {open_files::kSourceFile, open_files::kTmatsFile, open_files::kBrowseTmats,
                                     open_files::kOutputFile};
}  // namespace

// Wires each control notification to its handler: source and option controls through their own
// helpers, the recorder and details buttons here.
void COpenFilesDlg::MapHandlers() {
    MapSourceHandlers();
    MapOptionHandlers();
    OnNotify(ui::Notify::Clicked, open_files::kOpenRmm, [this] { OnOpenRmm(); });
    OnNotify(ui::Notify::Clicked, open_files::kOpenDisk, [this] { OnOpenDisk(); });
    OnNotify(ui::Notify::Clicked, open_files::kDetails, [this] { OnDetails(); });
}

void COpenFilesDlg::MapSourceHandlers() {
    OnNotify(ui::Notify::Clicked, open_files::kSourceDirKind, [this] { OnSourceDirKind(); });
    OnNotify(ui::Notify::Clicked, open_files::kSourceFileKind, [this] { OnSourceFileKind(); });
    OnNotify(ui::Notify::Clicked, open_files::kBrowseSourceFile, [this] { OnBrowseSourceFile(); });
    OnNotify(ui::Notify::Clicked, open_files::kBrowseTmats, [this] { OnBrowseTmats(); });
    OnNotify(ui::Notify::Clicked, open_files::kBrowseSourceDir,
             [this] { OnBrowseDirectory(open_files::kSourceDir, SettingKind::SourceDir); });
    OnNotify(ui::Notify::Clicked, open_files::kBrowseOutputDir,
             [this] { OnBrowseDirectory(open_files::kOutputDir, SettingKind::OutputDir); });
    OnNotify(ui::Notify::SelChange, open_files::kSourceDir, [this] { OnSourceDirSelected(); });
    OnNotify(ui::Notify::SelChange, open_files::kSourceFile, [this] { OnSourceFileSelected(); });
    // A TMATS selection refills the channel list at once, while the browse and source-file
    // handlers post kMsgFillChannelList instead.
    OnNotify(ui::Notify::SelChange, open_files::kTmatsFile, [this] { FillChannelList(); });
    OnUser(kMsgFillChannelList, [this](intptr_t) { FillChannelList(); });
    // The selected entry's leading number becomes the run's selected channel, as ChannelEntries
    // writes each entry as "number) name".
    OnNotify(ui::Notify::SelChange, open_files::kChannelList, [this] {
        engine_.runConfig.selectedChannel = platform::DecimalToInt(GetText(open_files::kChannelList).value_or(""));
    });
}

void COpenFilesDlg::MapOptionHandlers() {
    CRunConfig& config = engine_.runConfig;
    OnNotify(ui::Notify::Clicked, open_files::kBodyChecks, [this] { OnBodiesClicked(); });
    // OnSimClicked gets the run configuration's flag by reference and writes 1 or 0 into it
    // directly.
    OnNotify(ui::Notify::Clicked, open_files::kSimulatedPcm,
             [this, &config] { OnSimClicked(open_files::kSimulatedPcm, config.validateSimPcm); });
    OnNotify(ui::Notify::Clicked, open_files::kSimulated1553,
             [this, &config] { OnSimClicked(open_files::kSimulated1553, config.validateSim1553); });
    OnNotify(ui::Notify::Clicked, open_files::kAllPackets,
             [this, &config] { config.listAllPackets = GetCheck(open_files::kAllPackets) ? 1 : 0; });
    OnNotify(ui::Notify::Clicked, open_files::kVerbose, [this] { OnFormatClicked(false); });
    OnNotify(ui::Notify::Clicked, open_files::kSpaceDelimited, [this] { OnFormatClicked(true); });
    // Each edit re-parses the whole box; an out-of-range value shows kLimitMessage and changes
    // nothing.
    OnNotify(ui::Notify::EditChange, open_files::kMaxErrorsPerPacket,
             [this] { OnLimitChanged(open_files::kMaxErrorsPerPacket, true); });
    OnNotify(ui::Notify::EditChange, open_files::kMaxErrorsPerChannel,
             [this] { OnLimitChanged(open_files::kMaxErrorsPerChannel, false); });
    // Tolerances go to the engine on every edit with no range check, unlike the error limits.
    OnNotify(ui::Notify::EditChange, open_files::kTimePacketTolerance, [this] {
        engine_.timePacketTolerance = platform::DecimalToInt(GetText(open_files::kTimePacketTolerance).value_or(""));
    });
    OnNotify(ui::Notify::EditChange, open_files::kIntraPacketTolerance, [this] {
        engine_.intraPacketTolerance = platform::DecimalToInt(GetText(open_files::kIntraPacketTolerance).value_or(""));
    });
}

// Switches to a directory source: file controls and the channel list are disabled, the list goes
// back to its first entry, selectedChannel to 0, and inputType 0 marks directory input. Directory
// browsing stays off in recorder mode, where the directory list holds recorder drives.
void COpenFilesDlg::OnSourceDirKind() {
    SetCheck(open_files::kSourceDirKind, true);
    SetCheck(open_files::kSourceFileKind, false);
    Enable(open_files::kBrowseSourceDir, !InRecorderMode());
    Enable(open_files::kBrowseSourceFile, false);
    Enable(open_files::kSourceDir, true);
    for (int id : kFileKindControls) Enable(id, false);
    ComboSelect(open_files::kChannelList, 0);
    Enable(open_files::kChannelList, false);
    engine_.runConfig.selectedChannel = 0;
    engine_.runConfig.inputType = 0;
}

// The reverse of OnSourceDirKind: inputType 1 marks single-file input, and selectedChannel is kept
// as it was.
void COpenFilesDlg::OnSourceFileKind() {
    SetCheck(open_files::kSourceDirKind, false);
    SetCheck(open_files::kSourceFileKind, true);
    Enable(open_files::kBrowseSourceDir, false);
    Enable(open_files::kBrowseSourceFile, !InRecorderMode());
    Enable(open_files::kSourceDir, false);
    for (int id : kFileKindControls) Enable(id, true);
    Enable(open_files::kChannelList, true);
    engine_.runConfig.inputType = 1;
}

// A negative result from ComboSelectText means the text is not listed, so it is added as the first
// entry and selected.
void COpenFilesDlg::SelectOrInsert(int id, const std::string& text) {
    if (ComboSelectText(id, text) >= 0) return;
    ComboInsert(id, 0, text);
    ComboSelect(id, 0);
}

// The start folder for file dialogs: the current source file's directory, else the recorded-data
// directory from the machine-wide common key, else the process's current directory.
std::string COpenFilesDlg::FileDialogStart() const {
    std::string dir(platform::DirName(GetText(open_files::kSourceFile).value_or("")));
    if (!dir.empty()) return dir;
    if (app_ != nullptr) {
        // Open only: the key is never created here.
        platform::RegistryKey key;
        if (app_->Registry().Open(platform::Hive::LocalMachine, kCommonKey, key) == platform::RegStatus::Ok) {
            // A missing or empty value falls through to the current directory.
            auto recorded = platform::QueryText(key, kRecordedDataDirValue, kRecordedDataDirRoom);
            if (recorded && !recorded->empty()) return *recorded;
        }
    }
    // This overload reports failure through ec instead of throwing and then returns an empty path,
    // so the start folder is an empty string.
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

// A new source file resets TMATS to the internal entry, and UpdateData(true) reloads sourceFile_
// from the controls before it becomes the run's sourcePath.
void COpenFilesDlg::OnBrowseSourceFile() {
    auto chosen = ui::OpenFileDialog("Select source file", {{"Chapter 10 Files", "*.ch10;*.CH10"}, {"All Files", "*.*"}},
                                     FileDialogStart());
    // A cancel leaves everything unchanged; if several files come back, only the first is used.
    if (!chosen || chosen->empty()) return;
    SelectOrInsert(open_files::kSourceFile, chosen->front());
    ComboSelectText(open_files::kTmatsFile, kUseInternalTmats);
    UpdateData(true);
    engine_.runConfig.sourcePath = sourceFile_;
    PostMessage(kMsgFillChannelList, 0);
}

void COpenFilesDlg::OnBrowseTmats() {
    auto chosen = ui::OpenFileDialog("Select TMATS File", {{"TMATS Files", "*.tmt;*.TMATS"}, {"All Files", "*.*"}},
                                     FileDialogStart());
    if (!chosen || chosen->empty()) return;
    SelectOrInsert(open_files::kTmatsFile, chosen->front());
    UpdateData(true);
    engine_.runConfig.sourcePath = sourceFile_;
    PostMessage(kMsgFillChannelList, 0);
}

// The chooser is seeded with the combo's text, which its OnInitDialog expands the tree along.
void COpenFilesDlg::OnBrowseDirectory(int comboId, SettingKind list) {
    CSelectDirDlg chooser(this);
    chooser.selectedPath = GetText(comboId).value_or("");
    // An empty path, which the chooser reports when no directory item is selected, is treated like
    // a cancel.
    if (chooser.DoModal() != ui::kIdOk || chooser.selectedPath.empty()) return;
    const bool sourceList = list == SettingKind::SourceDir;
    // Recorder drive numbers are kept out of the source-directory recent list, while output
    // directories are always pushed when there is an application.
    if (app_ != nullptr && !(sourceList && InRecorderMode())) app_->RecentListPush(list, chooser.selectedPath);
    SelectOrInsert(comboId, chooser.selectedPath);
    if (sourceList) engine_.runConfig.sourceDir = chooser.selectedPath;
}

// Outside recorder mode the directory is stored and pushed to the recent list; in recorder mode
// the combo holds RecorderDriveEntries text such as "12:  VOL".
void COpenFilesDlg::OnSourceDirSelected() {
    CRunConfig& config = engine_.runConfig;
    config.sourceDir = GetText(open_files::kSourceDir).value_or("");
    if (!InRecorderMode()) {
        if (app_ != nullptr) app_->RecentListPush(SettingKind::SourceDir, config.sourceDir);
        return;
    }
    // Drive numbers may have two digits: the leading number, not one character.
    const int drive = platform::DecimalToInt(config.sourceDir);
    // recorderDrive is zero-based: "12:  VOL" gives drive 12, recorderDrive 11, and then
    // FillRecorderFiles("12").
    config.recorderDrive = drive - 1;
    FillRecorderFiles(std::to_string(drive));
}

void COpenFilesDlg::OnSourceFileSelected() {
    CRunConfig& config = engine_.runConfig;
    // The drive is read again from the directory combo's leading number, zero-based as in
    // OnSourceDirSelected.
    if (InRecorderMode())
        config.recorderDrive = platform::DecimalToInt(GetText(open_files::kSourceDir).value_or("")) - 1;
    ComboSelectText(open_files::kTmatsFile, kUseInternalTmats);
    PostMessage(kMsgFillChannelList, 0);
    config.currentFileIndex = ComboSelection(open_files::kSourceFile);
}

// Clearing body checks also clears both simulated-data boxes and their flags; checking it only
// enables them.
void COpenFilesDlg::OnBodiesClicked() {
    CRunConfig& config = engine_.runConfig;
    const bool on = GetCheck(open_files::kBodyChecks);
    config.validateBodies = on ? 1 : 0;
    EnableBodyOptions(on);
    if (on) return;
    SetCheck(open_files::kSimulatedPcm, false);
    SetCheck(open_files::kSimulated1553, false);
    config.validateSimPcm = 0;
    config.validateSim1553 = 0;
}

// Checking a simulated-data option forces body checks on, both the flag and the box; unchecking it
// clears only its own flag.
void COpenFilesDlg::OnSimClicked(int id, int& flag) {
    if (!GetCheck(id)) {
        flag = 0;
        return;
    }
    flag = 1;
    EnableBodyOptions(true);
    if (!engine_.runConfig.validateBodies) {
        engine_.runConfig.validateBodies = 1;
        SetCheck(open_files::kBodyChecks, true);
    }
}

// Verbose and space-delimited act as a radio pair. Space-delimited output disables
// list-all-packets, clearing it if set, and disables the channel list. Either choice empties the
// channel list and sets selectedChannel to 0.
void COpenFilesDlg::OnFormatClicked(bool spaceDelimited) {
    CRunConfig& config = engine_.runConfig;
    SetCheck(open_files::kVerbose, !spaceDelimited);
    SetCheck(open_files::kSpaceDelimited, spaceDelimited);
    Enable(open_files::kAllPackets, !spaceDelimited);
    Engine().spaceDelimited = spaceDelimited;
    if (spaceDelimited && config.listAllPackets) {
        config.listAllPackets = 0;
        SetCheck(open_files::kAllPackets, false);
    }
    Enable(open_files::kChannelList, !spaceDelimited);
    ComboReset(open_files::kChannelList);
    config.selectedChannel = 0;
}

// For example, "1000" shows the message and keeps the old limit, while "25" with perPacket true
// sets maxErrorsPerPacket to 25.
void COpenFilesDlg::OnLimitChanged(int id, bool perPacket) {
    const int value = platform::DecimalToInt(GetText(id).value_or(""));
    if (value < 0 || value > 999) {
        ui::AppMessageBox(kLimitMessage);
        return;
    }
    ErrorAccounting& errors = Engine().errors;
    (perPacket ? errors.maxErrorsPerPacket : errors.maxErrorsPerChannel) = value;
}

void COpenFilesDlg::OnDetails() {
    // UpdateData(true) first, so sourceFile_ holds the combo's current text.
    UpdateData(true);
    // A directory source shows the channels of the file its list was read from.
    const CRunConfig& config = engine_.runConfig;
    CChannelDetailsDlg details(engine_, config.inputType == 1 ? sourceFile_ : config.sourcePath, this);
    details.DoModal();
}

}  // namespace vexa
