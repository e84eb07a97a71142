#pragma once
// Where a run stands, shared by the user-interface thread and the workers.
// The window moves it on (Open, Validate, Stop, Close); the processor moves it
// to Finishing when its data ends; the last worker to leave finishes the run
// and moves it back to Idle.
#include <atomic>
#include <initializer_list>

namespace vexa {

enum class RunState {
    Idle,        // no files open, no worker left
    Open,        // files open; the reader reads ahead, the processor waits at its gate
    Validating,  // the processor validates what the reader hands over; also between two files
    Finishing,   // the workers leave; the last one writes the summary and closes the files
};

class RunControl {
public:
    RunState State() const { return state_.load(); }
    // The workers go on reading and validating only while this holds.
    bool WorkersGo() const {
        const RunState s = state_.load();
        return s == RunState::Open || s == RunState::Validating;
    }
    // Moves to `to` when the state is one of `from`; false otherwise.
    bool Move(std::initializer_list<RunState> from, RunState to) {
        for (RunState f : from) {
            RunState expected = f;
            if (state_.compare_exchange_strong(expected, to)) return true;
        }
        return false;
    }
    // A live run (open or validating) is asked to finish; false when none was.
    bool RequestFinish() { return Move({RunState::Open, RunState::Validating}, RunState::Finishing); }
    void Set(RunState to) { state_.store(to); }

private:
    std::atomic<RunState> state_{RunState::Idle};
};

}  // namespace vexa
