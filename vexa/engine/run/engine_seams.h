#pragma once
// What a test puts in place of parts of an engine, and the parts it reads
// back: handed to the engine's constructor, as the recording input is. The
// program gives none.
#include <cstdint>
#include <functional>
#include <memory>

namespace vexa {

class Frame;
class EngineBodyChecks;
struct FileRun;
struct RunContext;

// What the processor does with one filled buffer.
enum class BufferOutcome {
    NeedData,         // validated to its end; the partial packet is carried over
    EndOfData,        // the reader found the end
    ReaderFailed,     // the reader could not take the buffer
    ReadFailed,       // a failed read, or a count the work area cannot take
    ValidatorFailed,  // a write of the validation output failed
    Stopped,          // the run was asked to finish while validating
};

// The points of a run a seam is told of.
enum class RunHook { IndexSetup, IndexAtEnd, Summary };

struct EngineSeams {
    // --- given by the test
    // In place of the frame's packet step; empty for the frame's own.
    std::function<int(Frame&)> validator = {};
    // Told of every run hook as it is called, on whatever thread calls it.
    std::function<void(RunHook)> runHook = {};

    // --- filled in by the engine's constructor
    Frame* frame = nullptr;
    RunContext* run = nullptr;
    const EngineBodyChecks* bodyChecks = nullptr;
    // The processor's append-and-validate step for one buffer; `release`
    // hands the buffer back once the frame has finished with it.
    std::function<BufferOutcome(int status, int count, const uint8_t* buffer, const std::function<void()>& release)>
        appendAndValidate = {};
    // Back to an empty work area, validating, the body checks installed
    // (the frame fed on the test's own thread).
    std::function<void()> beginFrameTest = {};
    // The current file's run: its threads and events, for a test to see
    // where they wait. Empty before the first Open.
    std::function<std::shared_ptr<FileRun>()> currentRun = {};
};

}  // namespace vexa
