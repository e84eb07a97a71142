// `vexa --headless` never loses what the user gives: a run whose outputs
// would overwrite an input, or whose recordings would share an output name,
// is refused before anything is written; directory runs name their outputs
// visibly whatever the form of PATH.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include "support/ch10_fixture.h"
#include "support/program_run.h"
#include "tests/ui/headless_run.h"
#include "support/temp_dir.h"
#include "tools/sample_recording.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ch10fix::TempDir;

using headless_run::Contains;
using headless_run::Vexa;

// Every file under `dir` with its bytes.
std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_symlink()) files.emplace_back(e.path().string(), "-> " + fs::read_symlink(e.path()).string());
        else if (e.is_regular_file()) files.emplace_back(e.path().string(), ch10fix::ReadText(e.path().string()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(HeadlessFiles, AnOutputThatIsAnInputRefusesTheRunBeforeAnyWrite) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> named;  // in the message
    };
    const Case cases[] = {
        {"log named as the recording", {"--output-dir", ".", "--output-file", "a.ch10", "a.ch10"}, {"a.ch10"}},
        {"log reached through '..'", {"--output-dir", "out/..", "--output-file", "a.ch10", "a.ch10"}, {"a.ch10"}},
        {"log a symbolic link to the recording", {"--output-dir", "out", "--output-file", "link.log", "a.ch10"},
         {"out/link.log", "a.ch10"}},
        {"log a hard link of the recording", {"--output-dir", "out", "--output-file", "hard.log", "a.ch10"},
         {"out/hard.log", "a.ch10"}},
        {"TMATS content file is the external TMATS",
         {"--tmats", "out/validate.log.TMATS.tmt", "--output-dir", "out", "a.ch10"},
         {"out/validate.log.TMATS.tmt"}},
        {"summary is the external TMATS", {"--tmats", "out/validate.log.summary.txt", "--output-dir", "out", "a.ch10"},
         {"out/validate.log.summary.txt"}},
        {"Space Delimited TMATS listing is the external TMATS",
         {"--space-delimited", "--tmats", "out/validate.logTMATS", "--output-dir", "out", "a.ch10"},
         {"out/validate.logTMATS"}},
        {"a channel listing is the recording",
         {"--space-delimited", "--output-dir", "out", "out/validate.log_chan3"}, {"validate.log_chan3"}},
        {"a channel listing is a link to the recording",
         {"--space-delimited", "--output-dir", "out", "--output-file", "run", "a.ch10"}, {"run_chan2", "a.ch10"}},
    };
    // The TMATS content file of an earlier run, as a user would take it to edit.
    TempDir first;
    const ch10fix::Bytes sample = ch10gen::SampleRecording();
    ASSERT_TRUE(ch10fix::WriteFile(first.File("a.ch10"), sample));
    ASSERT_EQ(Vexa(first.Path(), {"--headless", "a.ch10"}).ExitCode(), 0);
    const std::string tmats = ch10fix::ReadText(first.File("validate.log.TMATS.tmt"));
    ASSERT_FALSE(tmats.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
                fs::create_directories(dir.File("out"));
        ASSERT_TRUE(ch10fix::WriteFile(dir.File("a.ch10"), sample));
        ASSERT_TRUE(ch10fix::WriteFile(dir.File("out/validate.log_chan3"), sample));
        fs::create_symlink("../a.ch10", dir.File("out/link.log"));
        fs::create_symlink("../a.ch10", dir.File("out/run_chan2"));
        fs::create_hard_link(dir.File("a.ch10"), dir.File("out/hard.log"));
        // The TMATS files a user keeps from an earlier run.
        for (const char* name : {"validate.log.TMATS.tmt", "validate.log.summary.txt", "validate.logTMATS"})
            ASSERT_TRUE(ch10fix::WriteFile(dir.File(std::string("out/") + name),
                                           ch10fix::Bytes(tmats.begin(), tmats.end())));
        const auto before = Snapshot(dir.Path());
        std::vector<std::string> args{"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ch10fix::ProgramRun r = Vexa(dir.Path(), args);
        EXPECT_EQ(r.ExitCode(), 2) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Contains(r.err, "vexa: The output file '")) << r.err;
        for (const std::string& name : c.named) EXPECT_TRUE(Contains(r.err, name)) << r.err;
        fs::remove_all(dir.File("no-registry"));
        EXPECT_EQ(Snapshot(dir.Path()), before) << "nothing is written or truncated";
    }
}

// Whatever form PATH takes, a directory run's outputs are named visibly:
// "." components name nothing and ".." is resolved against the working
// directory. Two recordings that would get one name refuse the run.
TEST(HeadlessFiles, DirectoryRunNamesAreVisibleAndNeverShared) {
    TempDir dir;
    const ch10fix::Bytes sample = ch10gen::SampleRecording();
    for (const char* sub : {"recs", "w", "n/x", "n/x.y"}) fs::create_directories(dir.File(sub));
    ASSERT_TRUE(ch10fix::WriteFile(dir.File("recs/f01.ch10"), sample));
    std::string absoluteStem = dir.File("recs").substr(1);
    std::replace(absoluteStem.begin(), absoluteStem.end(), '/', '.');
    struct Case {
        const char* cwd;
        const char* path;
        std::string log;
    };
    const Case cases[] = {
        {"", "recs", "recs.f01.log"},
        {"", "./recs", "recs.f01.log"},
        {"", "recs/.", "recs.f01.log"},
        {"recs", ".", "f01.log"},
        {"w", "../recs", absoluteStem + ".f01.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cwd) + " " + c.path);
        const std::string out = dir.File("out");
        fs::remove_all(out);
        fs::create_directories(out);
        ch10fix::ProgramRun r = Vexa(dir.File(c.cwd), {"--headless", "--output-dir", out, c.path});
        EXPECT_EQ(r.ExitCode(), 0) << r.err;
        EXPECT_TRUE(fs::exists(out + "/" + c.log)) << r.out;
        for (const auto& e : fs::directory_iterator(out))
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    }

    ASSERT_TRUE(ch10fix::WriteFile(dir.File("n/x/y.z.ch10"), sample));
    ASSERT_TRUE(ch10fix::WriteFile(dir.File("n/x.y/z.ch10"), sample));
    const std::string out = dir.File("clash");
    fs::create_directories(out);
    ch10fix::ProgramRun r = Vexa(dir.Path(), {"--headless", "--output-dir", out, "n"});
    EXPECT_EQ(r.ExitCode(), 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Contains(r.err, "n/x/y.z.ch10")) << r.err;
    EXPECT_TRUE(Contains(r.err, "n/x.y/z.ch10")) << r.err;
    EXPECT_TRUE(fs::is_empty(out)) << "nothing is written";
}

std::string WithDir(std::string text, const std::string& dir) {
    for (std::size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at + dir.size()))
        text.replace(at, 3, dir);
    return text;
}

// Each refusal or failure names the file it concerns and, where the system
// gave one, its reason; "Validation completed" only when every file was.
TEST(HeadlessFiles, EveryRefusalSaysWhatAndWhy) {
    TempDir dir;
    const ch10fix::Bytes sample = ch10gen::SampleRecording();
    for (const char* sub : {"out", "only-c10", "first-bad", "dangling", "abs"}) fs::create_directories(dir.File(sub));
    for (const char* name : {"s.ch10", "only-c10/a.c10", "first-bad/b.ch10", "dangling/a.ch10", "locked.ch10"})
        ASSERT_TRUE(ch10fix::WriteFile(dir.File(name), sample));
    ASSERT_TRUE(ch10fix::WriteFile(dir.File("empty.ch10"), {}));
    ASSERT_TRUE(ch10fix::WriteFile(dir.File("first-bad/a.ch10"), {1, 2, 3}));
    fs::create_symlink("nowhere.ch10", dir.File("dangling/b.ch10"));
    fs::permissions(dir.File("locked.ch10"), fs::perms::none);
    const bool root = ::geteuid() == 0;  // reads and writes whatever the permissions

    struct Case {
        const char* what;
        std::vector<std::string> args;  // "DIR" stands for the test's folder
        int status;
        std::string out;                // exact, "DIR" standing for the folder
        std::vector<std::string> err;   // parts of it, in this order
        bool needsPermissions = false;
    };
    const Case cases[] = {
        {"missing recording", {"nosuch.ch10"}, 1, "",
         {"Error reading TMATS Packet from 'nosuch.ch10'\nvexa: cannot read nosuch.ch10: No such file or directory\n"}},
        {"empty recording", {"empty.ch10"}, 1, "",
         {"Error reading TMATS Packet from 'empty.ch10'\nvexa: cannot read empty.ch10: the file is empty\n"}},
        {"unreadable recording", {"locked.ch10"}, 1, "",
         {"vexa: cannot read locked.ch10: Permission denied\n"}, true},
        {"missing output folder", {"--output-dir", "DIR/missing", "s.ch10"}, 1, "",
         {"Error opening output file\nvexa: cannot open DIR/missing/validate.log: No such file or directory\n"}},
        {"absolute output file", {"--output-file", "DIR/abs/run.log", "s.ch10"}, 0,
         "Validation completed\nDIR/abs/run.log.TMATS.tmt\nDIR/abs/run.log\nDIR/abs/run.log.summary.txt\n", {}},
        {"absolute output file beside an output folder", {"--output-dir", "out", "--output-file", "/x.log", "s.ch10"}, 2,
         "", {"vexa: --output-file /x.log is absolute: give it without --output-dir\n"}},
        {"external TMATS for a directory", {"--tmats", "s.ch10", "only-c10"}, 2, "",
         {"vexa: --tmats needs PATH to be one recording, not a directory\n"}},
        {"a folder without *.ch10 files", {"only-c10"}, 1, "",
         {"Can't find source file(s).\n", "vexa: only-c10 holds no file named \"*.ch10\""}},
        {"first recording unreadable", {"--output-dir", "out", "first-bad"}, 1, "",
         {"Error reading TMATS Packet from 'first-bad/a.ch10'\n", "Validated 0 of 2 files\n"}},
        {"a dangling link after a recording", {"--output-dir", "out", "dangling"}, 1,
         "out/dangling.a.TMATS.tmt\nout/dangling.a.log\nout/dangling.a.summary.txt\n",
         {"Error reading TMATS Packet from 'dangling/b.ch10'\nvexa: cannot read dangling/b.ch10: No such file or "
          "directory\n",
          "Validated 1 of 2 files\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsPermissions && root) continue;
        std::vector<std::string> args{"--headless"};
        for (const std::string& a : c.args) args.push_back(WithDir(a, dir.Path()));
        ch10fix::ProgramRun r = Vexa(dir.Path(), args);
        EXPECT_EQ(r.ExitCode(), c.status) << r.err;
        EXPECT_EQ(r.out, WithDir(c.out, dir.Path()));
        std::size_t from = 0;
        for (const std::string& part : c.err) {
            const std::size_t at = r.err.find(WithDir(part, dir.Path()), from);
            EXPECT_NE(at, std::string::npos) << part << "\nin\n" << r.err;
            if (at != std::string::npos) from = at;
        }
    }
}

// Standard output lists every file the run wrote, the Space Delimited
// listings too, and nothing it did not write.
TEST(HeadlessFiles, SpaceDelimitedListsEveryFileWritten) {
    TempDir dir;
    const std::string out = dir.File("out");
    fs::create_directories(out);
    ASSERT_TRUE(ch10fix::WriteFile(dir.File("s.ch10"), ch10gen::SampleRecording()));
    ch10fix::ProgramRun r = Vexa(dir.Path(), {"--headless", "--space-delimited", "--output-dir", out, "s.ch10"});
    ASSERT_EQ(r.ExitCode(), 0) << r.err;
    std::set<std::string> listed;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "Validation completed");
    while (std::getline(lines, line)) listed.insert(line);
    std::set<std::string> present;
    for (const auto& e : fs::directory_iterator(out)) present.insert(e.path().string());
    EXPECT_EQ(listed, present);
    EXPECT_TRUE(listed.count(out + "/validate.logTMATS"));
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const std::string& f) { return Contains(f, "_chan"); }));
}

// The program run in `cwd` with its standard output and error in files,
// left running for the test to signal.
struct Started {
    pid_t pid = -1;
    std::string out, err;  // the files
};

Started Start(const std::string& cwd, const std::vector<std::string>& args) {
    ::setenv("ORVANE_REGISTRY_DIR", (cwd + "/no-registry").c_str(), 1);
    Started s;
    s.out = cwd + "/stdout.txt";
    s.err = cwd + "/stderr.txt";
    std::vector<std::string> all{VEXA_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, s.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, s.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string here = fs::current_path().string();
    fs::current_path(cwd);
    if (posix_spawn(&s.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) s.pid = -1;
    fs::current_path(here);
    posix_spawn_file_actions_destroy(&actions);
    return s;
}

// SIGINT or SIGTERM stops the run as Stop does: the outputs are closed, the
// temporary TMATS log is removed, standard error says so and the status is
// not 0. The log is a FIFO the test reads only after the signal, so the run
// is held alive, with the signal handling in place, until the signal came.
TEST(HeadlessFiles, AStopSignalEndsTheRunAndLeavesNoTemporaryFile) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const std::string out = dir.File("out");
        fs::create_directories(out);
        // Far more listing than a pipe holds.
        ASSERT_TRUE(ch10gen::WriteStream(dir.File("big.ch10"), 48u << 20));
        ASSERT_EQ(::mkfifo((out + "/validate.log").c_str(), 0644), 0);
        const Started run = Start(dir.Path(), {"--headless", "--all-packets", "--output-dir", out, "big.ch10"});
        ASSERT_GT(run.pid, 0);
        // Opened once the dialog's OK opens the log: the handlers are in place.
        const int fifo = ::open((out + "/validate.log").c_str(), O_RDONLY);
        ASSERT_GE(fifo, 0);
        char byte = 0;
        ASSERT_EQ(::read(fifo, &byte, 1), 1);
        ASSERT_EQ(::kill(run.pid, signal), 0);
        std::vector<char> buffer(1 << 16);
        while (::read(fifo, buffer.data(), buffer.size()) > 0) {
        }
        ::close(fifo);
        int status = 0;
        ASSERT_EQ(::waitpid(run.pid, &status, 0), run.pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        const std::string err = ch10fix::ReadText(run.err);
        EXPECT_TRUE(Contains(err, signal == SIGINT ? "vexa: stopped by SIGINT" : "vexa: stopped by SIGTERM")) << err;
        EXPECT_FALSE(Contains(ch10fix::ReadText(run.out), "Validation completed"));
        for (const auto& e : fs::directory_iterator(out))
            EXPECT_EQ(e.path().filename().string().find("fn"), std::string::npos) << e.path();
    }
}

}  // namespace
