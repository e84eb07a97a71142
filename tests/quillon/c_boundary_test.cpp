// Every export of the library with an allocation refused at each point of
// the caller's side of its work in turn: the call returns, with its failure
// value or its normal result, and the next call is unharmed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <vector>

#include "quillon.h"
#include "quillon/src/quillon_state.h"
#include "support/eventually.h"
#include "support/image_rig.h"
#include "support/refused_allocations.h"
#include "support/standin_rig.h"

namespace {

using namespace qtest;
using refusal::Export;
using refusal::Sweep;

class QuillonCBoundary : public StandinFixture {
protected:
    void SetUp() override {
        StandinFixture::SetUp();
        AddDrive(0, Basic());
    }
    void TearDown() override {
        if (server) server->Release();
        quillon::ResetStateForTests();
        StandinFixture::TearDown();
    }
};

TEST_F(QuillonCBoundary, EveryExport) {
    std::vector<char> drives(QUILLON_DRIVE_LIST_ROOM), volumes(QUILLON_VOLUME_LIST_ROOM);
    std::vector<char> files(QUILLON_FILE_LIST_ROOM);
    std::vector<int64_t> sizes(QUILLON_MAX_FILES);
    std::vector<uint8_t> buffer(QUILLON_DEFAULT_CHUNK);
    int64_t size = 0;
    auto open = [&] { OpenSTANAGFile("0", "Beta.CH10", &size); };
    auto openAtStart = [&] {
        open();
        GetNextBuffer(0, 0, nullptr, QUILLON_DEFAULT_CHUNK);
    };
    auto close = [] { CloseSTANAGDrive(); };
    const Export exports[] = {
        {"GetSTANAGDrives", [&] { return int64_t{GetSTANAGDrives(drives.data())}; }, 0},
        {"GetSTANAGDrivesVolumeNames",
         [&] { return int64_t{GetSTANAGDrivesVolumeNames(drives.data(), volumes.data())}; }, 0},
        {"GetSTANAGFiles", [&] { return int64_t{GetSTANAGFiles("0", files.data())}; }, -1},
        {"GetSTANAGFilesSizes", [&] { return int64_t{GetSTANAGFilesSizes("0", files.data(), sizes.data())}; }, -1},
        {"OpenSTANAGFile", [&] { return int64_t{OpenSTANAGFile("0", "Beta.CH10", &size)}; }, 7, {}, close},
        {"GetNextBuffer", [&] { return int64_t{GetNextBuffer(0, 0, buffer.data(), 0)}; }, 0, openAtStart, close},
        {"CloseSTANAGDrive", [] { return int64_t{CloseSTANAGDrive()}; }, 0, open},
    };
    for (const Export& e : exports) Sweep(e);
    // Nothing a refused call opened stays open at the server.
    EXPECT_EQ(server->OpenHandles(), 0);
}

// The worker's own failure ends the worker, not the process: requests then
// go unanswered, and the drive closes as usual.
TEST_F(QuillonCBoundary, FailedWorkerLeavesRequestsUnanswered) {
    int64_t size = 0;
    refusal::RefuseNextOfSize(quillon::kReadPiece);  // the worker's read piece, made as it starts
    ASSERT_EQ(OpenSTANAGFile("0", "Beta.CH10", &size), 1);
    EXPECT_TRUE(testwait::Eventually([] { return quillon::State().stream.worker.Finished(); }));
    refusal::RefuseNextOfSize(0);
    EXPECT_TRUE(refusal::RefusedBySize());
    EXPECT_EQ(GetNextBuffer(0, 0, nullptr, QUILLON_DEFAULT_CHUNK), 0);
    EXPECT_EQ(CloseSTANAGDrive(), 0);
    EXPECT_EQ(server->OpenHandles(), 0);
}

}  // namespace
