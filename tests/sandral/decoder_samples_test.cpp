// Every whole packet of the sample recordings through the dispatch point
// from an exact-size heap copy (the read slot would hide an over-read),
// with the counts of the decoded text held against the packets' words.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ch10/packet_header.h"
#include "tests/sandral/decoder_test_support.h"
#include "header_test.h"
#include "tests/sandral/sandral_test_support.h"
#include "support/temp_dir.h"

namespace sandral {
namespace {

using namespace sandraltest;
using DecoderSamples = SandralFixture;

// Joins the sample data directory to each listed recording name; an empty list makes the test
// below skip rather than pass with nothing checked.
std::vector<std::string> SampleRecordings() {
    const std::string dir = ch10fix::SampleDataDir();
    std::vector<std::string> paths;
    for (const std::string& name : ch10fix::SampleRecordingNames()) paths.push_back(dir + "/" + name);
    return paths;
}

// Only the file name is kept, because the recording-specific cases below compare against bare
// names and the failure messages label packets with it.
std::string BaseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Offsets of the whole packets: a valid header whose length fits.
std::vector<std::size_t> WholePackets(const Bytes& b) {
    std::vector<std::size_t> at;
    std::size_t p = 0;
    // At least 24 bytes must remain for a primary header. When the header check passes and its
    // length fits, the scan records the offset and jumps by that length; otherwise it slides one
    // byte, so it picks up packets again after damaged or truncated data.
    while (b.size() - p >= 24) {
        const uint32_t length = ch10fix::Get32(b, p + 4);
        if (check_packet_header(&b[p], b.size() - p) && length <= b.size() - p) {
            at.push_back(p);
            p += length;
        } else {
            ++p;
        }
    }
    return at;
}

// Per-recording 1553 totals: wanted sums the message counts from the packets' words, and shown
// counts the "  MSG " lines actually printed.
struct Tally {
    long long wanted = 0, shown = 0;
};

// Node-index entries whose offset lies in the recording name a packet of
// their channel and data type there.
void CheckNodeIndex(const std::string& name, const Bytes& file, const Bytes& packet, int& checked) {
    // The header is taken as decodable because the packet came from WholePackets.
    const ch10::PacketHeader h = *ch10::PacketHeader::Decode(packet.data(), packet.size());
    const std::size_t hl = 24 + h.SecondaryHeaderLength();
    const uint32_t word = ch10fix::Get32(packet, hl);
    // Only words with bit 31 set are handled as node-index packets; others are left unchecked.
    if (!(word >> 31)) return;
    const std::size_t count = word & 0xFFFF;
    // Bit 30 puts 8 extra bytes before the entries.
    std::size_t from = hl + 4 + (((word >> 30) & 1) ? 8 : 0);
    const std::size_t end = hl + h.dataLength;
    if (count == 0 || end > packet.size() || end <= from) return;
    // The entry size is inferred from the body. For example, count 2 over 56 bytes gives 28, where
    // the channel field sits 16 bytes into each entry instead of 8.
    const std::size_t size = (end - from) / count;
    if (size != 20 && size != 28) return;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = from + i * size + (size == 28 ? 16 : 8);
        const uint16_t channel = ch10fix::Get16(packet, e);
        const uint8_t type = packet[e + 2];
        // The 64-bit file offset is assembled from two little-endian 32-bit halves.
        uint64_t offset = ch10fix::Get32(packet, e + 4) | (uint64_t{ch10fix::Get32(packet, e + 8)} << 32);
        // Offsets too close to the end of the file for a 24-byte header are skipped rather than
        // failed.
        if (offset + 24 > file.size()) continue;
        EXPECT_EQ(ch10fix::Get16(file, offset), 0xEB25) << name << " entry at " << offset;
        EXPECT_EQ(ch10fix::Get16(file, offset + 2), channel) << name << " entry at " << offset;
        EXPECT_EQ(file[offset + 15], type) << name << " entry at " << offset;
        ++checked;
    }
}

TEST_F(DecoderSamples, EveryWholePacketDecodedWithItsCounts) {
    const auto recordings = SampleRecordings();
    if (recordings.empty()) GTEST_SKIP() << "no sample recordings";
    // Packets each check saw over every recording: 1553, ARINC, Ethernet, UDP, message, time.
    int seen[6] = {};
    for (const std::string& path : recordings) {
        // State from the previous recording, such as its time reference, would otherwise change
        // how this recording's message times print.
        ResetStateForTests();
        const std::string name = BaseName(path);
        const Bytes file = ch10fix::ReadFile(path);
        Tally msg1553;
        int nodeEntries = 0;
        for (std::size_t at : WholePackets(file)) {
            const uint32_t length = ch10fix::Get32(file, at + 4);
            // An exact-size copy means any read past the packet leaves the buffer instead of
            // landing in neighbouring file bytes.
            const Bytes packet(file.begin() + static_cast<std::ptrdiff_t>(at),
                               file.begin() + static_cast<std::ptrdiff_t>(at + length));
            const rigs::HeldPacket held(packet);
            const ch10::PacketHeader& h = held.header();
            // Time packets update the reference before printing, so later packets in the same
            // recording count their times from it.
            if (h.dataType == 0x11) update_time_reference(held.view(), h, TimeScan::DecodeStep);
            const std::string text = PrintedWhole(packet);
            const std::size_t hl = 24 + h.SecondaryHeaderLength();
            // Packets too short to hold the channel-specific word are skipped.
            if (hl + 4 > packet.size()) continue;
            const uint32_t word = ch10fix::Get32(packet, hl);
            const std::string where = name + " @" + std::to_string(at);
            switch (h.dataType) {
                case 0x19:
                    ++seen[0];
                    // 1553 counts are summed across the recording and compared once at the end,
                    // rather than per packet.
                    msg1553.wanted += word & 0xFFFFFF;
                    msg1553.shown += Count(text, "  MSG ");
                    break;
                case 0x38:
                    ++seen[1];
                    EXPECT_EQ(Count(text, ")  HI    ") + Count(text, ")  LO    "), int(word & 0xFFFF)) << where;
                    break;
                case 0x68:
                    ++seen[2];
                    EXPECT_EQ(Count(text, "  Network ID: "), int(word & 0xFFFF)) << where;
                    break;
                case 0x69:
                    ++seen[3];
                    EXPECT_EQ(Count(text, "  Data Type: "), int(word & 0xFFFF)) << where;
                    break;
                case 0x30:
                    ++seen[4];
                    // Message packets whose word gives a count of zero are not compared.
                    if (word & 0xFFFF) { EXPECT_EQ(Count(text, "  Subchannel ID: "), int(word & 0xFFFF)) << where; }
                    break;
                case 0x11:
                    ++seen[5];
                    // Time packets with 0x200 set in the word are checked only in the named
                    // Ethernet recording.
                    if (!(word & 0x200) || name == "ethernet-8d1837f.c10") {
                        EXPECT_EQ(text.find("**Time Data Error**"), std::string::npos) << where << "\n" << text;
                    }
                    break;
                case 0x03:
                    if (name == "analog-6a6fc69.ch10" || name == "discrete-7de3e72.c10" || name == "ethernet-8d1837f.c10")
                        CheckNodeIndex(name, file, packet, nodeEntries);
                    break;
                default:
                    break;
            }
        }
        // The damaged packet of the bad recording stops its messages early.
        if (name != "c10tools-bad-f2b392a.c10") { EXPECT_EQ(msg1553.shown, msg1553.wanted) << name; }
        if (name == "analog-6a6fc69.ch10" || name == "discrete-7de3e72.c10" || name == "ethernet-8d1837f.c10") {
            EXPECT_GT(nodeEntries, 0) << name;
        }
    }
    // Each of the six checks must have matched at least one packet across all recordings, so a
    // check that never ran fails the test instead of passing silently.
    for (int k = 0; k < 6; ++k) EXPECT_GT(seen[k], 0) << "check " << k << " saw no packet";
}

}  // namespace
}  // namespace sandral
