// Listings whose packets have no time packet of their group behind them:
// each such packet searches back for one, and the searches together read
// the recording about once; the times printed are those of a search that
// walks back to the start every time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sandral_state.h"
#include "tests/sandral/browse_recording.h"
#include "tests/sandral/recording_builder.h"
#include "tests/sandral/sandral_test_support.h"
#include "support/temp_dir.h"
#include "time_convert.h"
#include "time_reference.h"

namespace sandral {
namespace {

constexpr double kDay = 86400e6;
constexpr uint16_t kUntimedChannel = 0x8002;  // group 1 with one group bit

// Counts the bytes every handle reads.
class CountingInput final : public RecordingInput {
public:
    int Open(const char* path, int type) override { return LibraryInput().Open(path, type); }
    int Read(int handle, void* buffer, int count) override {
        const int n = LibraryInput().Read(handle, buffer, count);
        if (n > 0) bytes += n;
        return n;
    }
    int64_t Goto(int handle, uint32_t low, int32_t high, int origin) override {
        return LibraryInput().Goto(handle, low, high, origin);
    }
    int Close(int handle) override { return LibraryInput().Close(handle); }
    int64_t bytes = 0;
};

// Time packet k stands at k seconds of the counter but k minutes and k
// seconds of the day, so which one a packet is timed from shows.
struct Untimed {
    sandraltest::Recording rec;
    std::vector<std::string> times;  // expected, of every packet after the setup packet

    Untimed(int timePackets, int dataPerTime, const std::vector<uint16_t>& channels) {
        rec.Packet(ch10fix::BuildSetupPacket(sandraltest::GenTmats()));
        bool haveRef = false;
        double refRtc = 0, refIrig = 0;
        for (int k = 0; k < std::max(timePackets, 1); ++k) {
            const double irig = kDay + k * 61e6;
            if (k < timePackets) {
                ch10fix::TimeSpec t;
                t.rtc = static_cast<uint64_t>(k) * 10000000;
                t.minutes = k;
                t.seconds = k;
                rec.Packet(ch10fix::BuildPacket(ch10fix::TimePacket(t)));
                times.push_back(format_usec_time(irig));
                haveRef = true;
                refRtc = k * 1e6;
                refIrig = irig;
            }
            for (int j = 0; j < dataPerTime; ++j) {
                const uint16_t channel = channels[static_cast<std::size_t>(j) % channels.size()];
                const double rtc = k * 1e6 + (j + 1) * 1000.0;
                ch10fix::PacketSpec spec;
                spec.channelId = channel;
                spec.dataType = 0x09;
                spec.rtc = static_cast<uint64_t>(rtc) * 10;
                spec.body.assign(1972, static_cast<uint8_t>(j));
                rec.Packet(ch10fix::BuildPacket(spec));
                const bool untimed = channel == kUntimedChannel || !haveRef;
                times.push_back(format_usec_time(untimed ? 0 : rtc - refRtc + refIrig));
                // Its search walks back to the start: the timed group ends
                // up with the first time packet as its reference.
                if (channel == kUntimedChannel && timePackets > 0) refRtc = 0, refIrig = kDay;
            }
        }
    }
};

std::vector<std::string> PrintedTimes(const std::string& listing) {
    std::vector<std::string> out;
    const std::string label = "Computed IRIG Time: ";
    for (std::size_t at = listing.find(label); at != std::string::npos; at = listing.find(label, at + 1))
        out.push_back(listing.substr(at + label.size(), 19));
    return out;
}

using SandralUntimedListing = sandraltest::SandralFixture;

TEST_F(SandralUntimedListing, SearchesReadTheRecordingAboutOnce) {
    struct Case {
        const char* name;
        int timePackets;
        int dataPerTime;
        std::vector<uint16_t> channels;
    };
    const std::vector<Case> cases = {
        {"no time packets", 0, 1600, {2, 3}},
        {"a group without time packets beside one with them", 4, 400, {2, 2, kUntimedChannel, 2}},
        {"only untimed packets after the time packets", 2, 800, {kUntimedChannel}},
    };
    ch10fix::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Untimed u(c.timePackets, c.dataPerTime, c.channels);
        const std::string path = dir.File("untimed.c10");
        ASSERT_TRUE(ch10fix::WriteFile(path, u.rec.bytes));
        ASSERT_GT(u.rec.Size(), 3 << 20);  // more than one walk window
        CHAN_INFO bits;
        std::memset(&bits, 0, sizeof bits);
        bits.SourceBits = 1;
        SetGroupBits(&bits);
        CountingInput counting;
        State().input = &counting;
        const std::string listing = sandraltest::ListPackets(path);
        EXPECT_EQ(PrintedTimes(listing), u.times);
        EXPECT_LE(counting.bytes, 3 * u.rec.Size());
        // The player's input is closed through the counting input while it lives.
        ResetStateForTests();
    }
}

}  // namespace
}  // namespace sandral
