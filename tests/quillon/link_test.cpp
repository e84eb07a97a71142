#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "quillon/src/ingest_link.h"
#include "quillon/src/quillon_state.h"
#include "support/standin_rig.h"

namespace {

using namespace quillon;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using namespace std::chrono_literals;

constexpr int kDeviceBytes = 4096;

// Every check of read data rebuilds PatternBytes(7, offset, count), so bytes read from any offset
// can be compared without keeping a copy of the device.
std::vector<uint8_t> DeviceBytes() { return stanag_image::PatternBytes(7, 0, kDeviceBytes); }

// The StandinFixture base provides server, Log, AddDevice and firstHandle. This fixture adds a
// device and clears the shared link state after each test.
class IngestLink : public qtest::StandinFixture {
protected:
    void SetUp() override {
        StandinFixture::SetUp();
        AddDevice(qtest::DriveName(0), DeviceBytes());
    }
    // Releases any reply a test left held, then resets the link state, then clears the timeout
    // variable, so that no connection or setting carries into the next test.
    void TearDown() override {
        server->Release();
        ResetStateForTests();
        StandinFixture::TearDown();
        ::unsetenv("ORVANE_INGEST_TIMEOUT_MS");
    }
    // The handle starts at -7, so an open that reports success without writing a handle fails the
    // tests that check its value.
    int32_t Open() {
        int32_t handle = -7;
        EXPECT_TRUE(link::OpenDev(qtest::DriveName(0).c_str(), &handle));
        return handle;
    }
};

// A seek the server refuses is reported, so that no caller reads on from
// wherever the device stood.
TEST_F(IngestLink, RefusedSeekIsReported) {
    int32_t handle = Open();
    // refused_seek {1, kSeek} refuses only the first seek after SetFaults. The second call to
    // SeekDev below then goes through.
    standin::Faults f;
    f.refused_seek = {1, standin::kSeek};
    f.seek_status = 3;
    server->SetFaults(f);
    EXPECT_FALSE(link::SeekDev(handle, 100));
    EXPECT_TRUE(link::SeekDev(handle, 100));
    std::vector<uint8_t> got(10, 0);
    // Reading 10 bytes that match the pattern at offset 100 shows that the accepted seek moved the
    // device.
    EXPECT_EQ(link::ReadDev(handle, got.data(), 10), 10);
    EXPECT_EQ(got, stanag_image::PatternBytes(7, 100, 10));
}

// Runs twice, with the server's first handle at 0 and at 7. TearDown and SetUp rebuild the server
// so that firstHandle takes effect.
TEST_F(IngestLink, RequestsAreEncodedAsTheProtocolSays) {
    for (int32_t first : {0, 7}) {
        SCOPED_TRACE(first);
        firstHandle = first;
        TearDown();
        SetUp();

        int32_t handle = Open();
        EXPECT_EQ(handle, first);  // 0 is a handle like any other
        EXPECT_EQ(link::GetDevBlockSize(handle), 512);
        // 0x80000000 sets bit 31 and 0x100000200 needs more than 32 bits, so the log shows whether
        // offsets travel as whole 64-bit values.
        for (int64_t offset : {int64_t{0}, int64_t{0x80000000}, int64_t{0x100000200}}) {
            EXPECT_TRUE(link::SeekDev(handle, offset));
        }
        EXPECT_TRUE(link::SeekDev(handle, 100));
        // The buffer holds 300 bytes of 0xEE but the read asks for 200. Byte 200 staying 0xEE
        // shows that ReadDev wrote no more than it was asked.
        std::vector<uint8_t> got(300, 0xEE);
        EXPECT_EQ(link::ReadDev(handle, got.data(), 200), 200);
        std::vector<uint8_t> want = stanag_image::PatternBytes(7, 100, 200);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
        EXPECT_EQ(got[200], 0xEE);
        link::CloseDev(handle);

        // The expected log in call order: open (1) carries the path, block size (4), four seeks
        // (5) carry their offsets, the read (3) carries its count of 200, and close (2) comes
        // last.
        struct Want {
            int32_t command, handle, count;
            int64_t offset;
            std::string path;
        } wants[] = {
            {1, 0, 0, 0, qtest::DriveName(0)},
            {4, first, 0, 0, ""},
            {5, first, 0, 0, ""},
            {5, first, 0, 0x80000000, ""},
            {5, first, 0, 0x100000200, ""},
            {5, first, 0, 100, ""},
            {3, first, 200, 0, ""},
            {2, first, 0, 0, ""},
        };
        auto log = Log();
        ASSERT_EQ(log.size(), std::size(wants));
        for (std::size_t i = 0; i < log.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(log[i].command, wants[i].command);
            // An open request is sent before any handle exists, so its handle field is not
            // checked.
            if (wants[i].command != 1) {
                EXPECT_EQ(log[i].handle, wants[i].handle);
            }
            EXPECT_EQ(log[i].path, wants[i].path);
            EXPECT_EQ(log[i].count, wants[i].count);
            EXPECT_EQ(log[i].offset, wants[i].offset);
            EXPECT_EQ(log[i].origin, 0);
        }
        ExpectNoViolations();
    }
}

TEST_F(IngestLink, FailedStatusGivesEachOperationsFailureValue) {
    int32_t handle = Open();
    {
        // Three ways an open can fail: a refusal, a device the server does not have, and a success
        // status that comes with handle -1. Each must return false and write -1.
        standin::Faults refused;
        refused.open_failures = -1;
        standin::Faults noHandle;  // status 0, yet "none" for a handle
        noHandle.open_handle = -1;
        struct Case {
            const char* what;
            standin::Faults faults;
            std::string device;
        } cases[] = {
            {"refused", refused, qtest::DriveName(0)},
            {"unknown device", {}, "//./PHYSICALDRIVE9"},
            {"handle -1", noHandle, qtest::DriveName(0)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            server->SetFaults(c.faults);
            // other starts at 55, so the check that follows shows that OpenDev wrote -1 over it.
            int32_t other = 55;
            EXPECT_FALSE(link::OpenDev(c.device.c_str(), &other));
            EXPECT_EQ(other, -1);
        }
        server->SetFaults({});
    }
    {
        standin::Faults f;
        f.block_size_status = 3;
        server->SetFaults(f);
        // A failed block-size exchange returns 512, the same value a success gives here. So does a
        // handle the server does not know.
        EXPECT_EQ(link::GetDevBlockSize(handle), 512);
        server->SetFaults({});
        EXPECT_EQ(link::GetDevBlockSize(handle + 100), 512);  // a handle the server does not know
    }
    {
        standin::Faults f;
        f.read_fail_from = 1;
        server->SetFaults(f);
        std::vector<uint8_t> got(64, 0xEE);
        EXPECT_EQ(link::ReadDev(handle, got.data(), 64), link::kReadFailed);
        // A failed read leaves the caller's buffer untouched.
        EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](uint8_t b) { return b == 0xEE; }));
    }
    {
        standin::Faults f;
        f.close_status = 2;
        server->SetFaults(f);
        // CloseDev has no return value, so the outcome is checked through what it prints. A failed
        // status and an unknown handle both print "Unsuccessful".
        CaptureStdout();
        link::CloseDev(handle);
        EXPECT_EQ(GetCapturedStdout(), "CloseDev: Unsuccessful\n");
        server->SetFaults({});
        CaptureStdout();
        link::CloseDev(handle + 100);
        EXPECT_EQ(GetCapturedStdout(), "CloseDev: Unsuccessful\n");
        CaptureStdout();
        link::CloseDev(handle);
        EXPECT_EQ(GetCapturedStdout(), "CloseDev: Successful\n");
    }
}

TEST_F(IngestLink, OverReportedCountsAreClamped) {
    int32_t handle = Open();
    // override_ replaces the count the server reports, and extra is added to it. Example: no
    // override with extra 1 reports 101 for a request of 100, and ReadDev returns 100.
    struct Case {
        std::optional<int32_t> override_;
        int32_t extra;
        int32_t ask;
        int32_t want;
    } cases[] = {
        {std::nullopt, 1, 100, 100},  // asked + 1
        {70000, 0, 100, 100},
        {70000, 0, 65536, 65536},  // past the device's end the data area carries zeros
        {70000, 0, 65540, 65540},
        {-5, 0, 100, link::kReadFailed},  // says nothing of where the device stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ask);
        standin::Faults f;
        f.count_override = c.override_;
        f.count_extra = c.extra;
        server->SetFaults(f);
        link::SeekDev(handle, 0);
        std::vector<uint8_t> got(static_cast<std::size_t>(c.ask) + 16, 0xEE);
        int32_t n = link::ReadDev(handle, got.data(), c.ask);
        EXPECT_EQ(n, c.want);
        // Bytes past the request must stay 0xEE, even when the server reports more than was asked.
        EXPECT_TRUE(std::all_of(got.begin() + c.ask, got.end(), [](uint8_t b) { return b == 0xEE; }));
        if (n > 0) {
            auto want = stanag_image::PatternBytes(7, 0, static_cast<std::size_t>(std::min(n, kDeviceBytes)));
            EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
        }
    }
}

// Two opens make only one connection and print the "Opened" line once, and the server hands out
// two different handles.
TEST_F(IngestLink, ConnectsOnceAndSaysSo) {
    CaptureStdout();
    int32_t a = Open();
    int32_t b = Open();
    EXPECT_EQ(GetCapturedStdout(), "Opened a channel to ParvellServer\n");
    EXPECT_NE(a, b);
    EXPECT_EQ(server->Connections(), 1);
}

TEST_F(IngestLink, AbsentServerIsTriedAgainOnEveryOpen) {
    // With the server stopped, each open tries to connect again and prints both failure lines.
    // Once the server is restarted, an open connects.
    server->Stop();
    for (int i = 0; i < 2; ++i) {
        CaptureStdout();
        int32_t handle = 5;
        EXPECT_FALSE(link::OpenDev(qtest::DriveName(0).c_str(), &handle));
        EXPECT_EQ(handle, -1);
        EXPECT_EQ(GetCapturedStdout(),
                  "ClientTCPOpen: Couldn't connect to STREAM interface.\n"
                  "Can't open a channel to ParvellServer\n");
    }
    ASSERT_TRUE(server->Start());
    CaptureStdout();
    Open();
    EXPECT_EQ(GetCapturedStdout(), "Opened a channel to ParvellServer\n");
}

TEST_F(IngestLink, NoServiceEntryAndNoOverride) {
    ::unsetenv("ORVANE_PORT_ParvellControl");
    CaptureStdout();
    int32_t handle = 5;
    EXPECT_FALSE(link::OpenDev(qtest::DriveName(0).c_str(), &handle));
    EXPECT_EQ(GetCapturedStdout(), "Failed to Allocate Socket; Exiting!\n");
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(server->Connections(), 0);
}

TEST_F(IngestLink, RepliesInOneBytePiecesGiveTheSameResults) {
    // The pattern holds '*' bytes, some right before a piece boundary: the
    // reply is still taken whole.
    auto device = DeviceBytes();
    // Guards the point of the test: at least one '*' byte must lie in the 1000 bytes read.
    ASSERT_NE(std::find(device.begin(), device.begin() + 1000, '*'), device.begin() + 1000);
    int32_t handle = Open();
    standin::Faults f;
    // reply_piece 1 makes the server send each reply one byte at a time. Every result must match
    // what whole replies give.
    f.reply_piece = 1;
    server->SetFaults(f);
    EXPECT_EQ(link::GetDevBlockSize(handle), 512);
    link::SeekDev(handle, 0);
    std::vector<uint8_t> got(1000);
    EXPECT_EQ(link::ReadDev(handle, got.data(), 1000), 1000);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), device.begin()));
    // The second read carries on at device offset 1000, behind the first.
    EXPECT_EQ(link::ReadDev(handle, got.data(), 1000), 1000);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), device.begin() + 1000));
    CaptureStdout();
    link::CloseDev(handle);
    EXPECT_EQ(GetCapturedStdout(), "CloseDev: Successful\n");
}

TEST_F(IngestLink, BrokenExchangeClosesTheLinkUntilTheNextOpen) {
    int32_t handle = Open();
    standin::Faults f;
    // The first read gets a 100-byte reply, then the server closes the connection. ReadDev fails
    // and leaves got[0] unchanged.
    f.short_reply = {1, standin::kRead};
    f.short_reply_bytes = 100;
    f.after_short = standin::AfterShortReply::kClose;
    server->SetFaults(f);
    std::vector<uint8_t> got(512, 0xEE);
    CaptureStdout();
    EXPECT_EQ(link::ReadDev(handle, got.data(), 512), link::kReadFailed);
    EXPECT_EQ(GetCapturedStdout(), "Socket Closed\nError in ReadFromTALMORServ\n");
    EXPECT_EQ(got[0], 0xEE);

    // Later exchanges fail without reaching the server (and the process
    // survives the dead peer) ...
    std::size_t before = server->Requests().size();
    CaptureStdout();
    EXPECT_EQ(link::GetDevBlockSize(handle), 512);
    EXPECT_EQ(link::ReadDev(handle, got.data(), 512), link::kReadFailed);
    // After the break, each exchange fails on send with ENOTCONN. Both the block-size call and the
    // read print this pair of lines.
    const std::string refused = "WriteToTALMORServ: Socket send error = " + std::to_string(ENOTCONN) +
                                "\nError in WriteToTALMORServ\n";
    EXPECT_EQ(GetCapturedStdout(), refused + refused);
    // The request count does not grow, so the failed calls never reached the server.
    EXPECT_EQ(server->Requests().size(), before);

    // ... until an open connects afresh.
    CaptureStdout();
    int32_t again = Open();
    EXPECT_EQ(GetCapturedStdout(), "Opened a channel to ParvellServer\n");
    // The new open makes a second connection, and reads work again on the new handle.
    EXPECT_EQ(server->Connections(), 2);
    EXPECT_EQ(link::ReadDev(again, got.data(), 512), 512);
}

// The server stops answering in the middle of one exchange of each command.
TEST_F(IngestLink, SilentServerFailsTheExchangeAtTheTimeOut) {
    ::setenv("ORVANE_INGEST_TIMEOUT_MS", "200", 1);  // read when the link connects
    int32_t handle = Open();
    // The 200 ms set above is the value the link holds once it has connected.
    EXPECT_EQ(State().link.timeoutMs, 200);
    std::vector<uint8_t> got(64, 0xEE);
    struct Case {
        int32_t command;
        std::function<bool(int32_t)> failed;  // the operation's failure value came back
    } cases[] = {
        {standin::kOpen,
         [](int32_t) {
             // other starts at 3, so the lambda checks that the failed open wrote -1.
             int32_t other = 3;
             return !link::OpenDev(qtest::DriveName(0).c_str(), &other) && other == -1;
         }},
        {standin::kBlockSize, [](int32_t h) { return link::GetDevBlockSize(h) == 512; }},
        {standin::kRead, [&got](int32_t h) { return link::ReadDev(h, got.data(), 64) == link::kReadFailed; }},
        {standin::kSeek, [](int32_t h) { return !link::SeekDev(h, 100); }},
        {standin::kClose, [](int32_t h) { return link::CloseDev(h), true; }},
    };
    // For each command, the server holds its first reply. The call fails at the 200 ms timeout,
    // the link's fd goes to -1, and a fresh open reconnects.
    for (const Case& c : cases) {
        SCOPED_TRACE(standin::CommandName(c.command));
        standin::Faults f;
        f.hold_reply = {1, c.command};
        server->SetFaults(f);
        CaptureStdout();
        EXPECT_TRUE(c.failed(handle));
        // A close whose exchange failed says nothing of its own.
        EXPECT_EQ(GetCapturedStdout(), "Socket recv return code = " + std::to_string(EAGAIN) +
                                           "\nError in ReadFromTALMORServ\n");
        // A wait of zero that still finds the hold shows that the failure came from the client's
        // timeout, not from a reply.
        EXPECT_TRUE(server->WaitForHold(0ms));  // the server is still silent
        EXPECT_EQ(State().link.fd.load(), -1);
        EXPECT_EQ(got[0], 0xEE);
        server->Release();
        server->SetFaults({});
        CaptureStdout();
        handle = Open();
        EXPECT_EQ(GetCapturedStdout(), "Opened a channel to ParvellServer\n");
    }
    // Six connections: the first open plus one reconnect after each of the five cases.
    EXPECT_EQ(server->Connections(), 6);
}

TEST(IngestLinkParts, TimeOutSetting) {
    // Null, empty, zero, negative, trailing text, a leading space, and values above INT_MAX all
    // give 10000. Any plain decimal from 1 to 2147483647 is taken as it stands.
    struct Case {
        const char* text;
        int want;
    } cases[] = {
        {nullptr, 10000}, {"", 10000}, {"250", 250}, {"1", 1}, {"0", 10000}, {"-5", 10000},
        {"12ms", 10000},  {" 250", 10000}, {"2147483647", 2147483647}, {"2147483648", 10000},
    };
    for (const Case& c : cases) EXPECT_EQ(link::IngestTimeoutMs(c.text), c.want) << (c.text ? c.text : "null");
}

TEST(IngestLinkParts, ReadReplyDecoding) {
    // A nonzero status or a negative count gives kReadFailed. A count above asked is cut to asked,
    // and a negative asked gives 0. The row asked 70000 with count 70000 gives 65540, so 65540 is
    // the most ever returned.
    struct Case {
        int32_t status;
        int32_t count;
        int32_t asked;
        int32_t want;
    } cases[] = {
        {0, 100, 100, 100},     {0, 40, 100, 40},     {0, 0, 100, 0},     {0, 101, 100, 100},
        {0, 70000, 65536, 65536}, {0, 70000, 70000, 65540}, {0, -1, 100, link::kReadFailed},
        {0, INT32_MIN, 100, link::kReadFailed}, {1, 100, 100, link::kReadFailed}, {-1, 0, 100, link::kReadFailed},
        {0, 100, -3, 0},
    };
    for (const Case& c : cases) {
        // Builds a zeroed reply block and writes status and count as little-endian 32-bit fields
        // at the link's reply offsets.
        std::vector<uint8_t> reply(kExchangeBlockSize, 0);
        standin::PutLe32(reply, link::kReplyStatus, c.status);
        standin::PutLe32(reply, link::kReplyCount, c.count);
        EXPECT_EQ(link::DecodeReadReply(reply.data(), c.asked), c.want)
            << c.status << " " << c.count << " " << c.asked;
    }
}

}  // namespace
