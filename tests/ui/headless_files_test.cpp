// `vexa --headless` never loses what the user gives: a run whose outputs
// would overwrite an input, or whose recordings would share an output name,
// is refused before anything is written; directory runs name their outputs
// visibly whatever the form of PATH.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ch10_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_recording.h"

namespace {

namespace fs = std::filesystem;
using ch10fix::TempDir;

ch10fix::ProgramRun Vexa(const std::string& cwd, std::vector<std::string> args) {
    ::setenv("ORVANE_REGISTRY_DIR", (cwd + "/no-registry").c_str(), 1);
    args.insert(args.begin(), VEXA_PROGRAM);
    return ch10fix::RunProgram(args, cwd);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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

}  // namespace
