// IEEE 1394 transactions: format 0 (one transaction, big-endian header
// words) and format 1 (stamped transactions).
#include "../body_cursor.h"
#include "decoder_text.h"
#include "decoders.h"

namespace sandral::decoders {

namespace {

// Reverses the byte order of a 32-bit word, so a header word stored big-endian reads as its value.
// For example, 0x11223344 becomes 0x44332211.
uint32_t Big32(uint32_t x) {
    return (x >> 24) | ((x >> 8) & 0xFF00) | ((x << 8) & 0xFF0000) | (x << 24);
}

}  // namespace

std::size_t Print1394Format0Word(const PrintArgs& a) {
    const uint32_t w = a.word;
    // The body type is the top three bits, the sync code bits 25–28, and the transaction count the
    // low half-word.
    a.out.Printf("%s0x%08X\n%-28s%-8d\n%-22s%-8d\n%-22s%-8d\n\n", "1394 CHAN SPEC      : ", w,
                 "Packet Body Type    : Type ", static_cast<int>(w >> 29), "Synchronization Code: ",
                 static_cast<int>((w >> 25) & 0xF), "Transaction Count   : ", static_cast<int>(w & 0xFFFF));
    return 4;
}

void Print1394Format0Body(const PrintArgs& a) {
    const ch10::PacketView body = a.Body();
    a.out.Write("PACKET DATA:\n\n");
    std::size_t at = 0;
    // Only body type 2 opens with an 8-byte stamp. The header words follow it, so reading starts
    // at 8.
    if ((a.word >> 29) == 2) {
        BodyCursor c(body);
        const uint64_t stamp = c.U64();
        // A body shorter than the stamp is dumped whole, and nothing else is printed.
        if (c.Truncated()) {
            DataDump(a.out, body.Slice(0, body.size()));
            return;
        }
        MessageTimeLine(a.out, stamp, TimeLineKind::DoubleEnd);
        at = 8;
    }
    BodyCursor c(body, at);
    const uint32_t id = Big32(c.U32()), security = Big32(c.U32());
    const uint32_t node = Big32(c.U32()), message = Big32(c.U32());
    if (!c.Truncated()) {
        // The four header words get labels only when the first one lies between 10000 and 200000.
        // Otherwise they appear only in the dump.
        if (id >= 10000 && id <= 200000) {
            a.out.Printf("Message ID: %-8d (%08X)\n", static_cast<int>(id), id);
            a.out.Printf("Security (Reserved): %-8d\n", static_cast<int32_t>(security));
            a.out.Printf("VMC: %-8d  BusID: %-8d  Node ID: %-8d\n", static_cast<int>(node >> 31),
                         static_cast<int>((node >> 6) & 0x3FF), static_cast<int>(node & 0x3F));
            a.out.Printf("Priority: %-8d     Message Length: %-8d\n\n", static_cast<int>(message >> 24),
                         static_cast<int>(message & 0xFFFFFF));
        }
    }
    // The dump starts at the header words, so they show raw whether or not they were labelled.
    DataDump(a.out, body.Slice(at, body.size() - at));
}

std::size_t Print1394Format1Word(const PrintArgs& a) {
    a.out.Printf("%s0x%08X\n%-20s%-8d\n\n", "1394 CHAN SPEC    : ", a.word, "Intra-Packet Count: ",
                 static_cast<int>(a.word & 0xFFFF));
    return 4;
}

void Print1394Format1Body(const PrintArgs& a) {
    const ch10::PacketView body = a.Body();
    a.out.Write("PACKET DATA:\n\n");
    std::size_t at = 0;
    for (;;) {
        BodyCursor c(body, at);
        const uint64_t stamp = c.U64();
        // Each transaction is a stamp, then a word whose low half gives the data length.
        const std::size_t length = c.U32() & 0xFFFF;
        if (c.Truncated()) break;
        MessageTimeLine(a.out, stamp);
        DataDump(a.out, c.Bytes(length));
        if (c.Truncated()) return;
        at += 12 + Even(length);
    }
    if (at < body.size()) DataDump(a.out, body.Slice(at, body.size() - at));
}

}  // namespace sandral::decoders
