// CAN bus messages: stamp, header, identifier word, data padded to even.
#include "../body_cursor.h"
#include "decoder_text.h"
#include "decoders.h"

namespace sandral::decoders {

// The low 16 bits of the channel word hold the message count.
std::size_t PrintCanWord(const PrintArgs& a) {
    a.out.Printf("%s0x%08X\n%-15s%-8d\n\n", "CAN 0 CHAN SPEC  :", a.word, "Message Count     :",
                 static_cast<int>(a.word & 0xFFFF));
    return 4;
}

void PrintCanBody(const PrintArgs& a) {
    const ch10::PacketView body = a.Body();
    a.out.Write("PACKET DATA:\n\n");
    std::size_t at = 0;
    for (;;) {
        // Each message starts with 16 bytes: an 8-byte stamp, the intra-packet header and the
        // identifier word. A fresh cursor at `at` keeps each message's truncation separate from
        // the others.
        BodyCursor c(body, at);
        const uint64_t stamp = c.U64();
        const uint32_t iph = c.U32(), id = c.U32();
        if (c.Truncated()) break;
        // The length counts the identifier word; below 4 it shows negative.
        const int length = static_cast<int>(iph & 0xF) - 4;
        MessageTimeLine(a.out, stamp);
        a.out.Printf("     Message Length: %-8d", length);
        a.out.Printf("     Subchannel: %-8d\n", static_cast<int>((iph >> 16) & 0xFF));
        a.out.Printf("     Format Error: %s\n", YesNo((iph >> 30) & 1));
        a.out.Printf("     Data Error: %s\n", YesNo(iph >> 31));
        a.out.Write("\n");
        a.out.Printf("     CAN Bus ID: %-8d\n", static_cast<int>(id & 0x1FFFFFFF));
        a.out.Printf("     Remote Transfer Request: %s\n", YesNo((id >> 30) & 1));
        a.out.Printf("     Use extended CAN Identifier: %s\n", YesNo(id >> 31));
        const std::size_t data = length > 0 ? static_cast<std::size_t>(length) : 0;
        // Bytes can return fewer than `data` bytes; whatever it returns is dumped before the
        // truncation check ends the packet, with no trailing dump.
        const std::span<const uint8_t> bytes = c.Bytes(data);
        if (data) DataDump(a.out, bytes);
        a.out.Write("\n");
        if (c.Truncated()) return;
        // The next message starts 16 bytes on plus the data length rounded to even, so 3 data
        // bytes move `at` by 20.
        at += 16 + Even(data);
    }
    // When fewer than 16 bytes remain for a message start, they are dumped raw.
    if (at < body.size()) DataDump(a.out, body.Slice(at, body.size() - at));
}

}  // namespace sandral::decoders
