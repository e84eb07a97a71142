// The time seek, the average packet size and forward steps over recordings
// whose packets leave the 4-byte phase of the file, and over the damaged
// sample.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "average_scan.h"
#include "browse_text.h"
#include "sandral.h"
#include "sandral_state.h"
#include "tests/sandral/browse_recording.h"
#include "tests/sandral/recording_builder.h"
#include "tests/sandral/sandral_test_support.h"
#include "support/temp_dir.h"
#include "time_convert.h"
#include "time_seek.h"

namespace {

using sandraltest::kDayOne;

// Packets after `stray` damaged bytes.
struct PhasedRun {
    int stray;
    int packets;
};

// A setup packet, then data packets 1 ms apart in runs, with a time packet
// before every 1000th.
struct PhasedRecording {
    sandraltest::Recording rec;
    std::vector<double> times;  // of each whole packet; the setup packet's is unused

    PhasedRecording(const std::vector<PhasedRun>& runs, uint32_t dataLength) {
        int k = 0;
        for (const PhasedRun& run : runs) {
            rec.Garbage(static_cast<std::size_t>(run.stray), 0xA5);
            if (k == 0) Add(ch10fix::BuildSetupPacket(sandraltest::GenTmats()), 0);
            for (int n = 0; n < run.packets; ++n, ++k) {
                if (k % 1000 == 0) Add(sandraltest::TimePacketAt(k / 1000, false), Time(k));
                ch10fix::PacketSpec spec;
                spec.channelId = static_cast<uint16_t>(2 + k % 2);
                spec.dataType = 0x09;
                spec.rtc = static_cast<uint64_t>(k) * 10000;
                spec.body.assign(dataLength - 28, static_cast<uint8_t>(k));
                Add(ch10fix::BuildPacket(spec), Time(k));
            }
        }
    }
    static double Time(int k) { return kDayOne + k * 1000.0; }
    // Where the seek must land: the first packet at or after the target, 0
    // before the first time packet, -1 past the last packet.
    int64_t Expected(double target) const {
        if (target < times[1]) return 0;
        for (std::size_t i = 1; i < times.size(); ++i)
            if (times[i] >= target) return rec.packets[i];
        return -1;
    }

private:
    void Add(const ch10fix::Bytes& p, double time) {
        rec.Packet(p);
        times.push_back(time);
    }
};

class SandralOffPhaseSeek : public sandraltest::SandralFixture {
protected:
    ch10fix::TempDir dir_;
};

TEST_F(SandralOffPhaseSeek, TimeSeekFollowsThePacketsPhase) {
    struct Case {
        const char* name;
        std::vector<PhasedRun> runs;
        uint32_t dataLength;
    };
    const std::vector<Case> cases = {
        {"every packet at 3 mod 4", {{3, 3000}}, 1000},
        {"phase 0, then 2, then 0 again", {{0, 100}, {2, 100}, {2, 100}}, 100},
        {"phase 0, then 1, bisected", {{0, 1500}, {1, 1500}}, 1000},
        {"phase 2, then 0, bisected", {{2, 1700}, {2, 1300}}, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PhasedRecording r(c.runs, c.dataLength);
        const std::string path = dir_.File("phased.c10");
        ASSERT_TRUE(ch10fix::WriteFile(path, r.rec.bytes));
        const int last = static_cast<int>(r.times.size()) - 2;  // data packets
        std::vector<double> targets = {kDayOne - 1e6, PhasedRecording::Time(last) + 1};
        for (int k = 0; k <= last; k += 37) {
            targets.push_back(PhasedRecording::Time(k));
            targets.push_back(PhasedRecording::Time(k) + 500);
        }
        for (double target : targets) {
            const int64_t expected = r.Expected(target);
            int64_t found = -7;
            const int result = sandral::get_ch10_time_offset(path, static_cast<int64_t>(target), &found);
            EXPECT_EQ(result, expected < 0 ? -1 : 0) << sandral::format_usec_time(target);
            if (expected >= 0) {
                EXPECT_EQ(found, expected) << sandral::format_usec_time(target);
            }
        }
    }
}

// A forward step from each page lands on the packet the listing shows that
// many packets on, across both changes of phase.
TEST_F(SandralOffPhaseSeek, ForwardStepsAcrossTwoChangesOfPhase) {
    const PhasedRecording r({{0, 100}, {2, 100}, {2, 100}}, 100);
    const std::string path = dir_.File("phased.c10");
    ASSERT_TRUE(ch10fix::WriteFile(path, r.rec.bytes));
    char list[SANDRAL_CHANNEL_LIST_SIZE] = "";
    Ch10GetChannelList(path.c_str(), list);
    Ch10PositionOffset(path.c_str(), "0");
    const std::string out = dir_.File("page.txt");
    const std::vector<int64_t>& at = r.rec.packets;
    for (std::size_t i = 80; i + 12 < at.size() && i < 230; i += 7) {
        Ch10GetPacket("ALL", "ABS", sandral::HexOffsetText(at[i]).c_str(), out.c_str(), "1");
        ASSERT_EQ(sandraltest::PrintedOffsets(ch10fix::ReadText(out)), std::vector<int64_t>{at[i]});
        EXPECT_EQ(Ch10GetPacket("ALL", "fwd", "10", out.c_str(), "2"), 0);
        EXPECT_EQ(sandraltest::PrintedOffsets(ch10fix::ReadText(out)), (std::vector<int64_t>{at[i + 10], at[i + 11]}))
            << "from packet " << i;
    }
}

// The times of every packet of a listing, by offset; the setup packet has none.
std::vector<std::pair<int64_t, std::string>> ListedTimes(const std::string& listing) {
    std::vector<std::pair<int64_t, std::string>> out;
    const std::vector<int64_t> offsets = sandraltest::PrintedOffsets(listing);
    const std::string label = "Computed IRIG Time: ";
    std::size_t block = listing.find("Offset      :");
    for (int64_t offset : offsets) {
        const std::size_t next = listing.find("Offset      :", block + 1);
        const std::size_t at = listing.find(label, block);
        if (at != std::string::npos && at < next) out.emplace_back(offset, listing.substr(at + label.size(), 19));
        block = next;
    }
    return out;
}

// Every time the listing prints is found where the listing prints it first.
TEST_F(SandralOffPhaseSeek, DamagedSampleSeeksWhereTheListingShowsTheTime) {
    const std::string dir = ch10fix::SampleDataDir();
    const std::string path = dir + "/c10tools-bad-f2b392a.c10";
    if (dir.empty() || !std::filesystem::exists(path)) GTEST_SKIP() << "no sample recordings";
    const auto listed = ListedTimes(sandraltest::ListPackets(path));
    ASSERT_GT(listed.size(), 60u);
    sandral::ResetStateForTests();
    int checked = 0;
    for (const auto& [offset, time] : listed) {
        int64_t first = offset;
        for (const auto& [o, t] : listed)
            if (t >= time) {
                first = o;
                break;
            }
        char text[SANDRAL_OFFSET_TEXT_SIZE] = "";
        ASSERT_EQ(Ch10GoToTime(path.c_str(), time.c_str(), text), 0) << time;
        EXPECT_EQ(text, sandral::HexOffsetText(first)) << time;
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(listed.size()));
}

TEST_F(SandralOffPhaseSeek, AverageSizeFollowsPacketsPastDamagedBytes) {
    // 20 short packets, 2 damaged bytes, then long packets at phase 2.
    sandraltest::Recording rec;
    rec.Packet(ch10fix::BuildSetupPacket(sandraltest::GenTmats()));
    for (int k = 0; k < 20; ++k) rec.Packet(sandraltest::Recording::Filler(100, 2));
    rec.Garbage(2, 0xA5);
    for (int k = 0; k < 450; ++k) rec.Packet(sandraltest::Recording::Filler(4000, 2));
    const std::string path = dir_.File("average.c10");
    ASSERT_TRUE(ch10fix::WriteFile(path, rec.bytes));
    const std::vector<int64_t> data(rec.packets.begin() + 1, rec.packets.end());

    for (int limit : {10, 100, 401}) {
        const std::vector<int64_t> want(data.begin(), data.begin() + limit);
        EXPECT_EQ(sandral::CollectPacketOffsets(path, -1, limit), want) << limit;
    }
    // The viewer's step of 400 packets lands among the packets around the 400th.
    char list[SANDRAL_CHANNEL_LIST_SIZE] = "";
    Ch10GetChannelList(path.c_str(), list);
    EXPECT_EQ(sandral::State().browse.averagePacketSize,
              static_cast<int32_t>(sandral::AverageFromOffsets({data.begin(), data.begin() + 100})));
    Ch10PositionOffset(path.c_str(), "0");
    const std::string out = dir_.File("page.txt");
    Ch10GetPacket("ALL", "BOF", "", out.c_str(), "1");
    Ch10GetPacket("ALL", "fwd", "400", out.c_str(), "1");
    // The average over as many packets as the step, as the viewer asks for it.
    Ch10AveragePacketSize("ALL");
    EXPECT_EQ(sandral::State().browse.averagePacketSize,
              static_cast<int32_t>(sandral::AverageFromOffsets({data.begin(), data.begin() + 401})));
    Ch10GetPacket("ALL", "BOF", "", out.c_str(), "1");
    Ch10GetPacket("ALL", "fwd", "400", out.c_str(), "1");
    const std::vector<int64_t> page = sandraltest::PrintedOffsets(ch10fix::ReadText(out));
    ASSERT_EQ(page.size(), 1u);
    EXPECT_GE(page[0], data[390]);
    EXPECT_LE(page[0], data[410]);
}

}  // namespace
