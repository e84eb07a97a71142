// The TMATS acquisition over real recordings and TMATS files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>

#include "support/engine_rig.h"
#include "support/temp_dir.h"
#include "support/fifo_release.h"
#include "engine/run/tmats_acquisition.h"

namespace {

namespace fs = std::filesystem;
using ch10fix::Bytes;

// Bundles a fresh config, acquisition and message for each case. The constructor sets inputHandle
// to -1, and the tests expect it to still be -1 after every call, whether the call succeeds or
// fails. Acquire clears the message first, so a check sees only this call's text.
struct Acquirer {
    Acquirer() { config.inputHandle = -1; }
    vexa::CRunConfig config;
    vexa::TmatsAcquisition acquisition;
    std::string message;
    CHAN_INFO* Acquire(const std::string& source, const std::string& prefix = "") {
        message.clear();
        return acquisition.ReadTmatsInfo(config, 0, source, prefix, &message);
    }
};

// Copies the ChannelID of the first ChannelCount channels in order, so comparing the result
// against an expected list also checks the order.
std::vector<uint16_t> ChannelIds(const CHAN_INFO* info) {
    std::vector<uint16_t> ids;
    for (int i = 0; i < info->ChannelCount; ++i) ids.push_back(info->Channels[i].ChannelID);
    return ids;
}

// A setup packet whose TMATS names the given channels and revision, followed by one packet of data
// type 0x09. That packet is on the first id's channel, or on channel 1 when the list is empty.
Bytes Recording(const std::vector<uint16_t>& ids, const std::string& revision = "07") {
    Bytes b = ch10fix::BuildSetupPacket(rig::Tmats(ids, revision));
    ch10fix::Append(b, rig::Packet(ids.empty() ? 1 : ids[0], 0x09, 64));
    return b;
}

// Recording failures report "TMATS Packet" and external-file failures report "TMATS info". With
// inputType 0, the external TMATS setting is not used, even when that file is missing, and the
// recording's own channels 2 and 3 come back.
TEST(Acquisition, SourcesAndTheirFailures) {
    ch10fix::TempDir dir;
    const std::string good = dir.File("good.ch10");
    ch10fix::WriteFile(good, Recording({2, 3}));
    Bytes timeFirst = rig::Packet(1, 0x11, 8);  // a setup record behind it does not count
    ch10fix::Append(timeFirst, Recording({2, 3}));
    ch10fix::WriteFile(dir.File("time.ch10"), timeFirst);
    ch10fix::WriteFile(dir.File("empty.ch10"), {});
    const std::string external = dir.File("ext.tmt");
    // Channels 7, 8 and 9 differ from the recording's 2 and 3, so the channels returned show which
    // TMATS text was parsed.
    std::ofstream(external, std::ios::binary) << rig::Tmats({7, 8, 9}).Text();
    // Opening and flushing the stream leaves a zero-byte file.
    std::ofstream(dir.File("empty.tmt"), std::ios::binary).flush();
    // Linux paths do not fit the old 512-byte message buffer.
    const std::string longMissing = dir.Path() + "/" + std::string(600, 'n') + ".ch10";

    // channels is nullopt when the acquisition must fail. message is compared only in those
    // failing cases.
    struct Case {
        const char* name;
        std::string source;
        std::string tmats;  // "" internal
        int inputType;
        std::optional<std::vector<uint16_t>> channels;  // nullopt: the acquisition fails
        std::string message;
    } cases[] = {
        {"setup record first", good, "", 1, std::vector<uint16_t>{2, 3}, ""},
        {"time packet first", dir.File("time.ch10"), "", 1, std::nullopt,
         "Error reading TMATS Packet from '" + dir.File("time.ch10") + "'\n"},
        {"empty recording", dir.File("empty.ch10"), "", 1, std::nullopt,
         "Error reading TMATS Packet from '" + dir.File("empty.ch10") + "'\n"},
        {"missing recording, long path", longMissing, "", 1, std::nullopt,
         "Error reading TMATS Packet from '" + longMissing + "'\n"},
        {"external file", good, external, 1, std::vector<uint16_t>{7, 8, 9}, ""},
        {"external file given as internal", good, vexa::kUseInternalTmats, 1, std::vector<uint16_t>{2, 3}, ""},
        {"missing external file", good, dir.File("none.tmt"), 1, std::nullopt,
         "Error reading TMATS info from '" + dir.File("none.tmt") + "'\n"},
        {"empty external file", good, dir.File("empty.tmt"), 1, std::nullopt,
         "Error reading TMATS info from '" + dir.File("empty.tmt") + "'\n"},
        {"external file in a directory run", good, external, 0, std::vector<uint16_t>{2, 3}, ""},
        {"missing external file in a directory run", good, dir.File("none.tmt"), 0, std::vector<uint16_t>{2, 3},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Acquirer a;
        a.config.tmatsSource = c.tmats;
        a.config.inputType = c.inputType;
        CHAN_INFO* info = a.Acquire(c.source, dir.File("out.log"));
        EXPECT_EQ(a.config.inputHandle.load(), -1);  // nothing left open
        if (!c.channels) {
            EXPECT_EQ(info, nullptr);
            EXPECT_EQ(a.message, c.message);
            continue;
        }
        ASSERT_NE(info, nullptr) << a.message;
        // LastInfo hands back the same record that ReadTmatsInfo returned.
        EXPECT_EQ(a.acquisition.LastInfo(), info);
        EXPECT_EQ(ChannelIds(info), *c.channels);
        // 33 is the row count of the data type table.
        EXPECT_EQ(a.acquisition.DataTypeRowCount(), 33);
        // The log sits at the prefix, glued on, and holds the library's text.
        const std::string log = a.acquisition.LogPath();
        // The log path starts with the prefix with "fn" glued on, and the next check requires
        // exactly six more characters after that.
        EXPECT_EQ(log.rfind(dir.File("out.logfn"), 0), 0u) << log;
        EXPECT_EQ(log.size(), dir.File("out.logfn").size() + 6);
        EXPECT_TRUE(fs::exists(log));
    }
}

// Serves a recording in reads of at most `piece` bytes, as a recorder
// drive may; the read numbered `failAt` (1-based) fails.
class PiecewiseInput final : public tessin::RecordingInput {
public:
    PiecewiseInput(Bytes bytes, int piece, int failAt) : bytes_(std::move(bytes)), piece_(piece), failAt_(failAt) {}
    // Rewinds and returns 5 as the handle. Read, Goto and Close ignore the handle.
    int Open(const char*, int) override {
        at_ = 0;
        return 5;
    }
    // reads_ is incremented before the comparison, so the first read is number 1 and a failAt of 0
    // never fails. Each read returns the smallest of count, piece and the bytes left, and 0 at the
    // end. For example, with piece 600 and count 1000 at offset 650 of 700 bytes, it returns 50.
    int Read(int, void* buffer, int count) override {
        if (++reads_ == failAt_) return -1;
        const std::size_t n = std::min({static_cast<std::size_t>(count), static_cast<std::size_t>(piece_),
                                        bytes_.size() - at_});
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return static_cast<int>(n);
    }
    // Only the low 32 bits move the position. The position is clamped to the data size, but the
    // returned value is low unclamped.
    int64_t Goto(int, uint32_t low, int32_t, int) override {
        at_ = std::min<std::size_t>(low, bytes_.size());
        return low;
    }
    int Close(int) override { return 0; }

private:
    Bytes bytes_;
    std::size_t at_ = 0;
    int piece_;
    int failAt_;
    // Counts every Read since construction; Open does not reset it.
    int reads_ = 0;
};

// Short reads are gathered up to the setup packet's length; a failed read
// inside it fails the acquisition instead of validating a cut text.
TEST(Acquisition, ShortReadsAreGatheredAndAFailedOneFails) {
    // With 60 channels the setup packet is long enough that 600-byte pieces need more than one
    // read. It also puts the 700-byte cut inside the packet.
    std::vector<uint16_t> ids;
    for (uint16_t id = 1; id <= 60; ++id) ids.push_back(id);
    const Bytes recording = Recording(ids);
    Bytes cut(recording.begin(), recording.begin() + 700);  // the input ends inside the setup packet
    const std::string source = "/recorder/T1.ch10";

    // Each call builds a fresh input, config and acquisition, with the acquisition reading through
    // the piecewise input. It returns the channel ids and FindingCount, or nullopt on failure.
    // message is not cleared here.
    auto acquire = [&](const Bytes& bytes, int piece, int failAt, std::string& message) {
        PiecewiseInput input(bytes, piece, failAt);
        vexa::CRunConfig config;
        config.inputHandle = -1;
        config.inputType = 1;
        vexa::TmatsAcquisition acquisition(input);
        CHAN_INFO* info = acquisition.ReadTmatsInfo(config, 0, source, "", &message);
        return info ? std::optional(std::pair(ChannelIds(info), info->FindingCount)) : std::nullopt;
    };
    std::string message;
    // 0x7FFFFFFF is the largest int, so the whole recording comes back in one read. With failAt 0
    // nothing fails, which makes this the reference result.
    const auto whole = acquire(recording, 0x7FFFFFFF, 0, message);
    ASSERT_TRUE(whole) << message;
    ASSERT_EQ(whole->first, ids);
    // Whatever the cut input gives when read in one piece is the baseline; reading it in 600-byte
    // pieces must give the same.
    const auto wholeCut = acquire(cut, 0x7FFFFFFF, 0, message);

    struct Case {
        const char* what;
        const Bytes* bytes;
        int piece;
        int failAt;
        std::optional<std::pair<std::vector<uint16_t>, int16_t>> expected;
    } cases[] = {
        {"600-byte reads", &recording, 600, 0, whole},
        {"reads shorter than the header", &recording, 5, 0, whole},
        {"input ending inside the packet", &cut, 600, 0, wholeCut},
        {"second read fails", &recording, 600, 2, std::nullopt},
        {"a late read fails", &recording, 100, 6, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        message.clear();
        const auto got = acquire(*c.bytes, c.piece, c.failAt, message);
        EXPECT_EQ(got, c.expected) << message;
        // The message is compared only when a read fails. The cut case may succeed or fail without
        // its text being checked.
        if (c.failAt != 0) {
            EXPECT_EQ(message, "Error reading TMATS Packet from '" + source + "'\n");
        }
    }
}

// A FIFO as the external TMATS file, or as the recording, fails at once
// instead of waiting for a writer.
TEST(Acquisition, FifoFailsAtOnce) {
    ch10fix::TempDir dir;
    const std::string good = dir.File("good.ch10");
    ch10fix::WriteFile(good, Recording({2, 3}));
    const std::string fifo = dir.File("t.tmt");
    // Permissions 0600 apply to the FIFO; mkfifo returns 0 on success.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string source;
        std::string tmats;
        std::string message;
    } cases[] = {
        {"external TMATS file", good, fifo, "Error reading TMATS info from '" + fifo + "'\n"},
        {"recording", fifo, vexa::kUseInternalTmats, "Error reading TMATS Packet from '" + fifo + "'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Acquirer a;
        a.config.inputType = 1;
        a.config.tmatsSource = c.tmats;
        // Runs the acquisition on another thread so that an open which blocks on the FIFO cannot
        // hang the test.
        auto call = std::async(std::launch::async, [&] { return a.Acquire(c.source); });
        // The helper must report that the call did not have to be released from the FIFO.
        EXPECT_FALSE(testwait::ReleasedFromFifos(call, {fifo})) << "the open waited for a writer";
        EXPECT_EQ(call.get(), nullptr);
        EXPECT_EQ(a.message, c.message);
    }
}

TEST(Acquisition, RevisionsOutsideTheKnownOnesBecomeSeven) {
    ch10fix::TempDir dir;
    struct Case {
        const char* revision;
        int kept;
    } cases[] = {{"04", 4}, {"07", 7}, {"08", 7}, {"09", 9}, {"10", 7}, {"13", 13}, {"14", 7}, {"15", 15}, {"17", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision);
        const std::string path = dir.File(std::string("r") + c.revision + ".ch10");
        ch10fix::WriteFile(path, Recording({2}, c.revision));
        Acquirer a;
        a.config.inputType = 1;
        CHAN_INFO* info = a.Acquire(path);
        ASSERT_NE(info, nullptr) << a.message;
        // The channel record keeps the raw revision even when the acquisition maps it to 7.
        EXPECT_EQ(info->IrigRevision, std::stoi(c.revision));  // the record keeps what the TMATS says
        EXPECT_EQ(a.acquisition.Revision(), c.kept);
        // The kept revision is zero-padded to two digits: 4 gives "04" and 13 gives "13". The data
        // file version reads "NA".
        EXPECT_EQ(a.acquisition.VersionInfoText(),
                  "IRIG 106 Data File Version: NA, TMATS Version: " + std::string(c.kept < 10 ? "0" : "") +
                      std::to_string(c.kept));
    }
}

TEST(Acquisition, TemporaryLogPaths) {
    ch10fix::TempDir dir;
    const std::string source = dir.File("s.ch10");
    ch10fix::WriteFile(source, Recording({2}));
    std::string first;
    {
        Acquirer a;
        a.config.inputType = 1;
        // Empty prefix: the temporary directory, then the same path again.
        ASSERT_NE(a.Acquire(source), nullptr) << a.message;
        first = a.acquisition.LogPath();
        // With an empty prefix the log goes in the temporary directory, under a name starting with
        // "fn".
        EXPECT_EQ(fs::path(first).parent_path(), fs::temp_directory_path());
        EXPECT_EQ(fs::path(first).filename().string().rfind("fn", 0), 0u);
        // Marks the log so the check after the next acquisition shows whether it was rewritten
        // rather than appended to.
        std::ofstream(first, std::ios::app) << "STALE MARK";
        ASSERT_NE(a.Acquire(source), nullptr) << a.message;
        EXPECT_EQ(a.acquisition.LogPath(), first);
        EXPECT_EQ(rig::ReadText(first).find("STALE MARK"), std::string::npos);

        // A prefix makes a new name there and deletes the earlier log; an
        // empty prefix then keeps that one.
        ASSERT_NE(a.Acquire(source, dir.File("x.log")), nullptr) << a.message;
        // A prefix gives a new path, and the earlier log is deleted.
        const std::string second = a.acquisition.LogPath();
        EXPECT_NE(second, first);
        EXPECT_FALSE(fs::exists(first));
        EXPECT_TRUE(fs::exists(second));
        // An empty prefix now keeps the prefixed path instead of going back to the temporary
        // directory.
        ASSERT_NE(a.Acquire(source), nullptr) << a.message;
        EXPECT_EQ(a.acquisition.LogPath(), second);

        // A failed acquisition leaves the log alone; deleting it twice is harmless.
        EXPECT_EQ(a.Acquire(dir.File("missing.ch10")), nullptr);
        EXPECT_TRUE(fs::exists(second));
        a.acquisition.DeleteLog();
        a.acquisition.DeleteLog();
        EXPECT_FALSE(fs::exists(second));
        // After DeleteLog, the next acquisition writes the log again at the same path.
        ASSERT_NE(a.Acquire(source), nullptr) << a.message;
        first = a.acquisition.LogPath();
        EXPECT_EQ(first, second);
        EXPECT_TRUE(fs::exists(first));
    }
    // Destroying the Acquirer at the end of the scope removes the log.
    EXPECT_FALSE(fs::exists(first));  // the acquisition's end deletes its log
}

}  // namespace
