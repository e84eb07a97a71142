// The hand-run tools answer --help with their usage on standard output and
// status 0, and an option they do not know with it on standard error and
// status 2, writing nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

// name is the word expected after "usage: "; program is the path that gets run.
struct Tool {
    const char* name;
    const char* program;
};

const Tool kTools[] = {
    {"ch10-gen", CH10_GEN_PROGRAM},           {"ingest-standin", INGEST_STANDIN_PROGRAM},
    {"stanag-image", STANAG_IMAGE_PROGRAM},   {"stanag-cat", STANAG_CAT_PROGRAM},
    {"sandral-list", SANDRAL_LIST_PROGRAM},
};

TEST(ToolUsage, HelpOnStandardOutputAndAnUnknownOptionOnStandardError) {
    for (const Tool& t : kTools) {
        SCOPED_TRACE(t.name);
        for (const char* help : {"--help", "-h"}) {
            ch10fix::TempDir dir;
            // Each run uses a fresh empty working folder, so a folder that is still empty
            // afterwards shows the option was not taken as a file name.
            ch10fix::ProgramRun run = ch10fix::RunProgram({t.program, help}, dir.Path());
            EXPECT_EQ(run.ExitCode(), 0) << help;
            // rfind with position 0 checks only whether the output begins with "usage: " and the
            // tool's name.
            EXPECT_EQ(run.out.rfind(std::string("usage: ") + t.name, 0), 0u) << run.out;
            EXPECT_EQ(run.err, "");
            EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "wrote a file named " << help;
        }
        ch10fix::TempDir dir;
        ch10fix::ProgramRun run = ch10fix::RunProgram({t.program, "--bogus"}, dir.Path());
        EXPECT_EQ(run.ExitCode(), 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(std::string("usage: ") + t.name), std::string::npos) << run.err;
        // The unknown option must be reported as unknown, not as an option whose value is missing.
        EXPECT_EQ(run.err.find("missing value"), std::string::npos) << "an unknown option has no value to miss";
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "wrote a file named --bogus";
    }
}

// What sandral-list cannot list it says, with a status that is not 0, and
// its output never takes the place of the recording.
TEST(ToolUsage, SandralListRefusesWhatItCannotList) {
    namespace fs = std::filesystem;
    ch10fix::TempDir dir;
    const std::string rec = dir.File("r.ch10");
    // ch10-gen makes the recording that the output paths below try to overwrite.
    ASSERT_EQ(ch10fix::RunProgram({CH10_GEN_PROGRAM, rec}, dir.Path()).ExitCode(), 0);
    const auto size = fs::file_size(rec);
    ASSERT_GT(size, 0u);
    // A symbolic link and a hard link give other names for the recording itself, so -o must be
    // refused through either.
    fs::create_symlink(rec, dir.File("link.txt"));
    fs::create_hard_link(rec, dir.File("hard.txt"));
    {
        std::FILE* f = std::fopen(dir.File("notes.txt").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("not a recording\n", f);
        std::fclose(f);
    }
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Argument mistakes, and outputs that would be the recording, give status 2. Inputs that
    // cannot be listed give status 1.
    const Case cases[] = {
        {{"-o", "r.ch10", "r.ch10"}, 2, "the output r.ch10 is the recording r.ch10"},
        {{"-o", "./sub/../r.ch10", rec}, 2, "is the recording"},
        {{"-o", "link.txt", "r.ch10"}, 2, "is the recording"},
        {{"-o", "hard.txt", "r.ch10"}, 2, "is the recording"},
        {{"notes.txt"}, 1, "notes.txt: not a Chapter 10 recording"},
        {{"/dev/null"}, 1, "/dev/null: Unable to open input file"},  // no regular file: refused at open
        {{"-n", "abc", "r.ch10"}, 2, "-n takes a count of packets (1 or more), not \"abc\""},
        {{"-n", "0", "r.ch10"}, 2, "-n takes a count of packets"},
        {{"r.ch10", "-n"}, 2, "missing value after -n"},
        {{"r.ch10", "notes.txt"}, 2, "one RECORDING only"},
    };
    // The sub folder must exist for ./sub/../r.ch10 to resolve to the recording.
    fs::create_directory(dir.File("sub"));
    for (const Case& c : cases) {
        std::vector<std::string> argv{SANDRAL_LIST_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(argv[1] + " " + argv.back());
        ch10fix::ProgramRun run = ch10fix::RunProgram(argv, dir.Path());
        EXPECT_EQ(run.ExitCode(), c.status);
        EXPECT_NE(run.err.find("sandral-list: " ), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The recording keeps its size after every case, so no refused run truncated it.
        EXPECT_EQ(fs::file_size(rec), size);
    }
    // A listing written beside the recording is no refusal.
    ch10fix::ProgramRun run = ch10fix::RunProgram({SANDRAL_LIST_PROGRAM, "-o", "list.txt", "r.ch10"}, dir.Path());
    EXPECT_EQ(run.ExitCode(), 0) << run.err;
    EXPECT_GT(fs::file_size(dir.File("list.txt")), 0u);
}

}  // namespace
