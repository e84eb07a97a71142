#include "tools/ingest_standin.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

// Passed to posix_spawn so the spawned program inherits this process's environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using namespace standin;
using Bytes = std::vector<uint8_t>;

// Length of the image file; reads that reach it return fewer bytes or none, as the steps in
// ServesDevicesByName check.
constexpr std::size_t kImageBytes = 200000;
const char kDrive0[] = "//./PHYSICALDRIVE0";

// Image bytes: each byte a function of its position.
uint8_t ImageByte(std::size_t i) {
    // Example: byte 0 is 1, byte 1 is 8, and byte 512 is (3584 + 13 + 1) & 0xFF = 14, not 1. The
    // (i >> 9) term shifts the pattern by 13 per 512 bytes, so reads from offsets a multiple of
    // 512 apart give different bytes and a wrong position shows up as a data mismatch.
    return static_cast<uint8_t>((i * 7 + (i >> 9) * 13 + 1) & 0xFF);
}

// Expected image content for count bytes from position from, for comparison with reply data.
Bytes ImageBytes(std::size_t from, std::size_t count) {
    Bytes b(count);
    for (std::size_t i = 0; i < count; ++i) b[i] = ImageByte(from + i);
    return b;
}

// Copies the first count data bytes of a reply, starting at rep::kData; the reply must hold at
// least rep::kData + count bytes.
Bytes Data(const Bytes& reply, std::size_t count) {
    return Bytes(reply.begin() + rep::kData, reply.begin() + static_cast<std::ptrdiff_t>(rep::kData + count));
}

// The reply's status field, read as a little-endian 32-bit value at rep::kStatus; 0 means success
// throughout these tests.
int32_t Status(const Bytes& reply) {
    return GetLe32(reply, rep::kStatus);
}

// A stand-in serving one image file as drive 0 and as "//./E:" (block
// size 2048), with a client connected to it.
class IngestStandin : public ::testing::Test {
protected:
    // Written before any server starts, so both devices read the same 200000 bytes.
    void SetUp() override {
        image_ = dir_.File("img.bin");
        const Bytes bytes = ImageBytes(0, kImageBytes);
        std::ofstream(image_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
    }

    // The fixture's two devices go after any the caller put in options. Replacing server_ destroys
    // a server made by an earlier call, which DisconnectBeforeARequest relies on when it calls
    // Make in a loop.
    Server& Make(Options options = {}) {
        options.devices.push_back({kDrive0, image_});
        options.devices.push_back({"//./E:", image_, 2048});
        server_ = std::make_unique<Server>(std::move(options));
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; a failed start still returns the server.
        EXPECT_TRUE(server_->Start(&error)) << error;
        EXPECT_TRUE(client_.Connect(server_->Port()));
        return *server_;
    }

    // Sends one request on the given client, or the fixture's own when null, and returns the
    // reply; a failed exchange is recorded as a test failure, and the reply may then hold fewer
    // bytes than a block.
    Bytes Ask(const Bytes& request, RawClient* client = nullptr) {
        Bytes reply;
        EXPECT_TRUE((client ? *client : client_).Exchange(request, reply));
        return reply;
    }
    int32_t Open(const std::string& path, int32_t* status = nullptr) {
        const Bytes reply = Ask(OpenRequest(path));
        if (status) *status = Status(reply);
        // -1 stands for failure; handle numbering skips -1, so a real handle never equals it.
        return Status(reply) == 0 ? GetLe32(reply, rep::kHandle) : -1;
    }
    // Read sends the count as the request's count field; Seek sends a zero count with the offset
    // and returns only the status.
    Bytes Read(int32_t handle, int32_t count) { return Ask(HandleRequest(kRead, handle, count)); }
    int32_t Seek(int32_t handle, int64_t offset) { return Status(Ask(HandleRequest(kSeek, handle, 0, offset))); }

    // Members are destroyed in reverse order, so the client and then the server go before the
    // temporary directory that holds the image.
    ch10fix::TempDir dir_;
    std::string image_;
    std::unique_ptr<Server> server_;
    RawClient client_;
};

TEST_F(IngestStandin, ServesDevicesByName) {
    Server& server = Make();
    const int32_t h = Open(kDrive0);
    ASSERT_EQ(h, 0);  // handles start at 0 by default

    Bytes r = Ask(HandleRequest(kBlockSize, h));
    EXPECT_EQ(Status(r), 0);
    EXPECT_EQ(GetLe32(r, rep::kBlockSize), 512);  // an image file's default

    struct Step {
        int64_t seek;  // -1: no seek before the read
        int32_t count;
        int32_t got;
        std::size_t from;  // image position of the bytes returned
    };
    // Traced: read 1000 from 0; read 70000 from 1000, capped at kMaxData; seek past the end and
    // read nothing with status 0; seek to 10 before the end, where 100 asked gives 10; at the end
    // 0; a seek above 32 bits is accepted and reads nothing; seek 0 and read 512 from the start.
    const Step steps[] = {
        {-1, 1000, 1000, 0},
        {-1, 70000, kMaxData, 1000},                    // one reply's room
        {0x8000'0000, 10, 0, 0},                        // past the end: nothing, status 0
        {kImageBytes - 10, 100, 10, kImageBytes - 10},  // only the bytes left
        {-1, 100, 0, 0},
        {0x1'0000'0200, 512, 0, 0},
        {0, 0, 0, 0},
        {-1, 512, 512, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seek);
        // A seek of -1 means no positioning, so the read continues where the previous step left
        // the handle.
        if (s.seek >= 0) {
            ASSERT_EQ(Seek(h, s.seek), 0);
        }
        r = Read(h, s.count);
        ASSERT_EQ(Status(r), 0);
        ASSERT_EQ(GetLe32(r, rep::kCount), s.got);
        // Compares only the got bytes, so zero-count steps check no data.
        EXPECT_EQ(Data(r, static_cast<std::size_t>(s.got)), ImageBytes(s.from, static_cast<std::size_t>(s.got)));
    }

    // A second handle has its own position.
    const int32_t e = Open("//./E:");
    // Handles are numbered per open in sequence, so the second open gets 1 although it names a
    // different device.
    ASSERT_EQ(e, 1);
    EXPECT_EQ(GetLe32(Ask(HandleRequest(kBlockSize, e)), rep::kBlockSize), 2048);
    EXPECT_EQ(Data(Read(e, 4), 4), ImageBytes(0, 4));
    // The last step read 512 bytes from 0, so h is at 512 while e, opened later, starts at 0.
    EXPECT_EQ(Data(Read(h, 4), 4), ImageBytes(512, 4));
    EXPECT_EQ(server.OpenHandles(), 2);

    // Unknown names and handles get status 1.
    int32_t status = 0;
    EXPECT_EQ(Open("//./PHYSICALDRIVE1", &status), -1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Open("//./physicaldrive0", &status), -1);  // names are exact
    // Handle 77 was never opened, so each handle-taking command is refused with status 1.
    for (int32_t command : {kClose, kRead, kBlockSize, kSeek})
        EXPECT_EQ(Status(Ask(HandleRequest(command, 77, 10))), 1) << command;
    // Negative counts and negative seek offsets are refused with status 1, not clamped.
    EXPECT_EQ(Status(Read(h, -1)), 1);
    EXPECT_EQ(Seek(h, -5), 1);

    EXPECT_EQ(Status(Ask(HandleRequest(kClose, h))), 0);
    // After a successful close the handle is unknown, and only e stays open.
    EXPECT_EQ(Status(Read(h, 10)), 1);
    EXPECT_EQ(server.OpenHandles(), 1);

    // The log holds every request as it arrived, and a client that fills
    // its blocks as specified breaks no rule.
    const auto log = server.Requests();
    // Entries follow arrival order: log[0] is the first open, log[1] the block-size query and
    // log[2] the 1000-byte read.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].command, kOpen);
    EXPECT_EQ(log[0].path, kDrive0);
    EXPECT_EQ(log[0].reply_handle, 0);
    EXPECT_EQ(log[2].count, 1000);
    std::vector<int64_t> seeks;
    for (const auto& q : log) {
        EXPECT_TRUE(q.answered);
        // Every request came over the fixture's single connection, which the server numbers 1.
        EXPECT_EQ(q.connection, 1);
        EXPECT_EQ(q.origin, 0);
        if (q.command == kSeek && q.status == 0) seeks.push_back(q.offset);
    }
    // Only seeks that returned status 0 are collected, so the refused seek to -5 is absent.
    EXPECT_EQ(seeks, (std::vector<int64_t>{0x8000'0000, kImageBytes - 10, 0x1'0000'0200, 0}));
    EXPECT_TRUE(server.Violations().empty());
}

TEST_F(IngestStandin, HandlesCountFromTheFirstValueSkippingMinusOne) {
    Options options;
    // Numbering starts at -2 and steps over -1, so three opens give -2, 0 and 1.
    options.first_handle = -2;
    Make(options);
    EXPECT_EQ(Open(kDrive0), -2);
    int32_t status = -1;
    const Bytes reply = Ask(OpenRequest(kDrive0));
    status = Status(reply);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(GetLe32(reply, rep::kHandle), 0);
    EXPECT_EQ(Open(kDrive0), 1);
}

TEST_F(IngestStandin, FlagsViolationsInRawBlocks) {
    Server& server = Make();
    const int32_t h = Open(kDrive0);
    ASSERT_EQ(h, 0);
    struct Case {
        const char* what;
        std::function<Bytes()> block;
        std::optional<ViolationKind> kind;
        int32_t status;
    };
    // Takes the block by value, so each case changes its own copy of a freshly built request.
    auto with = [](Bytes b, std::size_t at, uint8_t v) {
        b[at] = v;
        return b;
    };
    // Each case sets one byte of an otherwise conforming block. Bytes in fields a command does not
    // use count as reserved and leave status 0. A seek origin other than 0, a path with no NUL and
    // a command outside the known set are refused with status 1.
    const Case cases[] = {
        {"conforming read", [&] { return HandleRequest(kRead, h, 8); }, std::nullopt, 0},
        {"conforming seek", [&] { return HandleRequest(kSeek, h, 0, 0x1'0000'0200); }, std::nullopt, 0},
        {"conforming size", [&] { return HandleRequest(kBlockSize, h); }, std::nullopt, 0},
        {"conforming open", [&] { return OpenRequest(kDrive0); }, std::nullopt, 0},
        {"byte 4 of a read", [&] { return with(HandleRequest(kRead, h, 8), 4, 1); }, ViolationKind::kReservedBytes, 0},
        {"byte 15 of a size", [&] { return with(HandleRequest(kBlockSize, h), 15, 0x80); },
         ViolationKind::kReservedBytes, 0},
        {"count of a size", [&] { return with(HandleRequest(kBlockSize, h), 20, 1); }, ViolationKind::kReservedBytes, 0},
        {"offset of a read", [&] { return with(HandleRequest(kRead, h, 8), 24, 1); }, ViolationKind::kReservedBytes, 0},
        {"origin of a read", [&] { return with(HandleRequest(kRead, h, 8), 32, 1); }, ViolationKind::kReservedBytes, 0},
        {"byte 36 of a seek", [&] { return with(HandleRequest(kSeek, h, 0, 0), 36, 1); },
         ViolationKind::kReservedBytes, 0},
        {"last byte of a seek", [&] { return with(HandleRequest(kSeek, h, 0, 0), kBlockBytes - 1, 1); },
         ViolationKind::kReservedBytes, 0},
        {"byte after an open's NUL", [&] { return with(OpenRequest(kDrive0), 16 + sizeof kDrive0, '9'); },
         ViolationKind::kReservedBytes, 0},
        {"seek origin 1", [&] { return with(HandleRequest(kSeek, h, 0, 0), 32, 1); }, ViolationKind::kOrigin, 1},
        {"seek origin 2", [&] { return with(HandleRequest(kSeek, h, 0, 0), 32, 2); }, ViolationKind::kOrigin, 1},
        {"path without NUL",
         [&] {
             Bytes b = OpenRequest(kDrive0);
             // Overwrites the path field and everything after it, so the block holds no NUL where
             // the path should end.
             std::fill(b.begin() + 16, b.end(), 'A');
             return b;
         },
         ViolationKind::kPathNoNul, 1},
        {"command 6", [&] { return HandleRequest(6, h); }, ViolationKind::kUnknownCommand, 1},
        {"command 0", [&] { return HandleRequest(0, h); }, ViolationKind::kUnknownCommand, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the log restarts request numbering, so the one expected violation points at
        // request 0.
        server.ClearLog();
        EXPECT_EQ(Status(Ask(c.block())), c.status);
        const auto violations = server.Violations();
        if (!c.kind) {
            EXPECT_TRUE(violations.empty());
            continue;
        }
        ASSERT_EQ(violations.size(), 1u);
        EXPECT_EQ(violations[0].kind, *c.kind);
        EXPECT_EQ(violations[0].request, 0u);
        EXPECT_FALSE(violations[0].detail.empty());
    }
    // A reserved byte does not stop the request from being served.
    server.ClearLog();
    // Byte 40 is reserved in a read; the read still returns its 8 bytes, and the violation detail
    // names the byte.
    const Bytes r = Ask(with(HandleRequest(kRead, h, 8), 40, 1));
    EXPECT_EQ(Status(r), 0);
    EXPECT_EQ(GetLe32(r, rep::kCount), 8);
    ASSERT_EQ(server.Violations().size(), 1u);
    EXPECT_NE(server.Violations()[0].detail.find("byte 40"), std::string::npos);
}

TEST_F(IngestStandin, StatusAndCountKnobs) {
    struct Case {
        const char* what;
        std::function<void(Faults&)> set;
        std::function<void()> check;
    };
    // All cases share one server and connection, so handles opened in earlier cases stay open;
    // each case resets the faults after its check.
    Server& server = Make();
    const Case cases[] = {
        {"the first two opens fail",
         [](Faults& f) {
             // The counter covers opens of any device: the first two fail with status 7, whatever
             // the name, and the third succeeds.
             f.open_failures = 2;
             f.open_status = 7;
         },
         [&] {
             int32_t s = 0;
             Open(kDrive0, &s);
             EXPECT_EQ(s, 7);
             Open("//./E:", &s);
             EXPECT_EQ(s, 7);
             EXPECT_GE(Open(kDrive0, &s), 0);
         }},
        {"every open fails", [](Faults& f) { f.open_failures = -1; },
         [&] {
             // With open_failures -1 every open fails, here with status 1 because open_status is
             // left at its default.
             for (int i = 0; i < 3; ++i) {
                 int32_t s = 0;
                 EXPECT_EQ(Open(kDrive0, &s), -1);
                 EXPECT_EQ(s, 1);
             }
         }},
        {"reads fail from the second on, keeping the position",
         [](Faults& f) {
             // The first read succeeds; from the second on reads return status 4 and count 0
             // without moving the position, so after clearing the faults the next read gives bytes
             // 10 to 19.
             f.read_fail_from = 2;
             f.read_status = 4;
         },
         [&] {
             const int32_t h = Open(kDrive0);
             EXPECT_EQ(Data(Read(h, 10), 10), ImageBytes(0, 10));
             const Bytes r = Read(h, 10);
             EXPECT_EQ(Status(r), 4);
             EXPECT_EQ(GetLe32(r, rep::kCount), 0);
             EXPECT_EQ(Status(Read(h, 10)), 4);
             server.SetFaults({});
             EXPECT_EQ(Data(Read(h, 10), 10), ImageBytes(10, 10));
         }},
        {"block size fails", [](Faults& f) { f.block_size_status = 3; },
         [&] { EXPECT_EQ(Status(Ask(HandleRequest(kBlockSize, Open(kDrive0)))), 3); }},
        {"block size forced to 0, -1 and 70000", [](Faults&) {},
         [&] {
             const int32_t h = Open(kDrive0);
             // Forced values are returned as given with status 0, including 0, -1 and 70000.
             for (int32_t forced : {0, -1, 70000}) {
                 Faults f;
                 f.forced_block_size = forced;
                 server.SetFaults(f);
                 const Bytes r = Ask(HandleRequest(kBlockSize, h));
                 EXPECT_EQ(Status(r), 0);
                 EXPECT_EQ(GetLe32(r, rep::kBlockSize), forced);
             }
         }},
        {"close fails and the handle stays", [](Faults& f) { f.close_status = 6; },
         [&] {
             // A failed close leaves the handle open, so a read on it still succeeds.
             const int32_t h = Open(kDrive0);
             EXPECT_EQ(Status(Ask(HandleRequest(kClose, h))), 6);
             EXPECT_EQ(Status(Read(h, 1)), 0);
         }},
        {"count over-reported by one", [](Faults& f) { f.count_extra = 1; },
         [&] {
             // The reply claims 513 bytes and carries 513 real bytes, but the position moves by
             // the 512 read, so the next read starts at 512.
             const int32_t h = Open(kDrive0);
             const Bytes r = Read(h, 512);
             EXPECT_EQ(GetLe32(r, rep::kCount), 513);
             EXPECT_EQ(Data(r, 513), ImageBytes(0, 513));  // real bytes behind the claim
             server.SetFaults({});
             EXPECT_EQ(Data(Read(h, 1), 1), ImageBytes(512, 1));  // moved by the true count
         }},
        {"count over-reported past the room", [](Faults& f) { f.count_override = 70000; },
         [&] {
             // The count field says 70000 while the data area holds only kMaxData real bytes.
             const Bytes r = Read(Open(kDrive0), 512);
             EXPECT_EQ(GetLe32(r, rep::kCount), 70000);
             EXPECT_EQ(Data(r, kMaxData), ImageBytes(0, kMaxData));
         }},
        {"the second read lies after moving on",
         [](Faults& f) {
             // The second read moves the position by its 10 bytes but reports status 5 and count
             // -7, so the third read starts at 20.
             f.lying_read = {2, kRead};
             f.lie_status = 5;
             f.lie_count = -7;
         },
         [&] {
             const int32_t h = Open(kDrive0);
             EXPECT_EQ(Data(Read(h, 10), 10), ImageBytes(0, 10));
             const Bytes r = Read(h, 10);
             EXPECT_EQ(Status(r), 5);
             EXPECT_EQ(GetLe32(r, rep::kCount), -7);
             EXPECT_EQ(Data(Read(h, 10), 10), ImageBytes(20, 10));  // the lie moved the position
         }},
        {"a short count after the device moved by the whole request",
         [](Faults& f) {
             // Traced: read 1 at 0 lies (count 100, position moves to 512), read 2 at 512 is true,
             // read 3 at 1024 lies again, read 4 is true.
             f.lying_read = {1, kRead, 2};
             f.lie_status = 0;
             f.lie_count = 100;
         },
         [&] {
             const int32_t h = Open(kDrive0);
             for (std::size_t at : {0, 1024}) {  // the first, third, ... read lie
                 const Bytes r = Read(h, 512);
                 EXPECT_EQ(Status(r), 0);
                 EXPECT_EQ(GetLe32(r, rep::kCount), 100);
                 EXPECT_EQ(Data(r, 100), ImageBytes(at, 100));  // the bytes the count claims are true
                 // The data area past the claimed 100 bytes holds zeros rather than image data.
                 const Bytes rest(r.begin() + rep::kData + 100, r.begin() + rep::kData + 512);
                 EXPECT_EQ(rest, Bytes(412, 0));  // nothing behind the claim
                 EXPECT_EQ(GetLe32(Read(h, 512), rep::kCount), 512);
             }
         }},
        {"true short reads", [](Faults& f) {
             // From the second read on, each read returns and moves by only 100 bytes, so the
             // reads start at 512 and then 612.
             f.short_read = {2, kRead, 1};
             f.short_read_bytes = 100;
         },
         [&] {
             const int32_t h = Open(kDrive0);
             EXPECT_EQ(GetLe32(Read(h, 512), rep::kCount), 512);
             for (std::size_t at : {512, 612}) {
                 const Bytes r = Read(h, 512);
                 EXPECT_EQ(GetLe32(r, rep::kCount), 100);
                 EXPECT_EQ(Data(r, 100), ImageBytes(at, 100));  // moved by what it gave
             }
         }},
        {"refused seeks", [](Faults& f) {
             // Traced: seek 1000 succeeds and the read gives 1000 to 1009; seek 2000 is refused
             // with status 4 and the read gives 1010 onward; seek 3000 succeeds; seek 4000 is
             // refused and the read gives 3010 onward.
             f.refused_seek = {2, kSeek, 2};
             f.seek_status = 4;
         },
         [&] {
             const int32_t h = Open(kDrive0);
             const int32_t statuses[] = {0, 4, 0, 4};
             for (int i = 0; i < 4; ++i) {
                 const std::size_t to = 1000 * static_cast<std::size_t>(i + 1);
                 EXPECT_EQ(Status(Ask(HandleRequest(kSeek, h, 0, static_cast<int64_t>(to)))), statuses[i]);
                 // a refused seek leaves the position where the last one put it
                 EXPECT_EQ(Data(Read(h, 10), 10), ImageBytes(statuses[i] == 0 ? to : to - 1000 + 10, 10));
             }
         }},
        {"negative count", [](Faults& f) { f.count_override = -5; },
         [&] {
             const Bytes r = Read(Open(kDrive0), 512);
             EXPECT_EQ(Status(r), 0);
             EXPECT_EQ(GetLe32(r, rep::kCount), -5);
         }},
    };
    // Faults are set before and cleared after each check, so no knob leaks into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Faults f;
        c.set(f);
        server.SetFaults(f);
        c.check();
        server.SetFaults({});
    }
}

TEST_F(IngestStandin, DeviceRefusesItsFirstOpens) {
    Options options;
    // The fourth field makes PHYSICALDRIVE3 refuse only its first open and PHYSICALDRIVE4 refuse
    // every open; PHYSICALDRIVE5 names a file that does not exist.
    options.devices.push_back({"//./PHYSICALDRIVE3", image_, 0, 1});
    options.devices.push_back({"//./PHYSICALDRIVE4", image_, 0, -1});
    options.devices.push_back({"//./PHYSICALDRIVE5", dir_.File("missing.bin")});
    Make(options);
    int32_t s = 0;
    EXPECT_EQ(Open("//./PHYSICALDRIVE3", &s), -1);
    EXPECT_EQ(s, 1);
    EXPECT_GE(Open("//./PHYSICALDRIVE3", &s), 0);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Open("//./PHYSICALDRIVE4"), -1);
    EXPECT_EQ(Open("//./PHYSICALDRIVE5", &s), -1);  // the file cannot be opened
    EXPECT_NE(s, 0);
}

TEST_F(IngestStandin, RepliesInPiecesAreTheSameBlocks) {
    Server& server = Make();
    const int32_t h = Open(kDrive0);
    ASSERT_EQ(Seek(h, 1000), 0);
    const Bytes whole = Read(h, 4000);
    // Each piece size splits the reply's sends differently; the client joins them into the same
    // block as the unsplit reply for the same 4000-byte read from 1000.
    for (std::size_t piece : {1u, 7u, 65567u}) {
        Faults f;
        f.reply_piece = piece;
        server.SetFaults(f);
        ASSERT_EQ(Seek(h, 1000), 0);
        EXPECT_EQ(Read(h, 4000), whole) << piece;
    }
}

TEST_F(IngestStandin, DelayPerExchange) {
    Server& server = Make();
    const int32_t h = Open(kDrive0);
    Faults f;
    // The delay applies only to exchanges of the chosen command, here reads.
    f.delay = 150ms;
    f.delay_command = kRead;
    server.SetFaults(f);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Status(Read(h, 10)), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
}

TEST_F(IngestStandin, DisconnectBeforeARequest) {
    struct Case {
        Trigger trigger;
        int answered;  // requests answered before the close
    };
    // Traced: the trigger {3, 0} closes before the third request, after the open and the seek; {2,
    // kRead} closes before the second read, after open, seek and one read.
    for (const Case& c : {Case{{3, 0}, 2}, Case{{2, kRead}, 3}}) {
        SCOPED_TRACE(c.answered);
        Faults f;
        f.disconnect_before = c.trigger;
        Options options;
        options.faults = f;
        Server& server = Make(options);
        const int32_t h = Open(kDrive0);
        ASSERT_EQ(Seek(h, 0), 0);
        Bytes reply;
        bool ok = true;
        // Starts at 2 to count the open and the seek already answered, then adds each read
        // answered until the exchange fails.
        int answered = 2;
        while ((ok = client_.Exchange(HandleRequest(kRead, h, 100), reply))) ++answered;
        EXPECT_EQ(answered, c.answered);
        EXPECT_TRUE(reply.empty());
        const auto log = server.Requests();
        // The request that triggered the close is logged but marked unanswered.
        ASSERT_EQ(log.size(), static_cast<std::size_t>(c.answered + 1));
        EXPECT_FALSE(log.back().answered);
        // The connection's handles go with it; a new connection is served.
        for (int i = 0; i < 500 && server.OpenHandles() != 0; ++i) std::this_thread::sleep_for(10ms);
        EXPECT_EQ(server.OpenHandles(), 0);
        RawClient other;
        ASSERT_TRUE(other.Connect(server.Port()));
        EXPECT_EQ(Status(Ask(OpenRequest(kDrive0), &other)), 0);
        EXPECT_EQ(server.Connections(), 2);
        // Closed so the next loop's Make can connect client_ to the new server.
        client_.Close();
    }
}

TEST_F(IngestStandin, ShortReplyThenClose) {
    Server& server = Make();
    const int32_t h = Open(kDrive0);
    // The same 300-byte read from 0 with no faults gives the full reply used as the reference.
    const Bytes full = Read(h, 300);
    ASSERT_EQ(Seek(h, 0), 0);
    Faults f;
    f.short_reply = {1, kRead};
    f.short_reply_bytes = 100;
    server.SetFaults(f);
    Bytes reply;
    EXPECT_FALSE(client_.Exchange(HandleRequest(kRead, h, 300), reply));
    // The server sends the first 100 bytes of the true reply and then closes the connection.
    EXPECT_EQ(reply, Bytes(full.begin(), full.begin() + 100));
    EXPECT_FALSE(server.Requests().back().answered);
}

// A held reply blocks only its own connection; Release, the client's
// hang-up and Stop each end it.
TEST_F(IngestStandin, HeldShortReply) {
    Server& server = Make();
    const int32_t h = Open(kDrive0);
    Faults f;
    f.short_reply = {1, kRead};
    f.short_reply_bytes = 30;
    f.after_short = AfterShortReply::kHold;
    server.SetFaults(f);

    Bytes held;
    bool whole = true;
    // Runs on its own thread because the held exchange blocks until the hold ends.
    std::thread reader([&] { whole = client_.Exchange(HandleRequest(kRead, h, 300), held); });
    ASSERT_TRUE(server.WaitForHold(5s));
    RawClient other;
    ASSERT_TRUE(other.Connect(server.Port()));
    const int32_t h2 = GetLe32(Ask(OpenRequest(kDrive0), &other), rep::kHandle);
    // A second connection is served while the first is held.
    EXPECT_EQ(Data(Ask(HandleRequest(kRead, h2, 5), &other), 5), ImageBytes(0, 5));
    server.Release();
    reader.join();
    EXPECT_FALSE(whole);
    EXPECT_EQ(held.size(), 30u);

    // The client hangs up while held: the connection ends and its handle goes.
    server.SetFaults(f);
    // A bare socket lets the test send a read and then close the connection while the reply is
    // held, without waiting for an exchange.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server.Port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const Bytes open = OpenRequest(kDrive0);
    ASSERT_EQ(::send(fd, open.data(), open.size(), MSG_NOSIGNAL), static_cast<ssize_t>(open.size()));
    Bytes reply(kBlockBytes);
    ASSERT_EQ(::recv(fd, reply.data(), reply.size(), MSG_WAITALL), static_cast<ssize_t>(kBlockBytes));
    const Bytes read = HandleRequest(kRead, GetLe32(reply, rep::kHandle), 10);
    ASSERT_EQ(::send(fd, read.data(), read.size(), MSG_NOSIGNAL), static_cast<ssize_t>(read.size()));
    ASSERT_TRUE(server.WaitForHold(5s));
    // The other client's handle plus this socket's.
    EXPECT_EQ(server.OpenHandles(), 2);
    ::close(fd);
    for (int i = 0; i < 500 && server.OpenHandles() != 1; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(server.OpenHandles(), 1);  // only the other connection's

    // Stop ends a hold and joins every thread.
    server.SetFaults(f);
    RawClient third;
    ASSERT_TRUE(third.Connect(server.Port()));
    const int32_t h3 = GetLe32(Ask(OpenRequest(kDrive0), &third), rep::kHandle);
    std::thread blocked([&] {
        Bytes r;
        third.Exchange(HandleRequest(kRead, h3, 10), r);
    });
    ASSERT_TRUE(server.WaitForHold(5s));
    // Stop ends the held exchange and closes every connection, so the blocked thread returns and
    // no handles remain.
    server.Stop();
    blocked.join();
    EXPECT_EQ(server.OpenHandles(), 0);
}

TEST_F(IngestStandin, AbsentKeepsItsPort) {
    Server& server = Make();
    const uint16_t port = server.Port();
    ASSERT_GE(Open(kDrive0), 0);
    // Stop closes the listener and existing connections, so the old client fails and a new connect
    // is refused.
    server.Stop();
    EXPECT_FALSE(server.Listening());
    Bytes reply;
    EXPECT_FALSE(client_.Exchange(HandleRequest(kRead, 0, 1), reply));  // its connection is gone
    RawClient refused;
    EXPECT_FALSE(refused.Connect(port));
    // Start again listens on the same port, and the connection count goes on from the first start.
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.Port(), port);
    RawClient again;
    ASSERT_TRUE(again.Connect(port));
    EXPECT_EQ(Status(Ask(OpenRequest(kDrive0), &again)), 0);
    EXPECT_EQ(server.Connections(), 2);
}

TEST_F(IngestStandin, LogFile) {
    Options options;
    options.log_file = dir_.File("requests.log");
    Server& server = Make(options);
    const int32_t h = Open(kDrive0);
    Read(h, 10);
    Bytes bad = HandleRequest(kSeek, h, 0, 5);
    bad[32] = 1;
    Ask(bad);
    std::vector<std::string> lines;
    std::ifstream in(options.log_file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 3u);
    // Three requests give four lines because the violation in the seek gets its own line, written
    // before that request's line; #2 is the request's index.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], FormatRequest(log[0]));
    EXPECT_NE(lines[0].find("\"//./PHYSICALDRIVE0\" -> status 0 handle 0"), std::string::npos);
    EXPECT_EQ(lines[1], FormatRequest(log[1]));
    EXPECT_NE(lines[2].find("violation #2 origin"), std::string::npos);
    EXPECT_EQ(lines[3], FormatRequest(log[2]));
}

// Starts the program; its first output line is the port.
pid_t Spawn(std::vector<std::string> args, int& port) {
    // args is a by-value copy, so its buffers can be handed out as writable argv entries.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to the pipe's write end, and the child closes its copy of
    // the read end.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string first;
    char c;
    while (spawned == 0 && ::read(out[0], &c, 1) == 1 && c != '\n') first += c;
    ::close(out[0]);
    // atoi gives 0 when no number was read, which the callers reject with ASSERT_GT(port, 0).
    port = std::atoi(first.c_str());
    return spawned == 0 ? pid : -1;
}

bool Stopped(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program: knobs on the command line, the port printed, SIGUSR1 makes
// it absent, SIGTERM ends it.
TEST_F(IngestStandin, Program) {
    const std::string log = dir_.File("program.log");
    const std::string device = std::string(kDrive0) + "=" + image_;
    // Port 0 has the program print the port it got. Handles start at 5, the first open fails with
    // status 9, and every count is reported one too high.
    std::vector<std::string> args = {INGEST_STANDIN_PROGRAM, "--port", "0", "--device", device, "--block-size",
                                     "4096", "--first-handle", "5", "--open-fail", "1", "--open-status", "9",
                                     "--count-extra", "1", "--log", log};
    int port = 0;
    const pid_t pid = Spawn(args, port);
    ASSERT_GT(pid, 0);
    ASSERT_GT(port, 0);

    RawClient client;
    ASSERT_TRUE(client.Connect(static_cast<uint16_t>(port)));
    Bytes r = Ask(OpenRequest(kDrive0), &client);
    EXPECT_EQ(Status(r), 9);
    r = Ask(OpenRequest(kDrive0), &client);
    EXPECT_EQ(Status(r), 0);
    EXPECT_EQ(GetLe32(r, rep::kHandle), 5);
    EXPECT_EQ(GetLe32(Ask(HandleRequest(kBlockSize, 5), &client), rep::kBlockSize), 4096);
    // 64 bytes asked are reported as 65 because of --count-extra 1.
    EXPECT_EQ(GetLe32(Ask(HandleRequest(kRead, 5, 64), &client), rep::kCount), 65);

    ::kill(pid, SIGUSR1);
    bool absent = false;
    for (int i = 0; i < 500 && !absent; ++i) {
        RawClient probe;
        absent = !probe.Connect(static_cast<uint16_t>(port));
        if (!absent) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(absent);

    EXPECT_TRUE(Stopped(pid));
    std::ifstream in(log);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    // One line per request: two opens, a block-size query and a read.
    EXPECT_EQ(lines, 4);
}


// --absent keeps the port until SIGUSR1; a held short reply goes at SIGHUP.
TEST_F(IngestStandin, ProgramAbsentAndHeld) {
    const std::string device = std::string(kDrive0) + "=" + image_;
    int port = 0;
    // The first read gets a 10-byte short reply, and the program holds it instead of closing.
    const pid_t pid = Spawn({INGEST_STANDIN_PROGRAM, "--absent", "--device", device, "--short-reply", "1:read",
                             "--short-bytes", "10", "--short-then", "hold"},
                            port);
    ASSERT_GT(pid, 0);
    ASSERT_GT(port, 0);
    RawClient client;
    // With --absent the program does not listen until SIGUSR1.
    EXPECT_FALSE(client.Connect(static_cast<uint16_t>(port)));
    ::kill(pid, SIGUSR1);
    bool connected = false;
    for (int i = 0; i < 500 && !connected; ++i) {
        connected = client.Connect(static_cast<uint16_t>(port));
        if (!connected) std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(connected);
    const int32_t h = GetLe32(Ask(OpenRequest(kDrive0), &client), rep::kHandle);
    Bytes held;
    bool whole = true;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        whole = client.Exchange(HandleRequest(kRead, h, 100), held);
        done = true;
    });
    // A SIGHUP before the hold began releases nothing, so repeat it.
    for (int i = 0; i < 500 && !done; ++i) {
        std::this_thread::sleep_for(20ms);
        ::kill(pid, SIGHUP);
    }
    reader.join();
    EXPECT_FALSE(whole);
    EXPECT_EQ(held.size(), 10u);
    EXPECT_TRUE(Stopped(pid));
}

TEST_F(IngestStandin, ProgramRejectsBadOptions) {
    for (const char* bad : {"--port 70000", "--short-then later", "--disconnect-before 2:write", "--block-size 512",
                            "--device nameonly", "--bogus 1"}) {
        // Standard error is discarded; each bad option must make the program exit with status 2.
        const std::string command = std::string(INGEST_STANDIN_PROGRAM) + " " + bad + " 2>/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << bad;
        EXPECT_EQ(WEXITSTATUS(status), 2) << bad;
    }
}

}  // namespace
