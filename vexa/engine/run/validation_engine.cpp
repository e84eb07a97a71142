/*
 * Drives validation runs for the window: choosing a source (a single file, or each *.ch10 file of
 * a directory in turn), acquiring its TMATS channel record, opening the outputs, starting a reader
 * and a processor thread per file, and finishing each file on whichever worker leaves last.
 * RunControl's state gates the workers, and a generation counter, moved on by BeginOpen, lets
 * posts and next-file steps of an ended run recognise themselves and do nothing. Each file's
 * threads live in a FileRun, and replaced runs wait in finishedRuns_ until joined. A run is opened
 * by BeginOpen, OpenFilesOk and OnOpenFiles in that order, then Validate releases the processor,
 * and the ledger records each output as written whole or failed.
 */
#include "engine/run/validation_engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/format.h"
#include "platform/path.h"
#include "engine/run/check_sections.h"
#include "engine/run/file_run.h"
#include "engine/framing/frame.h"
#include "engine/run/output_guard.h"

namespace vexa {

// run_ receives references to engine members and a callback that puts each file a section writes
// into the ledger. The body checks read the TMATS record through run_ each time they ask, so a
// later acquisition is seen without reinstalling them. alive_ is the token that PostToUi's posts
// check.
ValidationEngine::ValidationEngine(EngineHost& host, tessin::RecordingInput& input, EngineSeams* seams)
    : host_(host), input_(input), shared_(Engine()), tmats_(input),
      run_(host, shared_.errors, shared_.listing, shared_.spaceDelimited, outputs_, display, runConfig, streamState,
           [this](const std::string& path) { NoteWritten(path); }),
      frame_(std::make_unique<Frame>(run_)),
      bodyChecks_(std::make_unique<EngineBodyChecks>([this] { return run_.tmatsInfo; }, runConfig,
                                                     intraPacketTolerance, shared_.errors)),
      alive_(std::make_shared<char>(0)) {
    // Without this pointer TimePacketTolerance falls back to 5.
    run_.timePacketTolerance = &timePacketTolerance;
    // Failures the outputs report go into the ledger under ledgerMutex_.
    outputs_.noteFailed = [this](const FailedOutput& failed) { NoteFailed(failed); };
    display.SetText(DisplayText::tmatsErrors, "0");
    // Starts as a directory run (InputType 0) with listing off and the stream buffers cleared.
    runConfig.ResetRunConfig();
    streamState.ResetStreamState();
    // Seams are filled last, once frame_, run_ and bodyChecks_ exist, because they hand out
    // pointers to them.
    if (seams != nullptr) FillSeams(*seams);
}

// Takes the validator and run hook the seams supply, and hands back the engine's frame, run
// context, body checks and callables that reach AppendAndValidate and CurrentRun directly.
void ValidationEngine::FillSeams(EngineSeams& seams) {
    validator_ = seams.validator;
    runHookProbe_ = seams.runHook;
    seams.frame = frame_.get();
    seams.run = &run_;
    seams.bodyChecks = bodyChecks_.get();
    seams.appendAndValidate = [this](int status, int count, const uint8_t* buffer,
                                     const std::function<void()>& release) {
        return AppendAndValidate(status, count, buffer, release);
    };
    // Sets up what opening and validating would, without threads: packet count zero, an empty work
    // area, the body checks installed and the state Validating, so WorkersGo holds.
    seams.beginFrameTest = [this] {
        run_.runPacketCount = 0;
        frame_->EmptyWorkArea();
        InstallBodyChecks();
        control_.Set(RunState::Validating);
    };
    seams.currentRun = [this] { return CurrentRun(); };
}

// EndLiveRun waits for the current file's finish, so the summary and the removal of the temporary
// log happen before members go. The listing's body-check pointer is cleared only while it still
// points at this engine's object.
ValidationEngine::~ValidationEngine() {
    EndLiveRun();
    if (shared_.listing.bodyChecks == bodyChecks_.get()) shared_.listing.bodyChecks = nullptr;
    // With the token gone, every post still queued finds it expired and skips its work.
    alive_.reset();
}

// --- posts -------------------------------------------------------------------

void ValidationEngine::PostToUi(std::function<void()> fn) {
    // Posts hold only a weak reference: one that runs after the engine is destroyed skips fn,
    // which captures this.
    std::weak_ptr<char> alive = alive_;
    host_.Post([alive, fn = std::move(fn)] {
        if (alive.lock()) fn();
    });
}

void ValidationEngine::PostBox(std::string text, std::string caption, BoxIcon icon) {
    host_.PostBox(std::move(text), std::move(caption), icon);
}

// Only the first quiet-end text of a run is kept; later ones are dropped until BeginOpen clears
// it.
void ValidationEngine::NoteQuietEnd(const char* text) {
    std::lock_guard lock(quietMutex_);
    if (quietEnd_.empty()) quietEnd_ = text;
}

// The end report is assembled when the post runs, so it sees filesValidated_ and the quiet-end
// text as they are then.
void ValidationEngine::PostRunEnd(uint64_t generation, bool completed) {
    PostToUi([this, generation, completed] {
        if (generation != generation_.load()) return;  // a run that is no longer current
        if (completed) {
            display.SetText(DisplayText::status, "Validation completed");
            display.stopEnabled = false;
        }
        RunEnd end;
        end.completed = completed;
        {
            std::lock_guard lock(quietMutex_);
            end.quietEnd = quietEnd_;
        }
        end.directoryRun = runConfig.inputType == 0;
        end.filesValidated = filesValidated_.load();
        // A single-file run counts as one file; a directory run counts every source scanned, so a
        // stop after the third of five reports 3 of 5.
        end.filesTotal = end.directoryRun ? static_cast<int>(runConfig.sourceFiles.size()) : 1;
        host_.RunEnded(end);
    });
}

// --- run control ---------------------------------------------------------------

std::shared_ptr<FileRun> ValidationEngine::CurrentRun() const {
    std::lock_guard lock(runMutex_);
    return currentRun_;
}

// The previous FileRun goes to finishedRuns_ so its threads are still joined later. The new one
// carries the current generation, so its posts can tell when they are stale.
void ValidationEngine::StartFileRun(bool resumeProcessor) {
    auto run = std::make_shared<FileRun>(generation_.load());
    {
        std::lock_guard lock(runMutex_);
        if (currentRun_) finishedRuns_.push_back(currentRun_);
        currentRun_ = run;
    }
    // The raw pointer stays valid because currentRun_ or finishedRuns_ holds the shared_ptr until
    // the threads are joined.
    FileRun* r = run.get();
    // The processor is held until Resume, and the reader starts at once to read ahead.
    // resumeProcessor releases the processor immediately when validation is already under way, as
    // for the next file of a directory run.
    r->processor.Start([this, r] { ProcessorThread(*r); }, true);
    r->reader.Start([this, r] { ReaderThread(*r); }, false);
    if (resumeProcessor) r->processor.Resume();
}

// Only threads that have finished their file are joined here: the join
// waits for nothing but their return.
void ValidationEngine::JoinFinishedRuns() {
    // Swapping under the lock lets the joins happen without holding runMutex_, which CurrentRun
    // needs.
    std::vector<std::shared_ptr<FileRun>> runs;
    {
        std::lock_guard lock(runMutex_);
        runs.swap(finishedRuns_);
    }
    for (auto& run : runs) {
        run->reader.Join();
        run->processor.Join();
    }
}

void ValidationEngine::JoinCurrentRun() {
    if (auto run = CurrentRun()) {
        run->reader.Join();
        run->processor.Join();
    }
}

bool ValidationEngine::RequestFinish() {
    // Listing stops with the request, before the processor sees it.
    if (control_.WorkersGo()) streamState.listingOn = false;
    // Only Open or Validating move to Finishing; an Idle or already finishing run returns false
    // with nothing else done.
    if (!control_.RequestFinish()) return false;
    if (auto run = CurrentRun()) {
        // Cancelling the events and resuming the processor lets a processor held at its gate in
        // Open still reach the finish path.
        run->CancelEvents();
        run->processor.Resume();
    }
    return true;
}

// The one wait of the run control: at the engine's end, so that neither the
// summary nor the removal of the temporary log is lost when the program
// exits while a run finishes.
void ValidationEngine::EndLiveRun() {
    // A next-file step already posted then ends the run instead of opening the next file.
    continueWithNextFile_ = false;
    RequestFinish();
    // Blocks until FinishFile opens `finished` for the current FileRun.
    if (auto run = CurrentRun()) run->finished.Wait();
    JoinCurrentRun();
    JoinFinishedRuns();
    // A next-file handle that no step has taken is closed here; that step will then find it gone
    // and do nothing.
    ClosePendingHandle();
    control_.Set(RunState::Idle);
}

// The caller owns the handle only while it is still the pending one of the same generation.
// Clearing it makes the take happen once, so ClosePendingHandle and a next-file step never both
// close it.
bool ValidationEngine::TakePendingHandle(uint64_t generation, int handle) {
    std::lock_guard lock(pendingMutex_);
    if (pendingNextHandle_ != handle || pendingGeneration_ != generation) return false;
    pendingNextHandle_ = -1;
    return true;
}

// The handle is swapped out under the lock and closed outside it; afterwards TakePendingHandle for
// it fails.
void ValidationEngine::ClosePendingHandle() {
    int handle = -1;
    {
        std::lock_guard lock(pendingMutex_);
        std::swap(handle, pendingNextHandle_);
    }
    if (handle >= 0) input_.Close(handle);
}

// nextFileIndex already counts the current file, so the first of five shows (1/5).
void ValidationEngine::ShowRunStatus() {
    display.SetText(DisplayText::source,
                    platform::Format("Source File (%d/%d): %s", runConfig.nextFileIndex,
                                     static_cast<int>(runConfig.sourceFiles.size()), runConfig.sourcePath.c_str()));
    display.SetText(DisplayText::log, "Output: " + runConfig.outputPath);
}

// Only the validation log's handle decides the result. The TMATS log path comes from the last
// acquisition, so this call follows ReadTmatsInfo.
bool ValidationEngine::OpenRunOutputs() {
    OutputOpenRequest request;
    request.outputPath = runConfig.outputPath;
    request.sourcePath = runConfig.sourcePath;
    request.tmatsLogPath = tmats_.LogPath();
    request.spaceDelimited = run_.SpaceDelimited();
    request.title = host_.WindowTitle();
    request.clock = clock;
    outputs_.OpenOutputFiles(request, host_);
    return outputs_.outputHandle.IsOpen();
}

void ValidationEngine::NoteWritten(const std::string& path) {
    std::lock_guard lock(ledgerMutex_);
    ledger_.NoteWritten(path);
}

void ValidationEngine::NoteFailed(const FailedOutput& failed) {
    std::lock_guard lock(ledgerMutex_);
    ledger_.NoteFailed(failed);
}

// Returns a copy taken under the lock, so callers can read it while workers keep noting files.
OutputLedger ValidationEngine::Ledger() const {
    std::lock_guard lock(ledgerMutex_);
    return ledger_;
}

namespace {
using platform::StripTrailingSeparators;
// Without O_NONBLOCK a FIFO with no writer would block the dialog's OK.
bool CanOpenForReading(const std::string& path) {
    // Only the open is tried; the descriptor is closed at once and nothing is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}
}  // namespace

// On success the frame's channel table is pre-filled, and the stream rules get the revision (7
// when the record's revision is not a kept one) and the row count. On failure none of these change
// and run_.tmatsInfo is null.
const CHAN_INFO* ValidationEngine::AcquireChannelList(const std::string& prefix, std::string* message) {
    run_.tmatsInfo = tmats_.ReadTmatsInfo(runConfig, 0, runConfig.sourcePath, prefix, message);
    if (!run_.tmatsInfo) return nullptr;
    frame_->PrefillChannelTable(run_.tmatsInfo);
    run_.streamRules.tmatsRevision = tmats_.Revision();
    run_.streamRules.dataTypeRowCount = tmats_.DataTypeRowCount();
    display.SetText(DisplayText::versionInfo, tmats_.VersionInfoText());
    return run_.tmatsInfo;
}

// The dialog's channel list: acquisition and pre-fill.
void ValidationEngine::FillChannelList(const std::string& logPrefix) {
    // Without a source nothing is read, and run_.tmatsInfo keeps whatever it held.
    if (runConfig.sourcePath.empty()) return;
    std::string message;
    if (!AcquireChannelList(logPrefix, &message)) PostBox(message, "", BoxIcon::None);
}

// The source of the run and its channel list; the failed check (its box is
// posted), or None.
OpenFilesFailure ValidationEngine::SelectSource(const OpenFilesTexts& texts, const std::string& outputDir,
                                                const std::string& logPrefix) {
    if (runConfig.inputType == 1) {
        // An empty source keeps the channel record of an earlier choice, so
        // its own message below can be reached.
        runConfig.sourcePath = texts.sourceFile;
        FillChannelList(logPrefix);
        if (!run_.tmatsInfo) {
            PostBox("Please select a valid source file", "", BoxIcon::None);
            return OpenFilesFailure::NoChannelInfo;
        }
        if (texts.sourceFile.empty()) {
            PostBox("Please enter or select a valid source file", "", BoxIcon::None);
            return OpenFilesFailure::EmptySource;
        }
        return OpenFilesFailure::None;
    }
    // A recorder source keeps the file list it has; only a directory is scanned.
    if (!runConfig.sourceIsRecorder) {
        runConfig.sourceDir = texts.sourceDir;
        runConfig.outputDir = outputDir;
        if (!runConfig.RescanSourceDir(StripTrailingSeparators(texts.sourceDir) + "/*")) {
            PostBox("Empty or Invalid Directory.", "Kelvane", BoxIcon::Warning);
            return OpenFilesFailure::BadDirectory;
        }
    }
    // With no *.ch10 files found, no failure is reported and sourcePath stays as OpenFilesOk left
    // it.
    if (runConfig.sourceFiles.empty()) return OpenFilesFailure::None;
    // For a directory, RescanSourceDir has just reset nextFileIndex, so this takes file 0 and
    // leaves 1.
    runConfig.currentFileIndex = runConfig.nextFileIndex;
    runConfig.nextFileIndex += 1;
    runConfig.sourcePath = runConfig.GetSourceFile(runConfig.currentFileIndex);
    // Both 0 and -1 mean no open input here.
    if (runConfig.inputHandle != -1 && runConfig.inputHandle != 0) input_.Close(runConfig.inputHandle);
    int handle = OpenSourceInput();
    runConfig.inputHandle = handle < 0 ? -1 : handle;
    if (handle < 0) {
        PostBox("Empty or Invalid Directory.", "Kelvane", BoxIcon::Warning);
        return OpenFilesFailure::BadDirectory;
    }
    // Cleared so an earlier record cannot stand in for this file's when the acquisition fails.
    run_.tmatsInfo = nullptr;
    FillChannelList(logPrefix);
    // Without a channel record the run would validate against no TMATS at
    // all; the dialog stays open as for a single file.
    if (!run_.tmatsInfo) {
        PostBox("Please select a valid source file", "", BoxIcon::None);
        return OpenFilesFailure::BadDirectory;
    }
    return OpenFilesFailure::None;
}

// The checks run in this order: TMATS file, source and channel record, output clash, source open.
// The first failure posts its box, sets *failure and returns false.
bool ValidationEngine::OpenFilesOk(const OpenFilesTexts& texts, OpenFilesFailure* failure) {
    OpenFilesFailure unused = OpenFilesFailure::None;
    OpenFilesFailure& failed = failure != nullptr ? *failure : unused;
    failed = OpenFilesFailure::None;
    // The internal-TMATS marker and an empty field both mean the recording's own TMATS, and both
    // skip the check.
    if (texts.tmats != kUseInternalTmats && !texts.tmats.empty() && !CanOpenForReading(texts.tmats)) {
        PostBox("TMATS file does not exist!", "", BoxIcon::Warning);
        failed = OpenFilesFailure::TmatsMissing;
        return false;
    }
    runConfig.tmatsSource = texts.tmats;
    // Cleared first, so a directory with no *.ch10 files leaves it empty rather than naming the
    // previous run's source.
    runConfig.sourcePath.clear();
    const std::string outputDir = StripTrailingSeparators(texts.outputDir);
    outputsRefusal_.clear();
    // The temporary TMATS log is placed by prefix at the output directory joined with the output
    // file's name.
    failed = SelectSource(texts, outputDir, platform::JoinPath(outputDir, texts.outputFile));
    if (failed != OpenFilesFailure::None) return false;
    // Before any output is opened: a run never writes over what it reads.
    outputsRefusal_ =
        CheckRunFiles(PlanRunFiles(runConfig, outputDir, texts.outputFile, texts.tmats, run_.SpaceDelimited()));
    if (!outputsRefusal_.empty()) {
        PostBox(outputsRefusal_, "Kelvane", BoxIcon::Warning);
        failed = OpenFilesFailure::OutputsRefused;
        return false;
    }

    // Any input still open from the selection is closed before the run's own input is opened.
    if (runConfig.inputHandle != -1 && runConfig.inputHandle != 0) {
        input_.Close(runConfig.inputHandle);
        runConfig.inputHandle = -1;
    }
    int handle = OpenSourceInput();
    runConfig.inputHandle = handle < 0 ? -1 : handle;
    if (handle < 0) {
        PostBox("Can't find source file(s).", "Kelvane", BoxIcon::Warning);
        failed = OpenFilesFailure::SourceNotFound;
        return false;
    }

    // The earlier log may be incomplete when its close failed: the user hears of it.
    if (!outputs_.outputHandle.Close()) PostBox("Error on closing output file", "", BoxIcon::None);
    outputs_.Close();
    // With no output file name nothing is named or opened, and the confirmed kind and Space
    // Delimited choice keep their earlier values.
    if (!texts.outputFile.empty()) {
        runConfig.outputDir = outputDir;
        // A single file's log takes the name as typed: "run.txt" gives run.txt,
        // run.txt.summary.txt and run.txt.TMATS.tmt. A directory run derives all three names from
        // the first source's path.
        runConfig.SetOutputNames(runConfig.inputType == 1
                                     ? MakeOutputNames(outputDir, texts.outputFile, OutputNaming::LogNameAsGiven)
                                     : MakeOutputNames(runConfig.outputDir, runConfig.sourcePath));
        runConfig.confirmedInputType = runConfig.inputType;
        runConfig.confirmedSpaceDelimited = run_.SpaceDelimited();
        OpenRunOutputs();
    }
    return true;
}

const CHAN_INFO* ValidationEngine::ReadChannelDetails(const std::string& path, std::string* message) {
    // A plain path: never the device form. Only the record is replaced; the
    // channel table and the TMATS count stay with the run that made them.
    run_.tmatsInfo = tmats_.ReadTmatsInfo(runConfig, 0, path, "", message);
    return run_.tmatsInfo;
}

// Follows a successful OpenFilesOk. It shows the TMATS finding count (0 without a record) and the
// source, then sets Open and starts the file's threads with the processor held until Validate.
void ValidationEngine::OnOpenFiles() {
    InstallBodyChecks();
    display.SetText(DisplayText::tmatsErrors,
                    platform::Format("%d", run_.tmatsInfo ? static_cast<int>(run_.tmatsInfo->FindingCount) : 0));
    display.validateEnabled = true;
    display.stopEnabled = true;
    if (runConfig.inputType == 1) {
        display.SetText(DisplayText::source, "Source File: " + runConfig.sourcePath);
        display.SetText(DisplayText::log, "Output: " + runConfig.outputPath);
    } else {
        display.SetText(DisplayText::source,
                        platform::Format("Source Dir (%d files): %s", static_cast<int>(runConfig.sourceFiles.size()),
                                         runConfig.sourceDir.c_str()));
    }
    display.SetText(DisplayText::dataType, {});
    display.SetText(DisplayText::selectedChannel,
                    runConfig.selectedChannel == 0
                        ? std::string("Selected Channel: All")
                        : platform::Format("Selected Channel: %d", runConfig.selectedChannel));
    display.selectedChannelShown = runConfig.selectedChannel != 0;
    display.ResetDisplay(Errors());
    control_.Set(RunState::Open);
    StartFileRun(false);
}

// kDoNotOpen becomes -1 without a call to the input; callers treat any negative value as failure.
int ValidationEngine::OpenSourceInput() {
    const int type = runConfig.SourceInputType();
    return type == CRunConfig::kDoNotOpen ? -1 : input_.Open(runConfig.sourcePath.c_str(), type);
}

bool ValidationEngine::BeginOpen() {
    // The dialog shows only once the last run has ended, so the libraries
    // serve one run at a time; a run still live is asked to close.
    if (control_.State() != RunState::Idle) {
        continueWithNextFile_ = false;
        RequestFinish();
        return false;
    }
    // The ended run's threads are joined and an untaken next-file handle is closed before the
    // generation moves on. Stale posts of that run then see a different generation and do nothing.
    JoinCurrentRun();
    JoinFinishedRuns();
    ClosePendingHandle();
    generation_.fetch_add(1);
    filesValidated_ = 0;
    {
        std::lock_guard lock(ledgerMutex_);
        ledger_.Clear();
    }
    {
        std::lock_guard lock(quietMutex_);
        quietEnd_.clear();
    }
    return true;
}

bool ValidationEngine::OpenFiles(const OpenFilesTexts& texts) {
    if (!BeginOpen()) return false;
    if (!OpenFilesOk(texts)) return false;
    OnOpenFiles();
    return true;
}

// Acts only in Open; a second click while validating, or one before any open, does nothing.
void ValidationEngine::Validate() {
    if (control_.State() != RunState::Open) return;
    display.validateEnabled = false;
    stopRequested_ = false;
    streamState.listingOn = true;
    StartValidation();
}

void ValidationEngine::StartValidation() {
    // The Move is the gate: if a finish request won the race, the state is Finishing and the
    // processor is not resumed here.
    if (!control_.Move({RunState::Open}, RunState::Validating)) return;
    if (runConfig.inputType == 0) ShowRunStatus();
    // Set before the processor runs, so a directory run goes on to the next file when this one
    // ends.
    continueWithNextFile_ = true;
    if (auto run = CurrentRun()) run->processor.Resume();
}

// stopRequested_ makes a pending next-file step end the run. The Stop button is disabled only
// while there is a live run to stop.
void ValidationEngine::Stop() {
    stopRequested_ = true;
    if (control_.WorkersGo()) display.stopEnabled = false;
    RequestFinish();
}

// Unlike Stop, this leaves stopRequested_ alone; clearing continueWithNextFile_ is enough to keep
// a directory run from going on.
void ValidationEngine::CloseFiles() {
    continueWithNextFile_ = false;
    RequestFinish();
}

void ValidationEngine::ResetCounters() { Errors().RequestReset(); }

// --- the finish path: on the last worker to leave ------------------------------

void ValidationEngine::LeaveWork(FileRun& run) {
    // Each worker calls this as it leaves; only the one LastToLeave picks does the finish, so the
    // summary and the closes happen once per file.
    if (run.LastToLeave()) FinishFile(run);
}

void ValidationEngine::FinishFile(FileRun& run) {
    streamState.listingOn = false;
    // Not over a run opened after this one ended.
    PostToUi([this, generation = run.generation] {
        if (generation == generation_.load()) display.validateEnabled = false;
    });
    // The summary is written while the frame and body checks still hold this file's results; the
    // files are closed and the state and buffers reset only afterwards.
    Probe(RunHook::Summary);
    WriteSummary();
    CloseRunFiles();
    ResetValidationState();
    streamState.ResetStreamState();
    tmats_.DeleteLog();
    // When a next file is posted, the state is left as it is and no end is posted. `finished`
    // opens either way, so EndLiveRun's wait always returns.
    if (PostNextFile(run)) {
        run.finished.Open();
        return;
    }
    // Idle before the end is posted: the window that learns of the end may
    // open the next run at once.
    control_.Set(RunState::Idle);
    run.finished.Open();
    PostRunEnd(run.generation, true);
}

// Channel ids of every slot, the first and last time-packet texts and the bus results go to the
// summary; `clock`, when set, replaces std::time.
void ValidationEngine::WriteSummary() {
    SummarySources sources;
    for (int s = 0; s < kChannelSlots; ++s) sources.channelIds[static_cast<std::size_t>(s)] = frame_->ChannelAt(s);
    const TimeSectionState& time = frame_->Sections().Of<TimeSectionState>();
    sources.startTime = time.firstTimePacketText;
    sources.endTime = time.timePacketText;
    sources.bus = &bodyChecks_->Bus();
    sources.now = clock ? clock() : std::time(nullptr);
    WriteSummaryFile(run_, sources);
}

// A file counts as written only if no write failed and its close succeeds; otherwise its path is
// noted as failed. A file that is not open is noted nowhere.
void ValidationEngine::CloseOutput(platform::OutputFile& file, const std::string& path) {
    if (!file.IsOpen()) return;
    const bool whole = !file.Failed();
    if (file.Close() && whole) NoteWritten(path);
    else NoteFailed({path, false});
}

// The listing names are read under namesLock, the lock the sections reach through
// env_.listingNamesLock. The error-line file uses the name slot just past the listing slots.
void ValidationEngine::CloseRunFiles() {
    CloseOutput(outputs_.outputHandle, runConfig.outputPath);
    CloseOutput(outputs_.summaryHandle, runConfig.summaryPath);
    {
        std::lock_guard lock(outputs_.namesLock);
        CloseOutput(outputs_.errorLineHandle, outputs_.listingNames[kListingSlots]);
        for (std::size_t s = 0; s < kListingSlots; ++s) CloseOutput(outputs_.listingHandles[s], outputs_.listingNames[s]);
    }
    int handle = runConfig.inputHandle;
    if (handle != -1) {
        input_.Close(handle);
        runConfig.inputHandle = -1;
    }
    outputs_.Close();
}

// readSize_ goes back to a whole read buffer, both buffer slots are empty, and the reader and
// processor start again at buffer 0.
void ValidationEngine::ResetValidationState() {
    readSize_ = static_cast<int>(kReadBufferSize);
    for (int i = 0; i < 2; ++i) {
        bufferStatus_[i] = 0;
        bufferBytes_[i] = 0;
    }
    readerIndex_ = processorIndex_ = 0;
    frame_->Reset();
    bodyChecks_->RunReset();
}

// --- the next file of a directory run ------------------------------------------

void ValidationEngine::OnValidateNextFile(uint64_t generation, int index, const std::string& path, int handle) {
    // A run that ended before this step closed the handle already, so a
    // stale step never touches the input while a newer run reads.
    if (!TakePendingHandle(generation, handle)) return;
    // A handle taken for an older generation is closed, since no run will use it.
    if (generation != generation_.load()) {
        input_.Close(handle);
        return;
    }
    // The finished file's threads are joined before its FileRun is replaced, so they never overlap
    // the next file's.
    JoinFinishedRuns();
    JoinCurrentRun();
    if (stopRequested_ || !continueWithNextFile_) {
        // Stopped or closed between two files: the run ends here.
        input_.Close(handle);
        EndBetweenFiles(generation, true);
        return;
    }
    InstallBodyChecks();
    runConfig.currentFileIndex = index;
    runConfig.nextFileIndex = index + 1;
    runConfig.sourcePath = path;
    runConfig.inputHandle = handle;
    // Names come from this source's path: with outputDir "out" and "/data/a/b.ch10" the stem is
    // "data.a.b", giving out/data.a.b.log and out/data.a.b.summary.txt.
    runConfig.SetOutputNames(MakeOutputNames(runConfig.outputDir, path));

    display.ResetDisplay(Errors());
    ShowRunStatus();
    std::string message;
    // With an empty prefix, the temporary log reuses the last path.
    run_.tmatsInfo = tmats_.ReadTmatsInfo(runConfig, 0, runConfig.sourcePath, "", &message);
    if (!run_.tmatsInfo) {
        PostBox(message, "", BoxIcon::None);
        // A file without a usable TMATS record ends the whole directory run, reported as not
        // completed.
        EndBetweenFiles(generation, false);
        return;
    }
    display.SetText(DisplayText::tmatsErrors, platform::Format("%d", static_cast<int>(run_.tmatsInfo->FindingCount)));
    display.SetText(DisplayText::versionInfo, tmats_.VersionInfoText());
    frame_->PrefillChannelTable(run_.tmatsInfo);
    run_.streamRules.tmatsRevision = tmats_.Revision();
    run_.streamRules.dataTypeRowCount = tmats_.DataTypeRowCount();
    OpenRunOutputs();
    // The state goes straight to Validating rather than through Open, since validation is already
    // under way; StartFileRun(true) then resumes the processor at once.
    control_.Set(RunState::Validating);
    stopRequested_ = false;
    streamState.listingOn = true;
    StartFileRun(true);
}

// Idle is set first, as in FinishFile, so the window that learns of the end may open a new run at
// once.
void ValidationEngine::EndBetweenFiles(uint64_t generation, bool completed) {
    control_.Set(RunState::Idle);
    PostRunEnd(generation, completed);
}

}  // namespace vexa
