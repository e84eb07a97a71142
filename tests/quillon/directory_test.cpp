/*
 * Drives quillon's drive, directory and scan exports against a scripted device server; each test
 * sets up the server's images, faults and request log. DriveTest's List wraps GetSTANAGFilesSizes
 * and checks that the size array is filled exactly as far as the listing goes. Counts, Seeks and
 * WalkReads pull read counts and seek offsets out of the logged requests. The tests cover both
 * byte orders, reads per block, open codes, silent, cut or short-reading servers, refused seeks
 * and foreign blocks, walk bounds, reported block sizes and the drive scan.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "quillon/src/directory.h"
#include "support/image_rig.h"
#include "quillon.h"
#include "quillon/src/quillon_state.h"
#include "support/standin_rig.h"

namespace {

using namespace quillon;
using namespace qtest;
using stanag_image::ByteOrder;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class DriveTest : public StandinFixture {
protected:
    // Releases the server, then resets the library's state, then clears the timeout variable that
    // SilentOrCutServerLeavesTheDriveUnread sets, so that none of these carries into the next
    // test.
    void TearDown() override {
        if (server) server->Release();
        ResetStateForTests();
        StandinFixture::TearDown();
        ::unsetenv("ORVANE_INGEST_TIMEOUT_MS");
    }
    // Result of one List call: the export's return value, the names text up to its terminator, and
    // one size per listed name.
    struct Listing {
        int count = 0;
        std::string names;
        std::vector<int64_t> sizes;
    };
    static Listing List(const char* drive) {
        // Names start filled with 'x' and sizes with -77, with one size slot more than
        // QUILLON_MAX_FILES. A slot still at -77 afterwards was never written, and the extra slot
        // catches a write past the room.
        std::vector<char> names(QUILLON_FILE_LIST_ROOM, 'x');
        std::vector<int64_t> sizes(QUILLON_MAX_FILES + 1, -77);
        Listing l;
        l.count = GetSTANAGFilesSizes(drive, names.data(), sizes.data());
        l.names = names.data();
        EXPECT_EQ(sizes[QUILLON_MAX_FILES], -77);  // never past the room
        // A drive that could not be read (-1) keeps what was listed before.
        const int listed = l.count >= 0 ? l.count : static_cast<int>(std::count(l.names.begin(), l.names.end(), ','));
        // When the count is -1, the number of names comes from the commas instead; for example,
        // "F000,F001,F002,F003," gives 4. At most QUILLON_MAX_FILES sizes are kept.
        for (int i = 0; i < listed && i < QUILLON_MAX_FILES; ++i) l.sizes.push_back(sizes[static_cast<std::size_t>(i)]);
        // Exactly as many size slots are written as names are listed, capped at the room, whether
        // or not the listing failed.
        EXPECT_EQ(std::count_if(sizes.begin(), sizes.end(), [](int64_t v) { return v != -77; }),
                  std::min(listed, QUILLON_MAX_FILES));
        return l;
    }
    // Collects the count field of every logged request with the given command, in log order.
    static std::vector<int32_t> Counts(const std::vector<standin::LoggedRequest>& log, int32_t command) {
        std::vector<int32_t> out;
        for (const auto& r : log)
            if (r.command == command) out.push_back(r.count);
        return out;
    }
    // Collects the offset of every logged seek, in log order.
    static std::vector<int64_t> Seeks(const std::vector<standin::LoggedRequest>& log) {
        std::vector<int64_t> out;
        for (const auto& r : log)
            if (r.command == standin::kSeek) out.push_back(r.offset);
        return out;
    }
    // The walk's reads: those after the first seek (which follows the search).
    static std::vector<int32_t> WalkReads(const std::vector<standin::LoggedRequest>& log) {
        // With no seek in the log, first is the end and the result is empty.
        auto first = std::find_if(log.begin(), log.end(), [](const auto& r) { return r.command == standin::kSeek; });
        return Counts({first, log.end()}, standin::kRead);
    }
};

// Separate fixture names for directory and scan tests; both share DriveTest's helpers and
// teardown.
class StanagDirectory : public DriveTest {};
class StanagScan : public DriveTest {};

// The same chain is built little-endian on drive 0 and big-endian on drive 1. Both drives must
// give identical names, sizes, seeks and reads, and each listing closes its device once.
TEST_F(StanagDirectory, ChainReadsAlikeInEitherByteOrder) {
    AddDrive(0, Chain(ByteOrder::kLittle));
    AddDrive(1, Chain(ByteOrder::kBig));
    const std::string names = kLongName + ",second.ch10,big.ch10,fourth,last.ch10,";
    const std::vector<int64_t> sizes = {700, 1500, static_cast<int64_t>(kBigSize), 10, 3000};
    for (const char* drive : {"0", "1"}) {
        SCOPED_TRACE(drive);
        // Only requests logged from this point on are checked, so each drive's listing is judged
        // alone.
        std::size_t from = server->Requests().size();
        Listing l = List(drive);
        EXPECT_EQ(l.count, 5);
        EXPECT_EQ(l.names, names);
        EXPECT_EQ(l.sizes, sizes);
        auto log = LogFrom(from);
        EXPECT_EQ(Seeks(log), (std::vector<int64_t>{5 * 512, 7 * 512, 8 * 512}));
        // block 1 (n 4) as 512 + 512, then blocks 3 and 4
        EXPECT_EQ(WalkReads(log), (std::vector<int32_t>{512, 512, 512, 512}));
        EXPECT_EQ(Counts(log, standin::kClose).size(), 1u);
    }
    ExpectNoViolations();
}

// Drive i holds a directory of c.n entries. In every case the first walk read is one 512-byte
// block. A second read appears only from 4 entries on, and for 9 entries it asks for 1024 bytes at
// once.
TEST_F(StanagDirectory, RestOfABlockIsReadOnlyWhenThereIsOne) {
    struct Case {
        std::size_t n;
        std::vector<int32_t> reads;
    } cases[] = {{0, {512}}, {3, {512}}, {4, {512, 512}}, {5, {512, 512}}, {9, {512, 1024}}};
    int drive = 0;
    for (const Case& c : cases) AddDrive(drive++, Many(c.n));
    drive = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::size_t from = server->Requests().size();
        std::string text = std::to_string(drive++);
        EXPECT_EQ(List(text.c_str()).count, static_cast<int>(c.n));
        EXPECT_EQ(WalkReads(LogFrom(from)), c.reads);
    }
}

TEST_F(StanagDirectory, OpenCodes) {
    AddDrive(0, Basic());
    AddRefusedDrive(1);
    AddDrive(2, NoDirectory(3));
    // The directory is found after 999 but not after 1000, so these two drives pin where the
    // search gives up.
    AddDrive(3, DirectoryAfter(1000));
    AddDrive(4, DirectoryAfter(999));
    AddImage("//./E:", Basic());
    // A 33-character spec is refused, like "#", an empty spec or a null one.
    const std::string over(33, '1');
    struct Case {
        const char* drive;
        int code;
        const char* device;  // opened, or nullptr: nothing sent
        bool closed;         // a CloseDev follows a failed search
    } cases[] = {
        {"", kBadDriveSpec, nullptr, false},
        {"#", kBadDriveSpec, nullptr, false},
        {over.c_str(), kBadDriveSpec, nullptr, false},
        {nullptr, kBadDriveSpec, nullptr, false},
        {"1", kDeviceNotOpened, "//./PHYSICALDRIVE1", false},
        {"2", kNoDirectory, "//./PHYSICALDRIVE2", true},
        {"3", kNoDirectory, "//./PHYSICALDRIVE3", true},
        {"4", kOpened, "//./PHYSICALDRIVE4", false},
        {"E", kOpened, "//./E:", false},
        {"0", kOpened, "//./PHYSICALDRIVE0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drive ? c.drive : "NULL");
        std::size_t from = server->Requests().size();
        CaptureStdout();
        EXPECT_EQ(OpenSTANAGDrive(c.drive), c.code);
        std::string out = GetCapturedStdout();
        auto log = LogFrom(from);
        // A bad spec prints its message and sends nothing to the server.
        if (c.code == kBadDriveSpec) {
            EXPECT_EQ(out, "Error in Device Spec\n");
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0].command, standin::kOpen);
        // A digit opens the numbered physical drive, and the letter E opens the device named by
        // that letter.
        EXPECT_EQ(log[0].path, c.device);
        // Only a failed search, on drives 2 and 3, closes the device it opened; a refused open has
        // nothing to close.
        EXPECT_EQ(Counts(log, standin::kClose).size(), c.closed ? 1u : 0u);
        if (c.code == kOpened) {
            EXPECT_NE(out.find("OpenDev successful - nFileBlockSize = 512\n"), std::string::npos);
            // A second open while one is open: 4, nothing sent.
            std::size_t before = server->Requests().size();
            EXPECT_EQ(OpenSTANAGDrive("0"), kAlreadyOpen);
            EXPECT_EQ(server->Requests().size(), before);
            EXPECT_EQ(CloseSTANAGDrive(), 0);
        }
    }
    // Across all cases, including the close after each successful open, the server is left with no
    // open handle.
    EXPECT_EQ(server->OpenHandles(), 0);
    ExpectNoViolations();
}

// A drive with no directory lists nothing and returns count 0; it does not leave the previous
// drive's names in the buffer.
TEST_F(StanagDirectory, FailedOpenNeverListsThePreviousDrive) {
    AddDrive(0, Basic());
    AddDrive(1, NoDirectory(3));
    Listing basic = List("0");
    EXPECT_EQ(basic.count, 2);
    EXPECT_EQ(basic.names, "Beta.CH10,alpha.ch10,");
    EXPECT_EQ(basic.sizes, (std::vector<int64_t>{static_cast<int64_t>(kBetaSize), 100}));
    Listing none = List("1");
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.names, "");

    // GetSTANAGFiles gives the same names as the sized listing. For drive 9, which the server does
    // not know, it returns -1 and still empties the buffer.
    std::vector<char> names(QUILLON_FILE_LIST_ROOM, 'x');
    EXPECT_EQ(GetSTANAGFiles("0", names.data()), 2);
    EXPECT_STREQ(names.data(), "Beta.CH10,alpha.ch10,");
    EXPECT_EQ(GetSTANAGFiles("9", names.data()), -1);  // unknown to the server: not read
    EXPECT_STREQ(names.data(), "");
    EXPECT_EQ(server->OpenHandles(), 0);
}

// A server that stops answering, or cuts the link, at each stage of a
// listing: the drive could not be read, in bounded time.
TEST_F(StanagDirectory, SilentOrCutServerLeavesTheDriveUnread) {
    ::setenv("ORVANE_INGEST_TIMEOUT_MS", "200", 1);
    AddDrive(0, Chain(ByteOrder::kLittle));  // h 5: six search reads, then the walk
    // Each stage names a request, by its occurrence number and command. At that request the server
    // either holds its reply or drops the link before answering.
    struct Stage {
        const char* what;
        standin::Trigger at;
    } stages[] = {
        {"open", {1, standin::kOpen}},
        {"block size", {1, standin::kBlockSize}},
        {"search", {3, standin::kRead}},
        {"seek to the directory", {1, standin::kSeek}},
        {"first directory block", {7, standin::kRead}},
        {"rest of the block", {8, standin::kRead}},
        {"seek along the chain", {2, standin::kSeek}},
        {"next block of the chain", {9, standin::kRead}},
    };
    // Every stage is run both silent and cut. With the 200 ms timeout set above, a held reply ends
    // the listing as unreadable instead of hanging, and -1 is expected either way.
    for (const Stage& stage : stages) {
        for (bool cut : {false, true}) {
            SCOPED_TRACE(std::string(stage.what) + (cut ? ", cut" : ", silent"));
            standin::Faults f;
            (cut ? f.disconnect_before : f.hold_reply) = stage.at;
            server->SetFaults(f);
            CaptureStdout();
            EXPECT_EQ(List("0").count, -1);
            GetCapturedStdout();
            // Release is called after each run, so the next run starts with nothing left over at
            // the server.
            server->Release();
        }
    }
    server->SetFaults({});
    EXPECT_EQ(List("0").count, 5);  // the next listing connects afresh
}

// Reads of the directory that come back short, truly or with a count that
// lies short after the device moved by the whole request, once at any read
// of a listing or at every read: the listing comes back whole.
TEST_F(StanagDirectory, ShortReadsListTheWholeDirectory) {
    AddDrive(0, Chain(ByteOrder::kLittle));  // reads: search 1-6, block 1 and its rest 7-8, blocks 3 and 4 9-10
    struct Fault {
        std::string what;
        standin::Faults faults;
    };
    // Holds thirty faults, three kinds at each of the ten reads, plus two faults that strike every
    // read.
    std::vector<Fault> faults;
    // A true short read returns only 100 bytes of the request.
    auto trueShort = [](standin::Trigger at) {
        standin::Faults f;
        f.short_read = at;
        f.short_read_bytes = 100;
        return f;
    };
    // A lying read moves the device by the whole request, but reports a zero status and the given
    // count as the bytes read.
    auto lyingShort = [](standin::Trigger at, int32_t count) {
        standin::Faults f;
        f.lying_read = at;
        f.lie_status = 0;
        f.lie_count = count;
        return f;
    };
    for (int nth = 1; nth <= 10; ++nth) {
        const std::string at = " at read " + std::to_string(nth);
        faults.push_back({"100 bytes" + at, trueShort({nth, standin::kRead})});
        faults.push_back({"count 100 after a whole move" + at, lyingShort({nth, standin::kRead}, 100)});
        faults.push_back({"count 0 after a whole move" + at, lyingShort({nth, standin::kRead}, 0)});
    }
    // The third trigger field is set only for the two faults that, as labelled, strike every read
    // from the first on.
    faults.push_back({"100 bytes at every read", trueShort({1, standin::kRead, 1})});
    faults.push_back({"count 100 after a whole move at every read", lyingShort({1, standin::kRead, 1}, 100)});
    // Whatever the fault, the listing must come back with all five names and sizes of the
    // unfaulted chain.
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        server->SetFaults(f.faults);
        CaptureStdout();
        Listing l = List("0");
        GetCapturedStdout();
        EXPECT_EQ(l.count, 5);
        EXPECT_EQ(l.names, kLongName + ",second.ch10,big.ch10,fourth,last.ch10,");
        EXPECT_EQ(l.sizes, (std::vector<int64_t>{700, 1500, static_cast<int64_t>(kBigSize), 10, 3000}));
    }
    ExpectNoViolations();
}

// A refused seek, a block that is not a directory block (a server that
// claims a wrong block size lands the chain's link elsewhere), a first
// block whose reverse link holds h in neither byte order (a wrong block
// size moves h), or a chain that the device ends in, leaves the drive
// unread, with the names read before kept.
TEST_F(StanagDirectory, RefusedSeekOrForeignBlockLeavesTheDriveUnread) {
    AddDrive(0, Chain(ByteOrder::kLittle));  // block 1 (4 entries) -> 3 -> 4
    stanag_image::ImageSpec twoBlocks;       // h 0, so any block size finds it
    // Six entries of 3000 patterned bytes, spread four to a block by SpreadEntries, give drive 1 a
    // two-block chain.
    std::vector<stanag_image::Entry> entries(6);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].name = "F" + std::to_string(i);
        entries[i].content = stanag_image::Content::Pattern(3000, static_cast<uint32_t>(i + 1));
    }
    twoBlocks.chain = stanag_image::SpreadEntries(entries, 4);
    AddDrive(1, twoBlocks);
    // Drive 0's unfaulted listing sets the names expected when a later case fails after the first
    // block.
    Listing whole = List("0");
    ASSERT_EQ(whole.count, 5);
    std::size_t fourth = 0;
    // Steps past four commas, so firstBlock holds the first four names with their commas.
    for (int i = 0; i < 4; ++i) fourth = whole.names.find(',', fourth) + 1;
    const std::string firstBlock = whole.names.substr(0, fourth);  // block 1's four entries

    AddDrive(2, Basic());                      // h 1
    AddDrive(3, Chain(ByteOrder::kBig));       // h 5
    // Basic's first block gets reverse link 99, which matches its h in neither byte order.
    stanag_image::ImageSpec noH = Basic();
    noH.chain[0].reverse = 99;
    AddDrive(4, noH);
    stanag_image::ImageSpec pastEnd = Chain(ByteOrder::kLittle);
    // The last block's forward link is set to 5000, past the end of the device.
    pastEnd.chain.back().forward = 5000;
    AddDrive(5, pastEnd);
    // Block 1 of ten entries (1,536 bytes), the device ending 300 bytes
    // into its second block: four entries whole there, two more behind.
    Built ten = AddDrive(6, Many(10));
    // Drive 6 keeps the whole image, while drive 7 gets a copy cut 300 bytes into the directory's
    // second 512-byte block.
    ten.image.resize(ten.layout.blocks[0].offset + 512 + 300);
    AddDevice(DriveName(7), ten.image);

    // Each case names the drive, the faults to inject, and the names that must be left in the
    // buffer when the listing returns -1.
    struct Case {
        const char* what;
        const char* drive;
        standin::Faults faults;
        std::string names;
    } cases[9];
    cases[0] = {"seek to the directory refused", "0", {}, ""};
    cases[0].faults.refused_seek = {1, standin::kSeek};
    cases[1] = {"seek along the chain refused", "0", {}, firstBlock};
    cases[1].faults.refused_seek = {2, standin::kSeek};
    // At 1024 bytes, only F0 to F3 are read before the chain lands on a block that is not a
    // directory block.
    cases[2] = {"block size twice the true one", "1", {}, "F0,F1,F2,F3,"};
    cases[2].faults.forced_block_size = 1024;
    cases[3] = {"block size half the true one, little-endian", "2", {}, ""};
    cases[3].faults.forced_block_size = 256;
    cases[4] = {"block size a quarter of the true one, big-endian", "3", {}, ""};
    cases[4].faults.forced_block_size = 128;
    cases[5] = {"reverse link of the first block holds no h", "4", {}, ""};
    // A link past the end fails only after every name has been read, so the whole listing stays.
    cases[6] = {"link past the device's end", "5", {}, whole.names};
    cases[7] = {"device ends inside a block's entries", "7", {}, "F000,F001,F002,F003,F004,F005,"};
    // The same truncated drive, read 100 bytes at a time, must stop with the same six names.
    cases[8] = {"device ends inside a block's entries, 100-byte reads", "7", {}, cases[7].names};
    cases[8].faults.short_read = {1, standin::kRead, 1};
    cases[8].faults.short_read_bytes = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server->SetFaults(c.faults);
        CaptureStdout();
        Listing l = List(c.drive);
        GetCapturedStdout();
        // Every case fails the whole listing, yet keeps the names read before the fault.
        EXPECT_EQ(l.count, -1);
        EXPECT_EQ(l.names, c.names);
    }
    // Without faults, drives 1 and 6 list all their entries, so the failures above came only from
    // the faults and the truncation.
    server->SetFaults({});
    EXPECT_EQ(List("1").count, 6);
    EXPECT_EQ(List("6").count, 10);
}

// A directory larger than the room is cut at QUILLON_MAX_FILES. A failing read leaves the first
// block's names listed. A looping chain is walked only once round.
TEST_F(StanagDirectory, WalkEndsAtItsBounds) {
    AddDrive(0, Many(230));
    AddDrive(1, Many(10));
    AddDrive(2, Loop());

    Listing many = List("0");
    EXPECT_EQ(many.count, QUILLON_MAX_FILES);
    // Each name "Fnnn," takes five characters, so 227 names are kept, the last being F226.
    EXPECT_EQ(many.names.size(), 227u * 5);
    EXPECT_EQ(many.names.substr(many.names.size() - 5), "F226,");

    // The rest of the 10-entry block fails: the drive could not be read, and
    // the 4 entries of its first block stay listed.
    standin::Faults f;
    f.read_fail_from = 3;  // search, first block, rest
    server->SetFaults(f);
    Listing rest = List("1");
    EXPECT_EQ(rest.count, -1);
    EXPECT_EQ(rest.names, "F000,F001,F002,F003,");
    server->SetFaults({});

    std::size_t from = server->Requests().size();
    Listing loop = List("2");
    EXPECT_EQ(loop.count, 2);
    EXPECT_EQ(loop.names, "one,two,");
    // The loop is walked with two reads of 512 and then stops, listing each name once instead of
    // going round again.
    EXPECT_EQ(WalkReads(LogFrom(from)), (std::vector<int32_t>{512, 512}));
}

// A reported size of 0 or -1, or a nonzero status, leaves the drive at 512. A 70000-byte size is
// printed as given, but finds no directory.
TEST_F(StanagDirectory, ReportedBlockSizes) {
    AddDrive(0, Basic());
    struct Case {
        std::optional<int32_t> forced;
        int32_t status;
        const char* print;
        int code;
    } cases[] = {
        {0, 0, "OpenDev successful - nFileBlockSize = 512\n", kOpened},
        {-1, 0, "OpenDev successful - nFileBlockSize = 512\n", kOpened},
        {std::nullopt, 9, "OpenDev successful - nFileBlockSize = 512\n", kOpened},
        {70000, 0, "OpenDev successful - nFileBlockSize = 70000\n", kNoDirectory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.print);
        standin::Faults f;
        f.forced_block_size = c.forced;
        f.block_size_status = c.status;
        server->SetFaults(f);
        std::size_t from = server->Requests().size();
        CaptureStdout();
        EXPECT_EQ(OpenSTANAGDrive("0"), c.code);
        CloseSTANAGDrive();
        std::string out = GetCapturedStdout();
        EXPECT_NE(out.find(c.print), std::string::npos) << out;
        auto log = LogFrom(from);
        // At 70000 bytes no read is asked at all, and the device is closed once. Otherwise the
        // walk is a single 512-byte read.
        if (c.code == kNoDirectory) {
            EXPECT_TRUE(Counts(log, standin::kRead).empty());  // no block of that size asked
            EXPECT_EQ(Counts(log, standin::kClose).size(), 1u);
        } else {
            EXPECT_EQ(WalkReads(log), (std::vector<int32_t>{512}));
        }
    }
}

// The scan writes each usable drive's number followed by a space. It stops at drive 1, which
// refuses to open, so drive 2 is never tried.
TEST_F(StanagScan, StopsAtTheFirstDriveThatCannotBeOpened) {
    AddDrive(0, Basic());
    AddRefusedDrive(1);
    AddDrive(2, Chain(ByteOrder::kLittle));
    std::vector<char> drives(QUILLON_DRIVE_LIST_ROOM, 'x');
    std::vector<char> volumes(QUILLON_VOLUME_LIST_ROOM, 'x');
    EXPECT_EQ(GetSTANAGDrives(drives.data()), 1);
    EXPECT_STREQ(drives.data(), "0 ");
    EXPECT_EQ(GetSTANAGDrivesVolumeNames(drives.data(), volumes.data()), 1);
    EXPECT_STREQ(drives.data(), "0 ");
    EXPECT_STREQ(volumes.data(), "TESTVOL ");
    // No open request ever names drive 2.
    for (const auto& r : Log(standin::kOpen)) EXPECT_NE(r.path, DriveName(2));
}

// Drive 0 has no directory and is left out, and drive 1 is listed with its full volume name. The
// refused drive 2 ends the scan before drive 3 is tried.
TEST_F(StanagScan, ListsOnlyDrivesWithADirectory) {
    AddDrive(0, NoDirectory(3));
    AddDrive(1, Chain(ByteOrder::kBig));
    AddRefusedDrive(2);
    AddDrive(3, Basic());
    std::vector<char> drives(QUILLON_DRIVE_LIST_ROOM, 'x');
    std::vector<char> volumes(QUILLON_VOLUME_LIST_ROOM, 'x');
    EXPECT_EQ(GetSTANAGDrivesVolumeNames(drives.data(), volumes.data()), 1);
    EXPECT_STREQ(drives.data(), "1 ");
    EXPECT_EQ(std::string(volumes.data()), kFullVolume + " ");
    for (const auto& r : Log(standin::kOpen)) EXPECT_NE(r.path, DriveName(3));
}

// The scan opens drives 0, 1 and 2. Drive 2 is unknown to the server, so only two closes follow.
TEST_F(StanagScan, ClosesEveryDeviceAndCachesBlockSizes) {
    AddDrive(0, Basic());
    AddDrive(1, NoDirectory(3));
    AddImage("//./E:", Basic());
    std::vector<char> drives(QUILLON_DRIVE_LIST_ROOM);
    EXPECT_EQ(GetSTANAGDrives(drives.data()), 1);
    EXPECT_EQ(Log(standin::kOpen).size(), 3u);  // 0, 1, and 2 which the server does not know
    EXPECT_EQ(Log(standin::kClose).size(), 2u);
    EXPECT_EQ(server->OpenHandles(), 0);

    // Drive 0's size now comes from the cache; a letter still asks the server.
    standin::Faults f;
    // The forced 4096 would change any block size asked for after this point. Drive 0 still lists
    // without a block size request, while E asks, prints 4096 and finds nothing.
    f.forced_block_size = 4096;
    server->SetFaults(f);
    server->ClearLog();
    EXPECT_EQ(List("0").count, 2);
    EXPECT_TRUE(Log(standin::kBlockSize).empty());
    CaptureStdout();
    EXPECT_EQ(List("E").count, 0);  // 4096-byte blocks find no directory
    EXPECT_NE(GetCapturedStdout().find("nFileBlockSize = 4096"), std::string::npos);
    EXPECT_EQ(Log(standin::kBlockSize).size(), 1u);
}

}  // namespace
