/*
 * Checks that ChecksumsAhead gives each packet lying whole in the held buffer the same checksum
 * values that ComputeDataChecksum gives for that packet alone. The buffers are two pieces of one
 * stream, split at every byte. The tests use one call order: Restart, then Compute for each buffer
 * index, then Hold of one buffer, Find by packet address and length, and LetGo before the next
 * buffer is held. Find must return null for packets whose checksum type is none, for a wrong
 * length, for an address outside the held buffer, and when nothing is held.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ch10/checksums.h"
#include "ch10/packet_header.h"
#include "ch10/packet_view.h"
#include "support/ch10_fixture.h"
#include "engine/framing/checksums_ahead.h"

namespace {

using ch10fix::Bytes;
using ch10fix::Checksum;

// Where a built packet starts in the joined stream, kept with its bytes so a test can find it
// again by offset in either piece.
struct Placed {
    std::size_t at;
    Bytes bytes;
};

// Fills the body with 0x11 times the channel, so each packet's data and sums differ; channel 6,
// for example, fills with 0x66.
ch10fix::PacketSpec Spec(uint16_t channel, Checksum checksum, std::size_t bodyBytes) {
    ch10fix::PacketSpec s;
    s.channelId = channel;
    s.dataType = 0x09;
    s.checksum = checksum;
    s.body.assign(bodyBytes, static_cast<uint8_t>(0x11 * channel));
    return s;
}

// Packets of every checksum type, one recorded wrong, and garbage that
// makes the walk search for the next header.
std::vector<Placed> Stream(Bytes& out) {
    std::vector<ch10fix::PacketSpec> specs = {Spec(1, Checksum::Sum8, 40), Spec(2, Checksum::Sum16, 100),
                                              Spec(3, Checksum::Sum32, 64), Spec(4, Checksum::None, 20),
                                              Spec(5, Checksum::Sum32, 200), Spec(6, Checksum::Sum16, 36)};
    // The channel 3 packet records a 32-bit value that does not match its data, so a failing
    // outcome is compared as well as passing ones.
    specs[2].dataChecksumOverride = 0x12345678u;
    std::vector<Placed> placed;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (i == 3) ch10fix::Append(out, Bytes(29, 0x25));  // sync-like bytes, no header
        placed.push_back({out.size(), ch10fix::BuildPacket(specs[i])});
        ch10fix::Append(out, placed.back().bytes);
    }
    return placed;
}

ch10::ChecksumValues Direct(const Bytes& packet) {
    // The header is decoded without checks, and its packetLength bounds the view that the
    // reference sum runs over.
    const ch10::PacketHeader h = ch10::PacketHeader::DecodeUnchecked(packet.data());
    return ch10::ComputeDataChecksum(ch10::PacketView::Of(packet.data(), packet.size(), h.packetLength), h);
}

// Split in two buffers at every byte: each packet whole in a buffer gets the
// sum computed over it directly, whatever came before; others get none.
TEST(ChecksumsAhead, EveryWholePacketOfEitherBufferAtEverySplit) {
    Bytes stream;
    const std::vector<Placed> packets = Stream(stream);
    // split runs from 0 to the full size inclusive, so at the two ends one of the buffers is
    // empty.
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        const Bytes first(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(split));
        const Bytes second(stream.begin() + static_cast<std::ptrdiff_t>(split), stream.end());
        vexa::ChecksumsAhead ahead;
        // Both buffers are computed before either is held, so Find must locate a packet's sums by
        // its address within whichever buffer is held.
        ahead.Restart();
        ahead.Compute(0, first.data(), static_cast<uint32_t>(first.size()));
        ahead.Compute(1, second.data(), static_cast<uint32_t>(second.size()));
        for (int index = 0; index < 2; ++index) {
            const Bytes& buffer = index == 0 ? first : second;
            const std::size_t base = index == 0 ? 0 : split;
            ahead.Hold(index, buffer.data(), static_cast<uint32_t>(buffer.size()));
            for (const Placed& p : packets) {
                const auto length = static_cast<uint32_t>(p.bytes.size());
                // A packet is whole when it starts at or after this buffer's offset in the stream
                // and ends within the buffer; packets cut by the split are skipped.
                const bool whole = p.at >= base && p.at + length <= base + buffer.size();
                const bool summed = whole && (p.bytes[14] & 3) != 0;  // the flags' checksum type
                if (!whole) continue;
                // The channel 4 packet has checksum type None, so it is whole at most splits but
                // must still get null here.
                const ch10::ChecksumValues* found = ahead.Find(buffer.data() + (p.at - base), length);
                ASSERT_EQ(found != nullptr, summed) << "split " << split << " packet at " << p.at;
                if (!found) continue;
                const ch10::ChecksumValues direct = Direct(p.bytes);
                EXPECT_EQ(found->outcome, direct.outcome) << split;
                EXPECT_EQ(found->recorded, direct.recorded) << split;
                EXPECT_EQ(found->computed, direct.computed) << split;
            }
            // Let go after each buffer, so the next Hold starts with nothing held.
            ahead.LetGo();
        }
    }
}

TEST(ChecksumsAhead, NoSumForAnotherLengthOrOutsideTheHeldBuffer) {
    Bytes stream;
    const std::vector<Placed> packets = Stream(stream);
    vexa::ChecksumsAhead ahead;
    ahead.Compute(0, stream.data(), static_cast<uint32_t>(stream.size()));
    const Placed& p = packets[1];
    const auto length = static_cast<uint32_t>(p.bytes.size());
    EXPECT_EQ(ahead.Find(stream.data() + p.at, length), nullptr);  // nothing held yet
    ahead.Hold(0, stream.data(), static_cast<uint32_t>(stream.size()));
    // The right address but a length 4 too long: Find matches on the length as well as the
    // address.
    EXPECT_EQ(ahead.Find(stream.data() + p.at, length + 4), nullptr);
    // The same bytes at another address, the packet's own copy: Find matches on the address, not
    // the content.
    EXPECT_EQ(ahead.Find(p.bytes.data(), length), nullptr);
    ASSERT_NE(ahead.Find(stream.data() + p.at, length), nullptr);
    ahead.LetGo();
    // After LetGo, the query that succeeded just above returns null.
    EXPECT_EQ(ahead.Find(stream.data() + p.at, length), nullptr);
}

}  // namespace
