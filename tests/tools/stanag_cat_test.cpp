// stanag-cat as its own process, over the in-process ingest stand-in made to
// cut, stall or lie: a drive or a file that could not be read is an error.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/image_rig.h"
#include "support/program_run.h"
#include "support/standin_rig.h"
#include "support/temp_dir.h"

namespace {

using namespace qtest;

class StanagCat : public StandinFixture {
protected:
    void SetUp() override {
        StandinFixture::SetUp();
        basic = AddDrive(2, Basic());  // no drive 0: the drive scan ends at once
        ::setenv("ORVANE_INGEST_TIMEOUT_MS", "200", 1);
    }
    void TearDown() override {
        if (server) server->Release();
        StandinFixture::TearDown();
        ::unsetenv("ORVANE_INGEST_TIMEOUT_MS");
    }
    std::string Beta(std::size_t count) const {
        auto from = basic.image.begin() + static_cast<std::ptrdiff_t>(basic.layout.files[0].offset);
        return {from, from + static_cast<std::ptrdiff_t>(count)};
    }
    Built basic;
};

struct Case {
    const char* what;
    std::vector<std::string> args;
    standin::Faults faults;
    int status;
    std::string err;      // in standard error
    std::size_t written;  // Beta.CH10's first bytes on standard output (copies)
};

// Silent means a reply that never comes (until the server stops).
standin::Faults Silent(int32_t command) {
    standin::Faults f;
    f.delay = std::chrono::hours(1);
    f.delay_command = command;
    return f;
}

TEST_F(StanagCat, DriveOrFileThatCannotBeReadFails) {
    std::vector<Case> cases;
    cases.push_back({"listing", {"2"}, {}, 0, "", 0});
    cases.push_back({"cut during the listing", {"2"}, {}, 1, "stanag-cat: cannot read drive 2\n", 0});
    cases.back().faults.disconnect_before = {3, standin::kRead};  // search, search, walk
    cases.push_back({"silent during the listing", {"2"}, {}, 1, "stanag-cat: cannot read drive 2\n", 0});
    cases.back().faults.hold_reply = {3, standin::kRead};
    cases.push_back({"silent at the drive open", {"2"}, Silent(standin::kOpen), 1,
                     "stanag-cat: cannot read drive 2\n", 0});
    cases.push_back({"silent at the block size", {"2"}, Silent(standin::kBlockSize), 1,
                     "stanag-cat: cannot read drive 2\n", 0});
    cases.push_back({"copy", {"2", "Beta.CH10"}, {}, 0, "", kBetaSize});
    cases.push_back({"silent at every open", {"2", "Beta.CH10"}, Silent(standin::kOpen), 1,
                     "stanag-cat: cannot open Beta.CH10 on drive 2\n", 0});
    cases.push_back({"silent at every read", {"2", "Beta.CH10"}, Silent(standin::kRead), 1,
                     "stanag-cat: cannot open Beta.CH10 on drive 2\n", 0});
    // The worker walks the directory (one read) before it serves the file.
    cases.push_back({"negative count in mid-file", {"2", "Beta.CH10"}, {}, 1,
                     "stanag-cat: read of Beta.CH10 failed\n", 2 * 65536});
    cases.back().faults.lying_read = {4 + 3, standin::kRead};
    cases.back().faults.lie_status = 0;
    cases.back().faults.lie_count = -65536;
    cases.push_back({"failed status after the device moved on", {"2", "Beta.CH10"}, {}, 1,
                     "stanag-cat: read of Beta.CH10 failed\n", 2 * 65536});
    cases.back().faults.lying_read = {4 + 3, standin::kRead};
    cases.push_back({"cut in mid-file", {"2", "Beta.CH10"}, {}, 1, "stanag-cat: read of Beta.CH10 failed\n",
                     2 * 65536});
    cases.back().faults.disconnect_before = {4 + 3, standin::kRead};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server->SetFaults(c.faults);
        std::vector<std::string> argv{STANAG_CAT_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ch10fix::ProgramRun run = ch10fix::RunProgram(argv);
        EXPECT_EQ(run.ExitCode(), c.status) << run.err;
        if (!c.err.empty()) {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        }
        if (c.args.size() == 1) {
            // No count of files at all for a drive that could not be read.
            const char* listed = c.status == 0 ? "drive 2: 2 files\n" : " files";
            EXPECT_EQ(run.out.find(listed) != std::string::npos, c.status == 0) << run.out;
        } else {
            EXPECT_TRUE(run.out == Beta(c.written)) << run.out.size();
        }
        server->Stop();  // lets every stalled reply go
        ASSERT_TRUE(server->Start());
    }
}

// Each sample recording as the one file of its own drive (h 1, so each
// drive reads: search 2, listing walk 1, the worker's walk 1, then the
// file), copied through a server that answers short, lies or refuses:
// byte-identical where the fault can be survived, a failure status where it
// cannot. ORVANE_ALL_SAMPLES=1 takes every sample and prints the table; by
// default the three smallest.
TEST_F(StanagCat, SamplesComeBackWholeOrFail) {
    const std::string dir = ch10fix::SampleDataDir();
    if (dir.empty()) GTEST_SKIP() << "sample folder absent";
    std::vector<std::string> names = ch10fix::SampleRecordingNames();
    const bool all = std::getenv("ORVANE_ALL_SAMPLES") != nullptr;
    if (!all) {
        std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
            return std::filesystem::file_size(dir + "/" + a) < std::filesystem::file_size(dir + "/" + b);
        });
        names.resize(std::min<std::size_t>(names.size(), 3));
    }
    constexpr int kFirstFileRead = 5;
    struct Mode {
        const char* what;
        standin::Faults faults;
        bool survivable = false;
    } modes[13];
    modes[0].what = "none";
    modes[1].what = "600-byte true short reads";
    modes[1].faults.short_read = {kFirstFileRead, standin::kRead, 1};
    modes[1].faults.short_read_bytes = 600;
    modes[2].what = "count 0 once, the device moved by the whole request";
    modes[2].faults.lying_read = {kFirstFileRead + 1, standin::kRead};
    modes[2].faults.lie_status = 0;
    modes[3].what = "count 100 every 3rd read, the device moved by the whole request";
    modes[3].faults.lying_read = {kFirstFileRead, standin::kRead, 3};
    modes[3].faults.lie_status = 0;
    modes[3].faults.lie_count = 100;
    modes[4].what = "count 0 on every file read";
    modes[4].faults.lying_read = {kFirstFileRead, standin::kRead, 1};
    modes[4].faults.lie_status = 0;
    modes[5].what = "failed status after the device moved on";
    modes[5].faults.lying_read = {kFirstFileRead, standin::kRead};
    modes[6].what = "seeks to the file refused";
    modes[6].faults.refused_seek = {3, standin::kSeek, 1};  // after the two to the directory
    // One refused seek to the directory is survived: the input calls open
    // the drive a second time.
    modes[7].what = "every seek refused";
    modes[7].faults.refused_seek = {1, standin::kSeek, 1};
    modes[8].what = "block size twice the true one";
    modes[8].faults.forced_block_size = 1024;
    for (int m = 0; m < 4; ++m) modes[m].survivable = true;
    // Directory reads that come back short. A drive whose file cannot be
    // found is opened a second time, so a fault must recur there: every
    // 2nd read from the search's directory block, every 3rd from the
    // listing walk's block (short reads go on into the file, survivably).
    modes[9].what = "100-byte true short reads, every 2nd read from the search's directory block";
    modes[9].faults.short_read = {2, standin::kRead, 2};
    modes[10].what = "100-byte true short reads, every 3rd read from the listing's directory block";
    modes[10].faults.short_read = {3, standin::kRead, 3};
    modes[11].what = "100-byte true short read of the worker's directory block";
    modes[11].faults.short_read = {4, standin::kRead};
    modes[12].what =
        "count 100 every 3rd read from the listing's directory block, the device moved by the whole request";
    modes[12].faults.lying_read = {3, standin::kRead, 3};
    modes[12].faults.lie_status = 0;
    modes[12].faults.lie_count = 100;
    for (int m = 9; m < 12; ++m) modes[m].faults.short_read_bytes = 100;
    for (int m = 9; m < 13; ++m) modes[m].survivable = true;

    std::string table = "| sample | bytes |";
    for (const Mode& mode : modes) table += std::string(" ") + mode.what + " |";
    table += "\n";
    int drive = 10;
    for (const std::string& name : names) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        stanag_image::ImageSpec spec;
        spec.h = 1;
        stanag_image::Entry entry;
        entry.name = name;
        entry.content = stanag_image::Content::Bytes(std::vector<uint8_t>(original.begin(), original.end()));
        spec.chain.push_back({});
        spec.chain.back().entries.push_back(entry);
        AddDrive(drive, spec);
        table += "| " + name + " | " + std::to_string(original.size()) + " |";
        for (const Mode& mode : modes) {
            SCOPED_TRACE(name + ": " + mode.what);
            server->SetFaults(mode.faults);
            ch10fix::ProgramRun run = ch10fix::RunProgram({STANAG_CAT_PROGRAM, std::to_string(drive), name});
            const bool same = run.out == original;
            if (mode.survivable) {
                EXPECT_EQ(run.ExitCode(), 0) << run.err;
                EXPECT_TRUE(same) << run.out.size() << " bytes of " << original.size();
            } else {
                EXPECT_EQ(run.ExitCode(), 1) << run.err;
            }
            table += std::string(" ") + (same ? "identical" : std::to_string(run.out.size()) + " B") + ", exit " +
                     std::to_string(run.ExitCode()) + " |";
        }
        table += "\n";
        ++drive;
    }
    if (all) std::printf("%s", table.c_str());
}

}  // namespace
