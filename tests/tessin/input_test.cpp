/*
 * Exercises the tessin input calls: iOpen, iRead, iGoto, iSize and iClose on plain files and on
 * segment sets. A name of the form D plus seven digits plus an extension makes iOpen read the
 * files from segment 000 up to the first missing or unusable segment as one stream. Set handles
 * start at 1000, and plain descriptors are 3 or above. iSize keeps the size it returned until
 * iClose(-1). iOpen stores the type it was given as the selector, and iClose resets it. Every test
 * resets the shared state on entry and exit, so slots, the size cache and the selector never carry
 * over between tests.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <tuple>
#include <vector>

#include "support/ch10_fixture.h"
#include "tessin/src/input.h"
#include "support/temp_dir.h"
#include "tessin.h"
#include "tessin/src/tessin_state.h"
#include "support/tmats_builder.h"
#include "support/fifo_release.h"

namespace {

using namespace ch10fix;

class InputCalls : public ::testing::Test {
protected:
    void SetUp() override { tessin::ResetStateForTests(); }
    void TearDown() override { tessin::ResetStateForTests(); }

    // Byte i is i * 13 + seed modulo 256, so bytes read from the wrong offset or from another file
    // show up as mismatches.
    static Bytes Pattern(std::size_t n, int seed = 0) {
        Bytes b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 13 + seed);
        return b;
    }
    // 100 + 50 bytes as D0001000.ch10 and D0001001.ch10
    std::string TwoSegments() {
        // The first path is segment 000, which is what the tests open.
        auto paths = WriteSegmentSet(dir.Path(), "D0001", ".ch10", Pattern(150), std::vector<std::size_t>{100, 50});
        return paths[0];
    }
    // The 64-bit offset is split into its low 32 bits (unsigned) and its high 32 bits (signed);
    // for example, -1 becomes 0xFFFFFFFF with a high word of -1.
    static int64_t Goto(int h, int64_t offset, int origin) {
        return iGoto(h, static_cast<uint32_t>(offset), static_cast<int32_t>(offset >> 32), origin);
    }
    static int64_t Here(int h) {
        // the position, read back without moving: one byte read and stepped back
        uint8_t b;
        int n = iRead(h, &b, 1);
        if (n <= 0) return -2;  // at the end
        // A relative move of -1 undoes the probe read and returns the position as it was before
        // the read.
        return Goto(h, -1, 1);
    }

    TempDir dir;
};

// From the cases, a set name is D or d, seven digits, a dot and an extension, taken after the last
// separator. No extension, an extra suffix, a wrong letter or a wrong digit count rejects it.
TEST_F(InputCalls, SegmentSetNames) {
    std::string longDir(1020, 'x');
    struct Case {
        std::string path;
        bool isSet;
    } cases[] = {
        {"D1234567.xyz", true},       {"d0000000.ch10", true},      {"/rec/D0001005.ch10", true},
        {"C:\\rec\\D0001005.ch10", true}, {"a/b\\D0001005.c", true},  // "\" wins over "/"
        {"E1234567.ch10", false},     {"D123456.ch10", false},      {"D12345678.ch10", false},
        {"D12345a7.ch10", false},     {"D1234567", false},          {"D1234567.ch10.bak", false},
        {"dir.d/D1234567", false},    {"", false},
        {"/" + longDir + "/D0001000.ch10", true},  // a name, though too long to open as a set
    };
    for (const auto& c : cases) EXPECT_EQ(tessin::IsSegmentSetName(c.path), c.isSet) << c.path;

    // 1,024 characters or more are not opened as a set.
    std::string deep = dir.Path();
    while (deep.size() < 1024) deep += "/dddddddddddddddddddddddddddddddddddddddd";
    // 41-character directories are nested until the path is at least 1024 characters long. The
    // name still matches, but iOpen refuses the set.
    std::filesystem::create_directories(deep);
    WriteFile(deep + "/D0001000.ch10", Pattern(10));
    std::string path = deep + "/D0001000.ch10";
    ASSERT_GE(path.size(), 1024u);
    EXPECT_EQ(iOpen(path.c_str(), 0), -1);
}

// Every case first moves to byte 10, so a refused move shows up as Here still returning 10. The
// same table runs against a 150-byte file and a 100 + 50 byte set.
TEST_F(InputCalls, GotoTable) {
    std::string plain = dir.File("plain.ch10");
    WriteFile(plain, Pattern(150));
    std::string set = TwoSegments();
    struct Case {
        int64_t offset;
        int origin;
        int64_t plainResult, plainHere;  // position after, -2 at the end
        int64_t setResult, setHere;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {0, 1, 0, 0, 0, 0},            // rewinds; does not report the position
        {0, 2, 150, -2, 150, -2},      // the end; the size
        {5, 2, 5, 5, 5, 5},            // byte 5, not 5 from the end
        {5, 1, 5, 5, 5, 5},
        {100, 0, 100, 100, 100, 100},  // segment 001 at 0
        {149, 0, 149, 149, 149, 149},
        {150, 0, 150, -2, -1, -2},     // the total: a file accepts, a set refuses and sits at its end
        {-1, 0, -1, 10, -1, 10},
        {-1, 2, -1, 10, -1, 10},
        {-3, 1, 7, 7, 7, 7},           // relative to 10
        {-11, 1, -1, 10, -1, 10},      // before the start
        {3, 3, -1, 10, -1, 10},        // unknown origin
        {3, -1, -1, 10, -1, 10},
    };
    for (const auto& c : cases) {
        for (bool isSet : {false, true}) {
            // Resetting before each open frees the set slot, so each set open gets a fresh handle.
            tessin::ResetStateForTests();
            int h = iOpen(isSet ? set.c_str() : plain.c_str(), 0);
            // Set handles start at 1000, and plain files get real descriptors of 3 or above.
            ASSERT_GE(h, isSet ? 1000 : 3);
            ASSERT_EQ(Goto(h, 10, 0), 10);
            SCOPED_TRACE(::testing::Message() << (isSet ? "set " : "file ") << c.offset << "/" << c.origin);
            EXPECT_EQ(Goto(h, c.offset, c.origin), isSet ? c.setResult : c.plainResult);
            EXPECT_EQ(Here(h), isSet ? c.setHere : c.plainHere);
            iClose(h);
        }
    }
}

TEST_F(InputCalls, SetReadsAcrossSegments) {
    std::string set = TwoSegments();
    // The set's size is the sum of its two segments.
    EXPECT_EQ(iSize(set.c_str(), 0), 150);
    int h = iOpen(set.c_str(), 0);
    Bytes buf(200);
    // A read continues across the segment boundary. Afterwards 30 bytes remain, and then reads
    // return 0 at the end, 0 for a zero count and -1 for a negative count.
    EXPECT_EQ(iRead(h, buf.data(), 120), 120);  // 100 + 20
    Bytes expected = Pattern(150);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 120, expected.begin()));
    EXPECT_EQ(iRead(h, buf.data(), 100), 30);
    EXPECT_EQ(iRead(h, buf.data(), 100), 0);
    EXPECT_EQ(iRead(h, buf.data(), 0), 0);
    EXPECT_EQ(iRead(h, buf.data(), -1), -1);
    iClose(h);
}

TEST_F(InputCalls, SetStartsAtSegmentZeroAndEndsAtFirstGap) {
    Bytes data = Pattern(50);
    // The set is five 10-byte segments, 000 to 004. Segment 006 follows a missing 005, so the set
    // ends before it.
    auto paths = WriteSegmentSet(dir.Path(), "D0001", ".ch10", data, 10);  // 000-004
    WriteFile(dir.File("D0001006.ch10"), Pattern(10, 99));                   // after a gap
    std::string named = dir.File("D0001003.ch10");
    // Naming segment 003 still opens the whole set from 000, so all 50 bytes come back.
    int h = iOpen(named.c_str(), 0);
    ASSERT_GE(h, 1000);
    Bytes got;
    Bytes buf(7);
    int n;
    while ((n = iRead(h, buf.data(), 7)) > 0) got.insert(got.end(), buf.begin(), buf.begin() + n);
    EXPECT_EQ(got, data);
    iClose(h);
    EXPECT_EQ(iSize(named.c_str(), 0), 50);
    // iClose(-1) clears the size that iSize keeps (see CacheAndSelector), so the next check runs
    // without it.
    iClose(-1);

    std::filesystem::remove(paths[0]);
    // Without segment 000 there is no set, so both the open and the size fail.
    EXPECT_EQ(iOpen(named.c_str(), 0), -1);  // no 000: no set, though the named file exists
    EXPECT_EQ(iSize(named.c_str(), 0), -1);
}

TEST_F(InputCalls, EmptyMiddleSegmentAndFailingSegment) {
    Bytes data = Pattern(200);
    // Segments 001 and 002 are empty. Reading passes over them to 003, returns all 200 bytes and
    // ends with 0.
    auto paths = WriteSegmentSet(dir.Path(), "D0002", ".ch10", data, std::vector<std::size_t>{100, 0, 0, 100});
    int h = iOpen(paths[0].c_str(), 0);
    Bytes got(300), buf(64);
    std::size_t total = 0;
    int n;
    while ((n = iRead(h, buf.data(), 64)) > 0) {
        std::copy(buf.begin(), buf.begin() + n, got.begin() + static_cast<std::ptrdiff_t>(total));
        total += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(n, 0);
    ASSERT_EQ(total, 200u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), got.begin()));
    iClose(h);

    // A directory in the middle is no segment: the set ends before it.
    WriteFile(dir.File("D0003000.ch10"), Pattern(100));
    std::filesystem::create_directory(dir.File("D0003001.ch10"));
    WriteFile(dir.File("D0003002.ch10"), Pattern(100));
    h = iOpen(dir.File("D0003000.ch10").c_str(), 0);
    ASSERT_GE(h, 1000);
    EXPECT_EQ(iRead(h, buf.data(), 64), 64);
    EXPECT_EQ(iRead(h, buf.data(), 64), 36);  // what the first segment had
    EXPECT_EQ(iRead(h, buf.data(), 64), 0);
    iClose(h);
}

// A directory is refused whether it is named itself or sits at segment 000. D0005001 fails because
// its set would start at a directory. D0006001 is a directory, but naming it opens the set from
// 000, which stops before it at 100 bytes.
TEST_F(InputCalls, DirectoriesAreNotRecordings) {
    std::filesystem::create_directory(dir.File("b.ch10"));
    std::filesystem::create_directory(dir.File("D0005000.ch10"));
    WriteFile(dir.File("D0005001.ch10"), Pattern(10));
    WriteFile(dir.File("D0006000.ch10"), Pattern(100));
    std::filesystem::create_directory(dir.File("D0006001.ch10"));
    struct Case {
        std::string path;
        int type;
        bool opens;
        int64_t size;
    } cases[] = {
        {".", 0, false, -1},
        {dir.Path(), 0, false, -1},
        {dir.File("b.ch10"), 0, false, -1},
        {dir.File("b.ch10"), 5, false, -1},
        {dir.File("D0005000.ch10"), 0, false, -1},  // segment 000 a directory: no set
        {dir.File("D0005001.ch10"), 0, false, -1},
        {dir.File("D0006001.ch10"), 0, true, 100},  // the set ends before the directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " type " + std::to_string(c.type));
        int h = iOpen(c.path.c_str(), c.type);
        if (c.opens) {
            EXPECT_GE(h, 1000);
        } else {
            EXPECT_EQ(h, -1);
        }
        iClose(h);
        EXPECT_EQ(iSize(c.path.c_str(), 0), c.size);
        iClose(-1);
    }
}

// A FIFO with no writer, named like a recording or a segment, is refused at
// once like any other special file; a kept file reads blocking.
TEST_F(InputCalls, OnlyFilesAndBlockDevicesAreRecordings) {
    const std::string fifo = dir.File("b1x.ch10");
    const std::string segmentFifo = dir.File("D0007001.ch10");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(segmentFifo.c_str(), 0600), 0);
    WriteFile(dir.File("D0007000.ch10"), Pattern(40));
    WriteFile(dir.File("plain.ch10"), Pattern(30));
    struct Case {
        std::string path;
        bool opens;
        int64_t size;
    } cases[] = {
        {fifo, false, -1},
        {"/dev/null", false, -1},               // a character device
        {dir.File("D0007000.ch10"), true, 40},  // the set ends before the FIFO
        {dir.File("plain.ch10"), true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The open runs on another thread so that an open stuck on a FIFO can be freed by
        // ReleasedFromFifos. That helper returning false means no open had to wait.
        auto call = std::async(std::launch::async, [&] {
            int h = iOpen(c.path.c_str(), 0);
            // Only a plain descriptor can be checked for O_NONBLOCK. Failed opens and set handles
            // count as blocking here.
            const bool blocking = h < 0 || h >= 1000 || (::fcntl(h, F_GETFL) & O_NONBLOCK) == 0;
            iClose(h);
            const int64_t size = iSize(c.path.c_str(), 0);
            iClose(-1);
            return std::tuple(h, blocking, size);
        });
        EXPECT_FALSE(testwait::ReleasedFromFifos(call, {fifo, segmentFifo})) << "the open waited for a writer";
        const auto [h, blocking, size] = call.get();
        if (c.opens) {
            EXPECT_GE(h, 3);
        } else {
            EXPECT_EQ(h, -1);
        }
        EXPECT_TRUE(blocking);
        EXPECT_EQ(size, c.size);
    }
}

// Sets fill 16 slots, handles 1000 to 1015, and a 17th open is refused. Closing 1005 frees that
// slot, and the next open gets it back.
TEST_F(InputCalls, SixteenSetsAndSlotReuse) {
    std::string set = TwoSegments();
    std::vector<int> handles;
    for (int i = 0; i < 16; ++i) handles.push_back(iOpen(set.c_str(), 0));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(handles[static_cast<std::size_t>(i)], 1000 + i);
    EXPECT_EQ(iOpen(set.c_str(), 0), -1);
    iClose(1005);
    EXPECT_EQ(iOpen(set.c_str(), 0), 1005);
    for (int h : handles) iClose(h);

    // Handles that name no open set.
    Bytes buf(4);
    // 1003 is already closed, 1016 is past the last slot and 5000 is no handle. Reads and moves on
    // them return -1, and closing them returns 0.
    for (int h : {1003, 1016, 5000}) {
        EXPECT_EQ(iRead(h, buf.data(), 4), -1) << h;
        EXPECT_EQ(iGoto(h, 0, 0, 0), -1) << h;
        EXPECT_EQ(iClose(h), 0) << h;
    }
}

TEST_F(InputCalls, CacheAndSelector) {
    std::string a = dir.File("a.ch10"), b = dir.File("b.ch10");
    WriteFile(a, Pattern(30));
    WriteFile(b, Pattern(70));
    // Until iClose(-1), iSize returns the size it kept, even for another name, so b first reports
    // a's 30.
    EXPECT_EQ(iSize(a.c_str(), 0), 30);
    EXPECT_EQ(iSize(b.c_str(), 0), 30);  // cached for the library
    iClose(-1);
    EXPECT_EQ(iSize(b.c_str(), 0), 70);
    iClose(-1);
    EXPECT_EQ(iSize(b.c_str(), 1), -1);  // type 1: no size for a plain name
    int h = iOpen(b.c_str(), 1);
    EXPECT_GE(h, 3);
    iClose(h);
    EXPECT_EQ(iSize(dir.File("missing.ch10").c_str(), 0), -1);

    // A negative type is refused and leaves the selector at -1, while 7 is stored.
    EXPECT_EQ(set_input_file_type(-5), -1);
    EXPECT_EQ(tessin::State().input.selector, -1);
    EXPECT_EQ(set_input_file_type(7), 0);
    EXPECT_EQ(tessin::State().input.selector, 7);
    // iOpen stores its type as the selector before it fails, and any iClose, even on an unknown
    // handle, resets the selector to -1.
    EXPECT_EQ(iOpen(dir.File("missing.ch10").c_str(), 3), -1);
    EXPECT_EQ(tessin::State().input.selector, 3);  // stored even when the open fails
    EXPECT_EQ(iClose(12345), 0);
    EXPECT_EQ(tessin::State().input.selector, -1);
    EXPECT_EQ(iOpen(nullptr, 0), -1);

    // No ingest server is named here: the recorder path fails.
    EXPECT_EQ(iOpen(a.c_str(), 101), -1);
    EXPECT_EQ(iSize(a.c_str(), 101), -1);
    iClose(-1);
}

TEST_F(InputCalls, DescriptorsNeverCollide) {
    std::string a = dir.File("a.ch10");
    WriteFile(a, Pattern(30));
    // With the standard streams closed an open would get 0; tessin raises it.
    int saved = dup(0);
    close(0);
    int h = iOpen(a.c_str(), 0);
    dup2(saved, 0);
    close(saved);
    EXPECT_GE(h, 3);
    iClose(h);
    // iClose leaves descriptors it did not open alone.
    int other = dup(1);
    iClose(other);
    EXPECT_NE(fcntl(other, F_GETFD), -1);
    close(other);
}

// 400 packets with bodies of 9000 bytes and up exceed three 0xFC000-byte chunks. The same bytes
// are read back in chunk-sized reads as one file and as a set of 300000-byte segments.
TEST_F(InputCalls, RecordingReadBackInChunks) {
    Bytes rec = BuildSetupPacket(TmatsAttributes{{"G\\PN", "E2E"}, {"R-1\\N", "1"}});
    for (int i = 0; i < 400; ++i) {
        PacketSpec s;
        s.channelId = 3;
        s.dataType = 0x09;
        s.sequence = static_cast<uint8_t>(i);
        s.rtc = static_cast<uint64_t>(i) * 1000;
        s.body = Pattern(9000 + static_cast<std::size_t>(i), i);
        s.checksum = Checksum::Sum16;
        Append(rec, BuildPacket(s));
    }
    ASSERT_GT(rec.size(), 3u * 0xFC000);
    std::string file = dir.File("rec.ch10");
    WriteFile(file, rec);
    auto segs = WriteSegmentSet(dir.Path(), "D0009", ".ch10", rec, std::size_t{300000});
    for (const std::string& path : {file, segs[0]}) {
        tessin::ResetStateForTests();
        EXPECT_EQ(iSize(path.c_str(), 0), static_cast<int64_t>(rec.size()));
        int h = iOpen(path.c_str(), 0);
        ASSERT_GE(h, 3);
        Bytes got, buf(0xFC000);
        int n;
        while ((n = iRead(h, buf.data(), static_cast<int>(buf.size()))) > 0)
            got.insert(got.end(), buf.begin(), buf.begin() + n);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(got, rec) << path;
        iClose(h);
    }
}

}  // namespace
