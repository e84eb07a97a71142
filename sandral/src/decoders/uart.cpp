// UART characters, with or without time stamps as the word says.
#include "../body_cursor.h"
#include "decoder_text.h"
#include "decoders.h"

namespace sandral::decoders {

std::size_t PrintUartWord(const PrintArgs& a) {
    // Bit 31 tells whether each entry carries an 8-byte time stamp.
    a.out.Printf("%s0x%08X\n%-20s%-8s\n\n", "UART CHAN SPEC :", a.word, "Intra-Packet Header:", YesNoNumbered(a.word >> 31));
    return 4;
}

// Each entry holds an optional stamp, then a 4-byte header (length in bits 15-0, subchannel in
// bits 29-16, parity in bit 31), then its data.
void PrintUartBody(const PrintArgs& a) {
    const ch10::PacketView body = a.Body();
    const bool stamps = (a.word >> 31) != 0;
    // The bytes before each entry's data: 12 with a stamp, 4 without.
    const std::size_t fixed = stamps ? 12 : 4;
    a.out.Write("PACKET DATA:\n\n");
    std::size_t at = 0;
    for (;;) {
        BodyCursor c(body, at);
        const uint64_t stamp = stamps ? c.U64() : 0;
        const uint32_t iph = c.U32();
        // Fewer bytes than an entry's fixed part end the loop; the leftover bytes are dumped after
        // it.
        if (c.Truncated()) break;
        const std::size_t length = iph & 0xFFFF;
        if (stamps) MessageTimeLine(a.out, stamp);
        a.out.Printf("  Subchannel Number: %d\n", static_cast<int>((iph >> 16) & 0x3FFF));
        a.out.Printf("  Data Length: %d\n", static_cast<int>(length));
        a.out.Printf("  Parity Error: %s\n", YesNo(iph >> 31));
        a.out.Write("\n");
        DataDump(a.out, c.Bytes(length));
        // When the data is shorter than its length, printing stops with no leftover dump.
        if (c.Truncated()) return;
        // The step is the fixed part plus Even(length) data bytes.
        at += fixed + Even(length);
    }
    // Bytes after the last whole entry are dumped raw.
    if (at < body.size()) DataDump(a.out, body.Slice(at, body.size() - at));
}

}  // namespace sandral::decoders
