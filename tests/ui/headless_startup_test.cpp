// `vexa --headless` starting as the window does: the title its logs copy,
// the user-permission object asked after the command line, and --help.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ch10_fixture.h"
#include "support/program_run.h"
#include "tests/ui/registry_fixture.h"
#include "tools/sample_recording.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::Hive;
using uitest::TempRegistry;

// The exact text expected on standard error when the permission object refuses. The trailing
// newline is part of it, because the cases compare standard error whole.
const std::string kRefusal = "The current user does not have permission to use this application.\n";

// Reads the whole file in binary mode, so CRLF line endings reach the caller unchanged. A file
// that cannot be opened yields an empty string, because nothing is inserted into the stream.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program in `cwd`; the test's TempRegistry is the registry it sees.
ch10fix::ProgramRun Vexa(const std::string& cwd, std::vector<std::string> args) {
    // The program path goes first so it becomes the program's argv[0]. `args` is taken by value,
    // so the caller's vector is left unchanged.
    args.insert(args.begin(), VEXA_PROGRAM);
    return ch10fix::RunProgram(args, cwd);
}

// Registers a permission object whose body is `script`; it leaves a file
// "started" beside itself when it runs.
std::string RegisterObject(const TempRegistry& reg, const std::string& script) {
    // The script sits inside the registry's own directory, so each case's TempRegistry gets its
    // own copy.
    const std::string server = reg.Dir() + "/select_db";
    // The temporary stream is flushed and closed at the end of this statement, before chmod and
    // before any run. The marker is touched before `script` runs, so it exists even when the body
    // exits non-zero.
    std::ofstream(server) << "#!/bin/sh\ntouch \"$0.started\"\n" << script << "\n";
    ::chmod(server.c_str(), 0755);
    // The object is found through the LocalServer value of this class key in the machine hive. The
    // same class name appears in the reason line that PermissionObject expects.
    reg.SetText(Hive::LocalMachine, "SOFTWARE\\Classes\\Talmor_SelectDB.SelectDBClass", "LocalServer", server);
    return server;
}

// Log lines end in CRLF; text with no CRLF is returned whole.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

// The first log line carries the version suffix only when VexaV_ErrorList.txt in the working
// directory is a regular file. An absent entry, or a directory of that name, gives the bare title.
TEST(HeadlessStartup, LogTitleFollowsTheErrorList) {
    enum class Entry { None, File, Directory };
    struct Case {
        const char* what;
        Entry entry;
        std::string title;
    };
    const Case cases[] = {
        {"present", Entry::File, "Kelvane - Ver 3.9"},
        {"absent", Entry::None, "Kelvane"},
        {"a directory of that name", Entry::Directory, "Kelvane"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempRegistry reg;
        ch10fix::TempDir dir;
        ASSERT_TRUE(ch10fix::WriteFile(dir.File("s.ch10"), ch10gen::SampleRecording()));
        if (c.entry == Entry::File) std::ofstream(dir.File("VexaV_ErrorList.txt")) << "list\n";
        if (c.entry == Entry::Directory) fs::create_directory(dir.File("VexaV_ErrorList.txt"));
        ch10fix::ProgramRun r = Vexa(dir.Path(), {"--headless", "s.ch10"});
        EXPECT_EQ(r.ExitCode(), 0) << r.err;
        // With no output options, validate.log is written into the working directory.
        EXPECT_EQ(FirstLine(Slurp(dir.File("validate.log"))), c.title);
    }
}

// In "fails: exits 3" the script echoes the admitting answer but exits with status 3, and the run
// is still refused. In the bogus-option case the object never starts, so the command line is
// checked before the object is asked.
TEST(HeadlessStartup, PermissionObject) {
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> extraArgs;
        int status;
        std::string err;  // standard error, exactly; "*" marks a reason line first
        bool objectStarted;
    };
    const Case cases[] = {
        {"refuses", "echo 0", {}, 1, kRefusal, true},
        {"fails: exits 3", "echo 5; exit 3", {}, 1, "*" + kRefusal, true},
        {"refuses, but the command line is wrong", "echo 0", {"--bogus"}, 2,
         "vexa: unknown option --bogus\nusage: vexa --headless", false},
        {"admits", "echo 5", {}, 0, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempRegistry reg;
        const std::string server = RegisterObject(reg, c.script);
        const std::string machineBefore = Slurp(reg.MachineFile());
        ch10fix::TempDir dir;
        ASSERT_TRUE(ch10fix::WriteFile(dir.File("s.ch10"), ch10gen::SampleRecording()));
        std::vector<std::string> args{"--headless"};
        // Extra options go between --headless and the path, so the recording stays the last
        // argument.
        args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
        args.push_back("s.ch10");

        ch10fix::ProgramRun r = Vexa(dir.Path(), args);
        EXPECT_EQ(r.ExitCode(), c.status);
        EXPECT_EQ(fs::exists(server + ".started"), c.objectStarted);
        // A leading "*" means the expected standard error is a reason line naming the class, the
        // server path and its status 3, followed by the rest of the expected text.
        if (c.err.rfind("*", 0) == 0) {
            const std::string reason = "Talmor_SelectDB.SelectDBClass CheckUserPermission failed: " + server +
                                       " exited with status 3\n";
            EXPECT_EQ(r.err, reason + c.err.substr(1));
        } else if (c.status == 2) {
            // Only the start is compared, since the usage text continues past what the case gives.
            EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        } else {
            EXPECT_EQ(r.err, c.err);
        }
        // validate.log exists only when the run was admitted. A refused or rejected run prints
        // nothing on standard output.
        EXPECT_EQ(fs::exists(dir.File("validate.log")), c.status == 0);
        if (c.status != 0) {
            EXPECT_EQ(r.out, "");
        }
        // The machine hive is byte-identical before and after the run, and no user hive file
        // appears, so the run writes neither.
        EXPECT_EQ(Slurp(reg.MachineFile()), machineBefore);
        EXPECT_FALSE(fs::exists(reg.UserFile()));
    }
}

// The object is registered with a refusing script yet never starts. Help is therefore answered
// before permission is asked, and it exits 0 with an empty standard error.
TEST(HeadlessStartup, HelpPrintsTheUsageAndSucceeds) {
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        TempRegistry reg;
        const std::string server = RegisterObject(reg, "echo 0");
        ch10fix::TempDir dir;
        ch10fix::ProgramRun r = Vexa(dir.Path(), {"--headless", help});
        EXPECT_EQ(r.ExitCode(), 0);
        EXPECT_EQ(r.out.rfind("usage: vexa --headless", 0), 0u) << r.out;
        // The engine applies both time tolerances as microseconds.
        for (const char* line : {"--intra-packet-tolerance US  intra-packet time error tolerance in microseconds",
                                 "--time-packet-tolerance US   time packet relative error tolerance in microseconds"})
            EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(fs::exists(server + ".started"));
    }
}

}  // namespace
