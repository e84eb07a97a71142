#include "ui/headless.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/ui/headless.h"
#include "engine/run/engine_state.h"
#include "engine/run/validation_engine.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "ui/headless_choices.h"
#include "ui/headless_options.h"
#include "ui/headless_report.h"
#include "ui/permission.h"
#include "ui/recorder_drives.h"
#include "ui/startup.h"
#include "ui/ui_module_state.h"
#include "ui/vexa_app.h"
#include "ui/vexa_view.h"

namespace vexa {
namespace open_files = res::open_files;

namespace {

using Arguments = HeadlessOptions;

// The registry of the run: the machine's hive read-only, the user's in
// memory, seeded as a returning user who chose these in "Open Files".
platform::RegistryConfig HeadlessRegistry() {
    platform::RegistryConfig config = platform::RegistryConfig::FromEnvironment();
    config.machine.access = platform::HiveAccess::Never;
    config.user.inMemory = true;
    config.user.access = platform::HiveAccess::Always;
    return config;
}

void SeedUserSettings(platform::Registry& registry, const Arguments& args, bool directory) {
    platform::RegistryKey key;
    if (registry.Create(platform::Hive::CurrentUser, kUserKey, key) != platform::RegStatus::Ok) return;
    auto set = [&](const char* name, const std::string& text) { key.Set(name, platform::kRegSz, text + '\0'); };
    set("InputType", directory ? "0" : "1");
    if (directory) set("SourceDir1", args.path);
    set("OutputDir1", args.outputDir);
    set("OutputFile", args.outputFile);
    if (!args.tmats.empty()) set("ExternTMATS1", args.tmats);
    set("UseExtern", args.tmats.empty() ? "1" : "0");
}

// "Open Files" answered as the options chose: back to the disk when the
// stored source directory looked like a recorder drive, the choices, then
// OK; Cancel when OK leaves it open or a choice was refused. The choices
// wait for a dialog that opened without a box: one that could not read
// the TMATS reports that on OK instead.
void AnswerOpenFiles(ui::HeadlessBackend& backend, const Arguments& args, std::size_t& okFrom,
                     std::string& refused) {
    const std::size_t before = backend.Boxes().size();
    backend.AnswerModal(res::kIddOpenFiles, [&backend, &args, &okFrom, &refused, before](ui::Dialog& d,
                                                                                        ui::Driver& driver) {
        if (d.GetCheck(open_files::kOpenRmm)) driver.Click(d, open_files::kOpenDisk);
        if (backend.Boxes().size() == before) refused = MakeChoices(d, driver, backend, args);
        okFrom = backend.Boxes().size();
        if (refused.empty()) driver.Click(d, ui::kIdOk);
        if (d.Ended()) return;
        driver.Pump();
        driver.Click(d, ui::kIdCancel);
    });
}

// SIGINT and SIGTERM stop the run the way the Stop button does, so the
// outputs are closed and the temporary TMATS log goes with the window.
struct HeadlessState {
    std::atomic<int> stopSignal{0};
};

HeadlessState& State() {
    static HeadlessState state;
    return state;
}

extern "C" void OnStopSignal(int signal) { State().stopSignal.store(signal); }

class StopSignals {
public:
    StopSignals() {
        State().stopSignal.store(0);
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // A second signal ends the program at once, as it would have.
        action.sa_flags = SA_RESETHAND;
        // A signal the caller ignores (a background job's SIGINT) stays ignored.
        ::sigaction(SIGINT, nullptr, &int_);
        ::sigaction(SIGTERM, nullptr, &term_);
        if (int_.sa_handler != SIG_IGN) ::sigaction(SIGINT, &action, nullptr);
        if (term_.sa_handler != SIG_IGN) ::sigaction(SIGTERM, &action, nullptr);
    }
    ~StopSignals() {
        ::sigaction(SIGINT, &int_, nullptr);
        ::sigaction(SIGTERM, &term_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction int_ {};
    struct sigaction term_ {};
};

// Pumps until the run's end, pressing Stop once a stop signal came. Stop is
// grey while a file finishes; a directory run may go on after that, so the
// press is tried again until it is taken.
void AwaitRunEnd(ui::Driver& driver, CVexaView& view) {
    bool stopPressed = false;
    while (!view.LastRunEnd()) {
        if (!stopPressed && State().stopSignal.load() != 0) stopPressed = driver.Command(res::kCmdStop);
        driver.PumpWait(std::chrono::milliseconds(100));
    }
}

// Open, Validate, the run's end, then Exit: the user's session.
void Session(ui::Driver& driver, CVexaApp& app, WindowRun& run) {
    driver.Command(res::kCmdOpenFiles);
    auto* view = dynamic_cast<CVexaView*>(app.View());
    if (view != nullptr) {
        run.refusedOutputs = view->Controller().OutputsRefusal();
        run.sourceFiles = view->Controller().runConfig.sourceFiles;
    }
    if (view != nullptr && view->Controller().State() == RunState::Open && State().stopSignal.load() == 0) {
        driver.Command(res::kCmdValidate);
        AwaitRunEnd(driver, *view);
        driver.Pump();
        run.ended = true;
        run.end = *view->LastRunEnd();
        run.outputs = view->Controller().Ledger();
    }
    driver.Pump();
    driver.Command(res::kCmdAppExit);
}

WindowRun RunThroughWindow(const Arguments& args, const StartupState& startup) {
    WindowRun run;
    std::error_code ec;
    const bool directory = std::filesystem::is_directory(args.path, ec);
    run.directory = directory;
    ui::HeadlessBackend backend;
    // quillon would print on standard output; a run from here never lists drives.
    UiModuleState& uiState = UiState();
    RecorderDrives* drivesBefore = uiState.recorderDrives;
    uiState.recorderDrives = &uiState.noDrives;
    {
        CVexaApp app(directory ? std::vector<std::string>{} : std::vector<std::string>{args.path}, startup,
                     HeadlessRegistry());
        SeedUserSettings(app.Registry(), args, directory);
        app.reportRefusal = [](const PermissionAnswer& answer) {
            if (answer.kind == PermissionAnswer::Kind::Failed) std::fprintf(stderr, "%s\n", answer.reason.c_str());
            std::fprintf(stderr, "%s\n", std::string(kRefusalText).c_str());
        };
        if (app.InitInstance() == ui::InitResult::Ok) {
            run.started = true;
            std::size_t okFrom = 0;
            AnswerOpenFiles(backend, args, okFrom, run.refusedChoice);
            backend.SetSession([&](ui::Driver& driver) { Session(driver, app, run); });
            app.Run();
            const auto& boxes = backend.Boxes();
            for (std::size_t i = okFrom; i < boxes.size(); ++i) run.boxes.push_back(boxes[i].text);
        }
    }
    uiState.recorderDrives = drivesBefore;
    return run;
}

// What the dialog would keep off for PATH; an absolute --output-file is
// used as given, so it names the output directory itself.
std::string CheckPaths(HeadlessOptions& args) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!args.tmats.empty() && fs::is_directory(args.path, ec))
        return "--tmats needs PATH to be one recording, not a directory";
    const fs::path file(args.outputFile);
    if (!file.is_absolute()) return {};
    if (!args.outputDir.empty())
        return "--output-file " + args.outputFile + " is absolute: give it without --output-dir";
    if (!file.has_filename()) return "--output-file " + args.outputFile + " names no file";
    args.outputDir = file.parent_path().string();
    args.outputFile = file.filename().string();
    return {};
}

}  // namespace

bool WantsHeadless(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--headless") == 0) return true;
    return false;
}

int RunHeadless(int argc, char** argv) {
    const StartupState startup = ProbeErrorList();
    HeadlessParse parsed = ParseHeadlessOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.options.help) {
        std::fputs(HeadlessUsage(), stdout);
        return 0;
    }
    if (!parsed.ok()) {
        std::fprintf(stderr, "vexa: %s\n%s", parsed.error.c_str(), HeadlessUsageLine());
        return 2;
    }
    Arguments& args = parsed.options;
    namespace fs = std::filesystem;
    std::error_code ec;
    if (const std::string refused = CheckPaths(args); !refused.empty()) {
        std::fprintf(stderr, "vexa: %s\n%s", refused.c_str(), HeadlessUsageLine());
        return 2;
    }
    if (args.outputDir.empty()) args.outputDir = fs::current_path(ec).string();

    // Settings of the dialog's defaults; nothing per-user is read or written.
    ErrorAccounting& errors = Engine().errors;
    errors.maxSameErrorPerChannel = 0;
    errors.maxErrorsPerPacket = 5;
    errors.maxErrorsPerChannel = 5;
    Engine().spaceDelimited = false;

    WindowRun run;
    {
        const StopSignals signals;
        run = RunThroughWindow(args, startup);
        run.stopSignal = State().stopSignal.load();
    }
    if (!run.refusedChoice.empty()) {
        std::fprintf(stderr, "vexa: %s\n", run.refusedChoice.c_str());
        return 2;
    }
    if (!run.refusedOutputs.empty()) {
        std::fprintf(stderr, "vexa: %s\n", run.refusedOutputs.c_str());
        return 2;
    }
    if (!run.started) return 1;
    return Report(run, args.path);
}

const char* HeadlessUsage() { return HeadlessUsageText().c_str(); }

}  // namespace vexa
