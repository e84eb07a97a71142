/*
 * Runs a program as a child with posix_spawn, sending its stdout and stderr to two mkstemp files
 * under /tmp, waits for it, then reads both files into a ProgramRun and deletes them. The raw wait
 * status is kept, and Exited and ExitCode decode it.
 */
#include "support/program_run.h"

#include "support/ch10_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace ch10fix {

namespace {

std::string SlurpAndRemove(const std::string& path) {
    std::string text = ReadText(path);
    std::remove(path.c_str());
    return text;
}

}  // namespace

bool ProgramRun::Exited() const { return WIFEXITED(status); }
// -1 whenever the status is not a normal exit, for example a child ended by a signal.
int ProgramRun::ExitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& cwd) {
    ProgramRun run;
    // With no program named, nothing is spawned and the run is returned as default-built.
    if (argv.empty()) return run;
    std::string outPath = "/tmp/orvane-outXXXXXX", errPath = "/tmp/orvane-errXXXXXX";
    int outFd = ::mkstemp(outPath.data());
    int errFd = ::mkstemp(errPath.data());
    if (outFd < 0 || errFd < 0) return run;

    // posix_spawn takes non-const char pointers, so the strings are copied and their writable
    // data() pointers are listed, ending in the nullptr that terminates argv.
    std::vector<std::string> args = argv;
    std::vector<char*> cargs;
    for (auto& a : args) cargs.push_back(a.data());
    cargs.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    // With an empty cwd the child keeps the parent's working directory.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = -1;
    // posix_spawn, unlike posix_spawnp, uses cargs[0] as a path without searching PATH; the child
    // inherits this process's environment.
    if (posix_spawn(&pid, cargs[0], &actions, nullptr, cargs.data(), environ) == 0) {
        // A signal that interrupts waitpid restarts the wait, so the status is not left unset.
        while (::waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(outFd);
    ::close(errFd);
    run.out = SlurpAndRemove(outPath);
    run.err = SlurpAndRemove(errPath);
    return run;
}

}  // namespace ch10fix
