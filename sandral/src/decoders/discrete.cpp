// Discrete word and samples of a stamp and a 32-bit state word.
#include "../body_cursor.h"
#include "decoder_text.h"
#include "decoders.h"

namespace sandral::decoders {

std::size_t PrintDiscreteWord(const PrintArgs& a) {
    const uint32_t w = a.word;
    // Length is bits 3–7 of the channel word, and 0 stands for 32 bits: a word with those bits
    // clear prints "0  32 Bit(s)".
    const int length = static_cast<int>((w >> 3) & 0x1F);
    a.out.Printf("%s0x%08X\n%-21s%-2d %d Bit(s)\n%-21s%-8s\n%-21s%s\n\n", "DISCRETE CHAN SPEC : ", w,
                 "     Length        : ", length, length ? length : 32, "     Data Alignment: ",
                 (w >> 1) & 1 ? "1  MSB" : "0  LSB", "     Record State  : ",
                 w & 1 ? "1  Time Interval Basis" : "0  State Change");
    return 4;
}

void PrintDiscreteBody(const PrintArgs& a) {
    const ch10::PacketView body = a.Body();
    a.out.Write("PACKET DATA:\n\n");
    std::size_t at = 0;
    // Each sample takes a fixed 12 bytes, an 8-byte stamp then the 32-bit state. A sample cut
    // short by the body's end stops the loop, and its bytes go to the raw dump below.
    for (;; at += 12) {
        BodyCursor c(body, at);
        const uint64_t stamp = c.U64();
        const uint32_t state = c.U32();
        if (c.Truncated()) break;
        MessageTimeLine(a.out, stamp);
        a.out.Write("\n");
        a.out.Write("       Event Data: ");
        // The state prints as two 16-bit halves, high first, which gives the same eight hex digits
        // as a single %08X.
        a.out.Printf(" %04X%04X", state >> 16, state & 0xFFFF);
        a.out.Write("\n\n");
    }
    if (at < body.size()) DataDump(a.out, body.Slice(at, body.size() - at));
}

}  // namespace sandral::decoders
