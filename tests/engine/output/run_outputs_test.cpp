/*
 * Checks how RunOutputs opens a run's files. In Verbose mode the main output file gets a header, a
 * copy of the TMATS log and later log lines. In Space Delimited mode these go to a file named
 * after the output with "TMATS" appended, and the main output is still created empty. An open
 * failure shows one host message, and the run goes on with that handle closed; writes to closed
 * handles are skipped and count as success. Each test closes the outputs before reading the files
 * back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/engine/output/host_rig.h"
#include "engine/output/run_outputs.h"
#include "support/temp_dir.h"

namespace vexa {
namespace {

using test::kFixedDate;
using test::kTitle;
using test::ReadText;
using test::RecordingHost;
using test::WriteText;

// The header's three CR LF lines: the title, the source path as given, and the fixed clock's date
// text.
std::string Header(const std::string& source) {
    return std::string(kTitle) + "\r\nSource File: " + source + "\r\nDate Time Validated: " + kFixedDate + "\r\n";
}

// A TMATS log as the library writes it: CR LF lines, one longer than 255.
std::string SampleLog() {
    // The 300-character line shows that the copy keeps lines whole past 255 characters.
    return "TMATS validation\r\n" + std::string(300, 'x') + "\r\nG\\DSI-1:ok;\r\nend\r\n";
}

struct Fixture {
    ch10fix::TempDir dir;
    RecordingHost host;
    RunOutputs outputs;
    std::string logPath = dir.File("tmats.log");

    // Relative names are placed in the temp directory; an empty name, an absolute path, or a path
    // starting with a backslash (as the device prefix does) is used as given.
    OutputOpenRequest Request(bool spaceDelimited, const std::string& output = "validate.log") {
        OutputOpenRequest r;
        r.outputPath = output.empty() || output[0] == '/' || output[0] == '\\' ? output : dir.File(output);
        // A source path containing a space, which the header prints unchanged.
        r.sourcePath = "/data/flight 1.ch10";
        r.tmatsLogPath = logPath;
        r.spaceDelimited = spaceDelimited;
        r.title = kTitle;
        r.clock = test::FixedClock;
        return r;
    }
};

TEST(RunOutputs, VerboseHeaderAndLogGoToTheOutputFile) {
    Fixture f;
    WriteText(f.logPath, SampleLog());
    f.outputs.OpenOutputFiles(f.Request(false), f.host);
    EXPECT_TRUE(f.host.Messages().empty());
    EXPECT_TRUE(f.outputs.outputHandle.IsOpen());
    EXPECT_FALSE(f.outputs.errorLineHandle.IsOpen());
    EXPECT_TRUE(f.outputs.WriteLogLine("Error 39: line\r\n", false));
    f.outputs.Close();
    EXPECT_EQ(ReadText(f.dir.File("validate.log")),
              Header("/data/flight 1.ch10") + SampleLog() + "Error 39: line\r\n");
    // In Verbose mode, slot 256 gets no TMATS file name and no such file is made.
    EXPECT_TRUE(f.outputs.listingNames[256].empty());
    EXPECT_FALSE(std::filesystem::exists(f.dir.File("validate.logTMATS")));
}

TEST(RunOutputs, SpaceDelimitedHeaderAndLinesGoToTheTmatsFile) {
    Fixture f;
    WriteText(f.logPath, SampleLog());
    f.outputs.OpenOutputFiles(f.Request(true), f.host);
    EXPECT_TRUE(f.host.Messages().empty());
    // Slot 256 of listingNames holds the TMATS file's name.
    EXPECT_EQ(f.outputs.listingNames[256], f.dir.File("validate.logTMATS"));
    EXPECT_TRUE(f.outputs.WriteLogLine("Error 155: line\r\n", true));
    f.outputs.Close();
    EXPECT_EQ(ReadText(f.dir.File("validate.logTMATS")),
              Header("/data/flight 1.ch10") + SampleLog() + "Error 155: line\r\n");
    // The main output is still created, but stays empty.
    EXPECT_EQ(ReadText(f.dir.File("validate.log")), "");
}

TEST(RunOutputs, WithoutALogTheFilesAreOpenedWithoutAHeader) {
    struct Case {
        const char* name;
        bool emptyPath;
        bool spaceDelimited;
    };
    const Case cases[] = {{"empty path, Verbose", true, false},
                          {"absent log, Verbose", false, false},
                          {"empty path, Space Delimited", true, true},
                          {"absent log, Space Delimited", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        WriteText(f.dir.File("validate.log"), "old contents");
        WriteText(f.dir.File("validate.logTMATS"), "old contents");
        OutputOpenRequest r = f.Request(c.spaceDelimited);
        // No path at all and a path to an absent file both mean no header and no copy.
        r.tmatsLogPath = c.emptyPath ? "" : f.dir.File("absent.log");
        f.outputs.OpenOutputFiles(r, f.host);
        EXPECT_TRUE(f.host.Messages().empty());
        EXPECT_TRUE(f.outputs.WriteLogLine("Error 43: x\r\n", c.spaceDelimited));
        f.outputs.Close();
        // Files are truncated when opened, so "old contents" is gone from each opened file;
        // Verbose mode never opens validate.logTMATS, so that file keeps its old text.
        EXPECT_EQ(ReadText(f.dir.File("validate.log")), c.spaceDelimited ? "" : "Error 43: x\r\n");
        if (c.spaceDelimited) {
            EXPECT_EQ(ReadText(f.dir.File("validate.logTMATS")), "Error 43: x\r\n");
            EXPECT_EQ(f.outputs.listingNames[256], f.dir.File("validate.logTMATS"));
        } else {
            EXPECT_EQ(ReadText(f.dir.File("validate.logTMATS")), "old contents");
        }
    }
}

TEST(RunOutputs, AnExistingEmptyLogStillGetsTheHeader) {
    Fixture f;
    WriteText(f.logPath, "");
    f.outputs.OpenOutputFiles(f.Request(false), f.host);
    f.outputs.Close();
    // An empty log still gives a header, with nothing copied after it.
    EXPECT_EQ(ReadText(f.dir.File("validate.log")), Header("/data/flight 1.ch10"));
}

TEST(RunOutputs, OpenFailuresAreShownAndTheRunGoesOnWithoutThoseFiles) {
    {
        Fixture f;
        WriteText(f.logPath, SampleLog());
        // The output's directory does not exist, so neither file opens.
        f.outputs.OpenOutputFiles(f.Request(true, "missing/validate.log"), f.host);
        EXPECT_EQ(f.host.Messages(), std::vector<std::string>{"Error opening output file"});
        EXPECT_FALSE(f.outputs.outputHandle.IsOpen());
        EXPECT_FALSE(f.outputs.errorLineHandle.IsOpen());
        // Writes to absent files are skipped, not failures.
        EXPECT_TRUE(f.outputs.WriteLogLine("Error 39: x\r\n", true));
        EXPECT_TRUE(f.outputs.WriteLogLine("Error 39: x\r\n", false));
    }
    {
        Fixture f;
        WriteText(f.logPath, SampleLog());
        // A directory where the TMATS file goes makes only that open fail.
        std::filesystem::create_directory(f.dir.File("validate.logTMATS"));
        f.outputs.OpenOutputFiles(f.Request(true), f.host);
        EXPECT_EQ(f.host.Messages(), std::vector<std::string>{"Error on opening tmats log file"});
        EXPECT_TRUE(f.outputs.outputHandle.IsOpen());
        EXPECT_FALSE(f.outputs.errorLineHandle.IsOpen());
        EXPECT_TRUE(f.outputs.listingNames[256].empty());
        f.outputs.Close();
        // The main output is open but gets nothing.
        EXPECT_EQ(ReadText(f.dir.File("validate.log")), "");
    }
}

TEST(RunOutputs, DevicePrefixOpensAnExistingFileWithoutTruncating) {
    Fixture f;
    WriteText(f.logPath, "");
    const std::string target = f.dir.File("device.img");
    const std::string old(400, 'D');
    WriteText(target, old);
    f.outputs.OpenOutputFiles(f.Request(false, "\\\\.\\" + target), f.host);
    EXPECT_TRUE(f.host.Messages().empty());
    f.outputs.Close();
    const std::string header = Header("/data/flight 1.ch10");
    // The header overwrites the first bytes in place: with a header of h bytes, the file holds the
    // header followed by 400 - h of the original 'D's.
    EXPECT_EQ(ReadText(target), header + old.substr(header.size()));

    f.outputs.OpenOutputFiles(f.Request(false, "\\\\.\\" + f.dir.File("no such device")), f.host);
    EXPECT_EQ(f.host.Messages(), std::vector<std::string>{"Error opening output file"});
    // A device path that does not exist is not created.
    EXPECT_FALSE(std::filesystem::exists(f.dir.File("no such device")));
}

TEST(RunOutputs, ReopenForTheNextFileLeavesTheOldFilesAlone) {
    Fixture f;
    WriteText(f.logPath, SampleLog());
    f.outputs.OpenOutputFiles(f.Request(true, "first.log"), f.host);
    // ListingFile(3, 7) opens slot 3's file, named after the output with "_chan7" appended.
    ASSERT_NE(f.outputs.ListingFile(3, 7, f.host), nullptr);
    ASSERT_TRUE(f.outputs.listingHandles[3].WriteAll("row\r\n"));
    f.outputs.Close();
    const std::string first = ReadText(f.dir.File("first.logTMATS"));

    f.outputs.OpenOutputFiles(f.Request(true, "second.log"), f.host);
    ASSERT_NE(f.outputs.ListingFile(3, 7, f.host), nullptr);
    EXPECT_EQ(f.outputs.listingNames[3], f.dir.File("second.log_chan7"));
    EXPECT_TRUE(f.outputs.WriteLogLine("Error 39: x\r\n", true));
    f.outputs.Close();
    // Reopening for second.log leaves first.log's files as they were; the second channel file is
    // empty because nothing was written to it.
    EXPECT_EQ(ReadText(f.dir.File("first.logTMATS")), first);
    EXPECT_EQ(ReadText(f.dir.File("first.log_chan7")), "row\r\n");
    EXPECT_EQ(ReadText(f.dir.File("second.log_chan7")), "");
    EXPECT_TRUE(f.host.Messages().empty());
}

TEST(RunOutputs, DayNamesStayEnglishUnderAnotherLocale) {
    test::ForeignLocale locale;
    // The test needs an installed locale with different day names, and is skipped otherwise.
    if (locale.Name().empty()) GTEST_SKIP() << "no locale with other day names is installed";
    Fixture f;
    WriteText(f.logPath, "");
    f.outputs.OpenOutputFiles(f.Request(false), f.host);
    f.outputs.Close();
    // The header's date text still matches the fixed English form while the foreign locale is
    // active.
    EXPECT_EQ(ReadText(f.dir.File("validate.log")), Header("/data/flight 1.ch10"));
}

}  // namespace
}  // namespace vexa
