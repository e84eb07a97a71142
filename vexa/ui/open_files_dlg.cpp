/*
 * The "Open Files" dialog fills the engine's run configuration: a file, a directory or a recorder
 * drive as the source, an external or internal TMATS, the output location, a channel filter, the
 * body-check options and the time tolerances. On opening, OnInitDialog reads the stored settings
 * and tolerances into member strings and into runConfig, and enables controls for the source kind.
 * It also fills the channel list from the engine's channel info, then UpdateData(false) pushes the
 * members to the controls. On OK the control values are read back and the engine judges them. If
 * it accepts, the settings are stored and the dialog closes; if not, it focuses a control and
 * stays open.
 */
#include "ui/open_files_dlg.h"

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/ui/services.h"
#include "quillon.h"
#include "engine/run/engine_state.h"
#include "engine/run/validation_engine.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "ui/open_files_lists.h"
#include "ui/ui_module_state.h"
#include "ui/vexa_app.h"

namespace vexa {
namespace open_files = res::open_files;
namespace {

// Used when no tolerance is stored, or when the stored one is not above zero.
constexpr int kDefaultTolerance = 5;
// Room passed to the registry query when a tolerance value is read.
constexpr std::size_t kToleranceRoom = 260;

// The controls a directory source turns off and a single file turns on.
constexpr int kFileKindControls[] = {open_files::kSourceFile,  open_files::kBrowseSourceFile, open_files::kTmatsFile,
                                     open_files::kBrowseTmats, open_files::kOutputFile,       open_files::kChannelList};
// The controls that follow "Validate Format of Packet Data".
constexpr int kBodyOptionControls[] = {
    open_files::kMaxErrorsPerPacket,       open_files::kMaxErrorsPerChannel, open_files::kMaxErrorsPerPacketLabel,
    open_files::kMaxErrorsPerChannelLabel, open_files::kSimulatedPcm,        open_files::kSimulated1553};

}  // namespace

COpenFilesDlg::COpenFilesDlg(ValidationEngine& engine, CVexaApp* app, ui::Window* owner)
    : ui::Dialog(res::kIddOpenFiles, owner), engine_(engine), app_(app) {
    // Without an app, or with no stored name, the output file falls back to "validate.log".
    outputFile_ = app_ != nullptr ? app_->SettingRead(SettingKind::OutputFile) : std::string();
    if (outputFile_.empty()) outputFile_ = "validate.log";
    maxSame_ = Engine().errors.maxSameErrorPerChannel;
    MapHandlers();
}

// Pairs each member with its control for UpdateData; OnOK calls UpdateData(true) before it reads
// any member.
void COpenFilesDlg::DoDataExchange(ui::DataExchange& dx) {
    dx.ComboText(open_files::kSourceDir, sourceDir_);
    dx.ComboText(open_files::kSourceFile, sourceFile_);
    dx.ComboText(open_files::kTmatsFile, tmats_);
    dx.ComboText(open_files::kOutputDir, outputDir_);
    dx.Text(open_files::kOutputFile, outputFile_);
    dx.ComboText(open_files::kChannelList, channel_);
    dx.Check(open_files::kAllPackets, listAll_);
    dx.Check(open_files::kBodyChecks, bodies_);
    dx.Check(open_files::kSimulatedPcm, simPcm_);
    dx.Check(open_files::kSimulated1553, sim1553_);
    dx.Text(open_files::kMaxErrorsPerPacket, maxPerPacket_);
    dx.Text(open_files::kMaxErrorsPerChannel, maxPerChannel_);
    dx.Text(open_files::kIntraPacketTolerance, intraTolerance_);
    dx.Text(open_files::kTimePacketTolerance, timeTolerance_);
    dx.Int(open_files::kMaxSameError, maxSame_);
}

// Any nonzero value counts as recorder mode.
bool COpenFilesDlg::InRecorderMode() const { return engine_.runConfig.sourceIsRecorder != 0; }

// --- opening -----------------------------------------------------------------

bool COpenFilesDlg::OnInitDialog() {
    CRunConfig& config = engine_.runConfig;
    SetText(open_files::kOutputFile, outputFile_);
    // The dialog knows two kinds; any stored kind but a directory is a file.
    config.inputType = config.inputType != 0 ? 1 : 0;
    InitRecorderButton();
    // Disk is the starting mode; InitSources may switch to the recorder further down.
    config.sourceIsRecorder = 0;
    SetCheck(open_files::kOpenDisk, true);
    {
        // Open only: the dialog never creates the machine-wide key.
        platform::RegistryKey key;
        // The recorder button is turned off when there is no app or the machine-wide key cannot be
        // opened.
        if (app_ == nullptr ||
            app_->Registry().Open(platform::Hive::LocalMachine, kFamilyKey, key) != platform::RegStatus::Ok)
            Enable(open_files::kOpenRmm, false);
    }
    InitTolerances();
    InitFormat();
    // Must come before FillChannelList, which reads the source and TMATS texts that InitSources
    // puts into the combos.
    InitSources();
    // With space-delimited output, InitFormat has already emptied the list and cleared the channel
    // filter, so it is not filled here.
    if (!Engine().spaceDelimited) FillChannelList();
    InitOptions();
    ShowSourceKind();
    // Comes last, so the members set by the steps above reach their controls together.
    UpdateData(false);
    CenterWindow();
    return true;
}

void COpenFilesDlg::InitRecorderButton() {
    UiModuleState& state = UiState();
    // The flag lives in UiModuleState, so once the error-list file has been found readable, the
    // button stays off at every later opening, even if the file is gone.
    if (state.recorderButtonOff) {
        Enable(open_files::kOpenRmm, false);
    } else if (::access(std::string(kErrorListFile).c_str(), R_OK) == 0) {
        Enable(open_files::kOpenRmm, false);
        state.recorderButtonOff = true;
    }
}

int COpenFilesDlg::ReadTolerance(const char* name, std::string& text) {
    // The text starts as "5", and the value stays 5 unless a stored value says otherwise.
    text = platform::Format("%d", kDefaultTolerance);
    int value = kDefaultTolerance;
    if (app_ == nullptr) return value;
    platform::RegistryKey key;
    // Create, unlike the Open used for the machine-wide key, so reading a tolerance goes through
    // Create on the user key.
    if (app_->Registry().Create(platform::Hive::CurrentUser, kUserKey, key) != platform::RegStatus::Ok) return value;
    platform::RegValueData data;
    // A missing value, or one of a single byte such as a lone terminator, keeps the default.
    if (key.Query(name, kToleranceRoom, data) != platform::RegStatus::Ok || data.data.size() <= 1) return value;
    // The text is cut at the first NUL; a stored "12\0" shows "12" and gives 12.
    text = data.data.substr(0, data.data.find('\0'));
    // A stored "0" or a negative value shows as stored with the default in force.
    if (platform::DecimalToInt(text) > 0) value = platform::DecimalToInt(text);
    return value;
}

void COpenFilesDlg::InitTolerances() {
    // Each opening overwrites the engine's tolerances with the stored ones, or with 5.
    engine_.timePacketTolerance = ReadTolerance(kTimePacketToleranceValue, timeTolerance_);
    engine_.intraPacketTolerance = ReadTolerance(kIntraPacketToleranceValue, intraTolerance_);
}

void COpenFilesDlg::InitFormat() {
    CRunConfig& config = engine_.runConfig;
    // Space-delimited output turns off all-packets and clears both the flag and the channel
    // filter.
    if (Engine().spaceDelimited) {
        SetCheck(open_files::kSpaceDelimited, true);
        Enable(open_files::kAllPackets, false);
        config.listAllPackets = 0;
        ComboReset(open_files::kChannelList);
        config.selectedChannel = 0;
    } else {
        SetCheck(open_files::kVerbose, true);
        Enable(open_files::kAllPackets, true);
    }
    listAll_ = config.listAllPackets;
    // Enabled in both branches; ShowSourceKind disables it afterwards for a directory source.
    Enable(open_files::kChannelList, true);
}

void COpenFilesDlg::InitSources() {
    CRunConfig& config = engine_.runConfig;
    if (app_ != nullptr) app_->RecentListFill(SettingKind::Input, *this, open_files::kSourceFile);
    // With no source yet, the start-up source is used and put into the combo. With a stored
    // source, a non-empty combo text replaces it.
    if (config.sourcePath.empty()) {
        config.sourcePath = app_ != nullptr ? app_->Startup().initialSource : std::string();
        if (!config.sourcePath.empty()) SelectOrInsert(open_files::kSourceFile, config.sourcePath);
    } else if (!GetText(open_files::kSourceFile).value_or("").empty()) {
        config.sourcePath = *GetText(open_files::kSourceFile);
    }
    sourceFile_ = GetText(open_files::kSourceFile).value_or("");

    if (app_ != nullptr) app_->RecentListFill(SettingKind::ExternTMATS, *this, open_files::kTmatsFile);
    // The internal-TMATS entry is appended after the recent files.
    ComboAdd(open_files::kTmatsFile, kUseInternalTmats);
    // StoreSettings writes "1" to this setting when the internal entry was chosen, so a nonzero
    // value selects that entry again.
    if (app_ != nullptr && platform::DecimalToInt(app_->SettingRead(SettingKind::UseExtern)) != 0)
        ComboSelectText(open_files::kTmatsFile, kUseInternalTmats);
    // When nothing is selected, entry 0 is taken, so the TMATS combo always has a selection.
    if (ComboSelection(open_files::kTmatsFile) < 0) ComboSelect(open_files::kTmatsFile, 0);
    tmats_ = GetText(open_files::kTmatsFile).value_or("");
    config.tmatsSource = tmats_;

    if (app_ != nullptr) {
        app_->RecentListFill(SettingKind::SourceDir, *this, open_files::kSourceDir);
        app_->RecentListFill(SettingKind::OutputDir, *this, open_files::kOutputDir);
    }
    sourceDir_ = GetText(open_files::kSourceDir).value_or("");
    outputDir_ = GetText(open_files::kOutputDir).value_or("");
    const std::string first = ComboEntry(open_files::kSourceDir, 0);
    // A first source-directory entry of the form digit 1-9 then ':' (such as "3:") switches the
    // dialog into recorder mode, as if the recorder button had been clicked.
    if (first.size() >= 2 && first[1] == ':' && first[0] >= '1' && first[0] <= '9') {
        SetCheck(open_files::kOpenRmm, true);
        OnOpenRmm();
        config.sourceIsRecorder = 1;
    }
}

void COpenFilesDlg::InitOptions() {
    CRunConfig& config = engine_.runConfig;
    bodies_ = config.validateBodies;
    simPcm_ = config.validateSimPcm;
    sim1553_ = config.validateSim1553;
    // The body options are usable only while body validation is on.
    EnableBodyOptions(config.validateBodies != 0);
    // The limits are atomics in the engine, so they are read once with load() and kept as text.
    maxPerPacket_ = platform::Format("%d", Engine().errors.maxErrorsPerPacket.load());
    maxPerChannel_ = platform::Format("%d", Engine().errors.maxErrorsPerChannel.load());
}

void COpenFilesDlg::EnableBodyOptions(bool on) {
    for (int id : kBodyOptionControls) Enable(id, on);
}

void COpenFilesDlg::ShowSourceKind() {
    CRunConfig& config = engine_.runConfig;
    // inputType 1 is a file: the file controls are enabled and the directory controls disabled,
    // and the two radios are checked to match.
    const bool file = config.inputType == 1;
    Enable(open_files::kSourceDir, !file);
    Enable(open_files::kBrowseSourceDir, !file);
    SetCheck(open_files::kSourceDirKind, !file);
    for (int id : kFileKindControls) Enable(id, file);
    SetCheck(open_files::kSourceFileKind, file);
}

// --- channel list --------------------------------------------------------------

void COpenFilesDlg::FillChannelList() {
    CRunConfig& config = engine_.runConfig;
    // Only the texts it needs: while the dialog opens, the other controls
    // are not loaded yet and must not overwrite the values being set up.
    sourceFile_ = GetText(open_files::kSourceFile).value_or("");
    tmats_ = GetText(open_files::kTmatsFile).value_or("");
    outputDir_ = GetText(open_files::kOutputDir).value_or("");
    outputFile_ = GetText(open_files::kOutputFile).value_or("");
    // Only a file source takes its path from the combo; a directory source keeps its stored path.
    if (config.inputType == 1) config.sourcePath = sourceFile_;
    config.tmatsSource = tmats_;
    // With no source there is nothing to list, and the list keeps what it held.
    if (config.sourcePath.empty()) return;
    std::string message;
    const CHAN_INFO* info = nullptr;
    {
        ui::WaitCursor wait;
        // The channel-list request is given the output directory, without trailing separators,
        // joined with the output file name.
        const std::string prefix =
            platform::JoinPath(platform::StripTrailingSeparators(outputDir_), outputFile_);
        info = engine_.AcquireChannelList(prefix, &message);
    }
    // On failure the engine's message is shown, and the old list stays as it was.
    if (info == nullptr) {
        ui::AppMessageBox(message);
        return;
    }
    ComboReset(open_files::kChannelList);
    int selected = 0;
    const std::vector<std::string> entries = ChannelEntries(info);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ComboAdd(open_files::kChannelList, entries[i]);
        // Entry 0 is skipped, and a saved channel is matched by number. For example,
        // selectedChannel 7 with entries "All", "3", "7" selects index 2.
        if (i > 0 && config.selectedChannel != 0 && platform::DecimalToInt(entries[i]) == config.selectedChannel)
            selected = static_cast<int>(i);
    }
    // A channel the new list lacks is not filtered for.
    if (selected == 0) config.selectedChannel = 0;
    ComboSelect(open_files::kChannelList, selected);
    // channel_ is taken from the text now shown, so UpdateData(false) does not restore an old one.
    channel_ = GetText(open_files::kChannelList).value_or("");
}

// --- recorder drives -----------------------------------------------------------

void COpenFilesDlg::OnOpenRmm() {
    CRunConfig& config = engine_.runConfig;
    // A scan's earlier files must not open as recorder files.
    config.sourceFiles.clear();
    config.recorderFileSizes.clear();
    ComboReset(open_files::kSourceDir);
    ComboReset(open_files::kSourceFile);
    Enable(open_files::kBrowseSourceDir, false);
    Enable(open_files::kBrowseSourceFile, false);
    // -1 means no drive is chosen, and it stays so when FillRecorderDrives finds none.
    config.recorderDrive = -1;
    FillRecorderDrives();
    Enable(open_files::kOpenDisk, true);
    SetCheck(open_files::kOpenDisk, false);
    // A recorder source is shown as the directory kind, with the file kind unchecked.
    SetCheck(open_files::kSourceDirKind, true);
    SetCheck(open_files::kSourceFileKind, false);
    config.sourceIsRecorder = 1;
    config.currentFileIndex = 0;
}

void COpenFilesDlg::FillRecorderDrives() {
    RecorderDrives& drives = UiState().Drives();
    // Any drive opened before is closed first.
    drives.CloseDrive();
    std::vector<char> driveList(QUILLON_DRIVE_LIST_ROOM, '\0');
    std::vector<char> volumeList(QUILLON_VOLUME_LIST_ROOM, '\0');
    drives.DrivesVolumeNames(driveList.data(), volumeList.data());
    // The last byte of each buffer is forced to NUL, so parsing the lists stops inside the buffer.
    driveList.back() = '\0';
    volumeList.back() = '\0';
    const std::vector<RecorderDriveEntry> entries = RecorderDriveEntries(driveList.data(), volumeList.data());
    // With no drives, the source directory stays empty and recorderDrive stays -1.
    if (entries.empty()) return;
    Enable(open_files::kSourceDir, true);
    for (const RecorderDriveEntry& e : entries) ComboAdd(open_files::kSourceDir, e.text);
    ComboSelect(open_files::kSourceDir, 0);
    // Entry numbers count from 1, but recorderDrive counts from 0: a first entry numbered 2 stores
    // 1 and lists the files of "2".
    engine_.runConfig.recorderDrive = entries.front().number - 1;
    FillRecorderFiles(platform::Format("%d", entries.front().number));
}

void COpenFilesDlg::FillRecorderFiles(const std::string& drive) {
    CRunConfig& config = engine_.runConfig;
    ComboReset(open_files::kSourceFile);
    std::vector<char> fileList(QUILLON_FILE_LIST_ROOM, '\0');
    // Sizes are indexed like the names, and the name list is capped at QUILLON_MAX_FILES, so
    // sizes[i] stays in range.
    std::vector<int64_t> sizes(QUILLON_MAX_FILES, 0);
    UiState().Drives().FilesSizes(drive.c_str(), fileList.data(), sizes.data());
    fileList.back() = '\0';
    config.nextFileIndex = 0;
    config.sourceFiles.clear();
    config.recorderFileSizes.clear();
    const std::vector<std::string> names = RecorderFileNames(fileList.data(), QUILLON_MAX_FILES);
    for (std::size_t i = 0; i < names.size(); ++i) {
        ComboAdd(open_files::kSourceFile, names[i]);
        // sourceFiles and recorderFileSizes grow together, so one index names a file and its size.
        config.sourceFiles.push_back(names[i]);
        config.recorderFileSizes.push_back(sizes[i]);
    }
    ComboSelect(open_files::kSourceFile, 0);
    config.currentFileIndex = 0;
}

void COpenFilesDlg::OnOpenDisk() {
    CRunConfig& config = engine_.runConfig;
    // Read before sourceIsRecorder is cleared below.
    const bool fromRecorder = InRecorderMode();
    ComboReset(open_files::kSourceDir);
    Enable(open_files::kBrowseSourceDir, true);
    if (app_ != nullptr) app_->RecentListFill(SettingKind::SourceDir, *this, open_files::kSourceDir);
    SetCheck(open_files::kOpenRmm, false);
    SetCheck(open_files::kOpenDisk, true);
    config.sourceDir = GetText(open_files::kSourceDir).value_or("");
    // A directory is pushed to the recent list only when the dialog was not in recorder mode.
    if (!fromRecorder && app_ != nullptr && !config.sourceDir.empty())
        app_->RecentListPush(SettingKind::SourceDir, config.sourceDir);
    // Leaving recorder mode drops the recorder's files from the source list.
    if (fromRecorder) ComboReset(open_files::kSourceFile);
    config.sourceIsRecorder = 0;
}

// --- OK ------------------------------------------------------------------------

void COpenFilesDlg::OnOK() {
    // Reads the controls into the members first, so the engine judges what is on screen.
    UpdateData(true);
    OpenFilesTexts texts;
    texts.tmats = tmats_;
    texts.sourceFile = sourceFile_;
    texts.sourceDir = sourceDir_;
    texts.outputDir = outputDir_;
    texts.outputFile = outputFile_;
    OpenFilesFailure failure = OpenFilesFailure::None;
    if (!engine_.OpenFilesOk(texts, &failure)) {
        // Each failure focuses the control to correct; TMATS and output failures leave the focus
        // where it is.
        switch (failure) {
            case OpenFilesFailure::BadDirectory: SetFocus(open_files::kSourceDir); break;
            case OpenFilesFailure::NoChannelInfo:
            case OpenFilesFailure::EmptySource:
            case OpenFilesFailure::SourceNotFound: SetFocus(open_files::kSourceFile); break;
            case OpenFilesFailure::TmatsMissing:
            case OpenFilesFailure::OutputsRefused:
            case OpenFilesFailure::None: break;
        }
        // The dialog stays open, and no settings are stored.
        return;
    }
    StoreSettings();
    // The same-error limit reaches the engine only when OK is accepted.
    Engine().errors.maxSameErrorPerChannel = maxSame_;
    EndDialog(ui::kIdOk);
}

void COpenFilesDlg::StoreSettings() {
    const CRunConfig& config = engine_.runConfig;
    // A recorder-mode run stores no source settings, but its tolerances are still written.
    if (app_ != nullptr && !config.sourceIsRecorder) {
        app_->SettingWrite(SettingKind::InputType, platform::Format("%d", config.inputType));
        app_->SettingWrite(SettingKind::OutputFile, outputFile_);
        if (!config.sourcePath.empty()) app_->RecentListPush(SettingKind::Input, config.sourcePath);
        const bool internal = tmats_ == kUseInternalTmats;
        if (!tmats_.empty() && !internal) app_->RecentListPush(SettingKind::ExternTMATS, tmats_);
        app_->SettingWrite(SettingKind::UseExtern, internal ? "1" : "0");
    }
    WriteTolerance(kTimePacketToleranceValue, engine_.timePacketTolerance);
    WriteTolerance(kIntraPacketToleranceValue, engine_.intraPacketTolerance);
}

void COpenFilesDlg::WriteTolerance(const char* name, int value) {
    if (app_ == nullptr) return;
    platform::RegistryKey key;
    if (app_->Registry().Create(platform::Hive::CurrentUser, kUserKey, key) != platform::RegStatus::Ok) return;
    // A negative value is written as 0; ReadTolerance then shows "0" with the default of 5 in
    // force.
    const std::string text = platform::Format("%u", static_cast<unsigned>(value < 0 ? 0 : value));
    // Stored with its terminator, which ReadTolerance cuts at the first NUL.
    key.Set(name, platform::kRegSz, text + '\0');
    key.Close();
}

}  // namespace vexa
