// The checked cursor the decoders read packet bodies through.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "body_cursor.h"
#include "header_printer.h"
#include "output_sink.h"

namespace {

using sandral::BodyCursor;

// Ten bytes counting up from 1, so every multi-byte read shows which bytes it took and in what
// order.
const std::vector<uint8_t> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

TEST(BodyCursor, ReadsLittleEndianInOrder) {
    // Starting at offset 1, U8 takes 0x02, U16 takes 0x03 then 0x04 as 0x0403, and U32 takes 0x05
    // to 0x08, which leaves the offset at 1 + 1 + 2 + 4 = 8.
    BodyCursor c(ch10::PacketView(kBytes.data(), kBytes.size()), 1);
    EXPECT_EQ(c.U8(), 0x02);
    EXPECT_EQ(c.U16(), 0x0403);
    EXPECT_EQ(c.U32(), 0x08070605u);
    EXPECT_FALSE(c.Truncated());
    EXPECT_EQ(c.Offset(), 8u);
    // Without a start the cursor reads from 0. After the U64 two bytes remain, so Bytes(2) fits
    // exactly and latches nothing.
    BodyCursor whole(ch10::PacketView(kBytes.data(), kBytes.size()));
    EXPECT_EQ(whole.U64(), 0x0807060504030201ull);
    EXPECT_EQ(whole.Bytes(2).size(), 2u);
    EXPECT_FALSE(whole.Truncated());
}

// A read that does not fit answers 0, takes nothing, and every read after
// it answers 0 even where it would fit.
TEST(BodyCursor, TruncationLatches) {
    struct Case {
        const char* name;
        std::size_t size, at;
    };
    // Three ways a U64 cannot fit: a 7-byte view, a start at 12 past a 10-byte view, and an empty
    // view.
    for (const Case& k : {Case{"one byte short", 7, 0}, Case{"start past the end", 10, 12}, Case{"empty", 0, 0}}) {
        SCOPED_TRACE(k.name);
        BodyCursor c(ch10::PacketView(kBytes.data(), k.size), k.at);
        EXPECT_EQ(c.U64(), 0u);
        EXPECT_TRUE(c.Truncated());
        EXPECT_EQ(c.Offset(), k.at);
        EXPECT_EQ(c.U8(), 0u);
        // Bytes(0) would fit anywhere, so its empty result here comes from the latch.
        EXPECT_TRUE(c.Bytes(0).empty());
        EXPECT_TRUE(c.Truncated());
    }
}

TEST(BodyCursor, BytesGivesWhatIsHeldAndMarksTheShortfall) {
    // From offset 6 only 0x07 to 0x0A remain, so asking for 8 yields those 4 and latches
    // truncation.
    BodyCursor c(ch10::PacketView(kBytes.data(), kBytes.size()), 6);
    const auto got = c.Bytes(8);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], 0x07);
    EXPECT_TRUE(c.Truncated());
    BodyCursor exact(ch10::PacketView(kBytes.data(), kBytes.size()), 6);
    EXPECT_EQ(exact.Bytes(4).size(), 4u);
    EXPECT_FALSE(exact.Truncated());
    // The cursor sits exactly at the end, so even a one-byte Skip overruns.
    exact.Skip(1);
    EXPECT_TRUE(exact.Truncated());
}

// The secondary header is read where it is printed: a view that ends inside
// it prints nothing of it.
TEST(BodyCursor, SecondaryHeaderPrintsOnlyWhenHeld) {
    // A 24-byte primary header and a 12-byte secondary header. Bytes 24 to 27 hold the low time
    // word 0x12345678 little-endian, and byte 34 holds the checksum 7. The 35- and 24-byte views
    // end inside that header or before it.
    std::vector<uint8_t> packet(36, 0);
    packet[24] = 0x78, packet[25] = 0x56, packet[26] = 0x34, packet[27] = 0x12, packet[34] = 7;
    for (std::size_t held : {std::size_t{36}, std::size_t{35}, std::size_t{24}}) {
        SCOPED_TRACE(held);
        sandral::OutputSink out;
        out.UseMemory();
        sandral::print_secondary_header(out, ch10::PacketView(packet.data(), held));
        if (held == 36)
            EXPECT_EQ(out.Text(), "Optional Packet Secondary Header:\n"
                                  "TIME (LSLW) :  0x12345678  TIME (MSLW) :  0x00000000\n"
                                  "Reserved    :  0x0000    ChkSum      :  7     \n\n");
        else
            EXPECT_EQ(out.Text(), "");
    }
}

}  // namespace
