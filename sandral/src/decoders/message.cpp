// The message data type: the standard layout of stamped messages, and the
// program-specific layouts of types 35 and 22 chosen by the body's third
// byte when the word's counter is 0.
#include <cinttypes>
#include <cstdio>

#include "../body_cursor.h"
#include "decoder_text.h"
#include "decoders.h"

namespace sandral::decoders {

namespace {

// Indexed by bits 16–17 of the channel word. Each string prints that value through its %d.
const char* const kPacketTypes[] = {"%d Complete Message(s}", "%d Beginning of Message", "%d End of Message",
                                    "%d Middle of Message"};

// The subchannel is bits 16–29 and the length bits 0–15. A format error is bit 30 and a data error
// bit 31.
void MessageFields(OutputSink& out, uint32_t iph) {
    out.Printf("  Subchannel ID: %-8d", static_cast<int>((iph >> 16) & 0x3FFF));
    out.Printf("Data Length: %-8d\n", static_cast<int>(iph & 0xFFFF));
    out.Printf("  Format Error: %-8s", YesNo((iph >> 30) & 1));
    out.Printf(" Data Error: %-8s\n", YesNo(iph >> 31));
}

void StandardMessages(OutputSink& out, const ch10::PacketView& body) {
    std::size_t at = 0;
    for (;;) {
        BodyCursor c(body, at);
        const uint64_t stamp = c.U64();
        const uint32_t iph = c.U32();
        if (c.Truncated()) break;
        const std::size_t length = iph & 0xFFFF;
        // A message whose data runs past the body is still reported, under the invalid header
        // line, and then the packet ends.
        const std::span<const uint8_t> data = c.Bytes(length);
        if (c.Truncated()) {
            out.Write("Invalid Intra-Packet Header\n");
            MessageFields(out, iph);
            DataDump(out, data);
            return;
        }
        MessageTimeLine(out, stamp);
        MessageFields(out, iph);
        out.Write("\n");
        DataDump(out, data);
        // The next message starts after the 12-byte header and the payload as Even pads it.
        at += 12 + Even(length);
    }
    if (at < body.size()) DataDump(out, body.Slice(at, body.size() - at));
}

// False, printing nothing, when the body is too short for its header.
bool Type35(OutputSink& out, const ch10::PacketView& body) {
    // The header is 16 bytes: a 16-bit count, two skipped bytes, then the ASM header, security and
    // length words. The data starts at byte 16.
    BodyCursor c(body);
    const uint16_t count = c.U16();
    c.Skip(2);
    const uint32_t asmHeader = c.U32(), security = c.U32(), length = c.U32();
    if (c.Truncated()) return false;
    out.Printf("F-35 Program Specific Data Word (Type 35), Packet Count: %4d\n", static_cast<int>(count));
    out.Printf("ASM Header: %8d (%08X)      ", static_cast<int32_t>(asmHeader), asmHeader);
    out.Printf("Security Word: %08X\n", security);
    out.Printf("Data Length: %8d\n\n", static_cast<int32_t>(length));
    DataDump(out, body.Slice(16, length));
    return true;
}

// Each entry pairs a status bit with its format. The table order sets the print order, so bit 31
// prints before bit 30, and the entries ending in a newline break the lines.
const struct {
    unsigned bit;
    const char* format;
} kF22Status[] = {
    {17, "   FIFO Error: %3s "},      {18, "        CRC Error: %3s "}, {19, "       Symbol Error: %3s"},
    {20, "  Framing Error: %3s\n"},   {21, "   BOT before EOT: %3s "}, {22, "    Frame Overflow: %3s "},
    {23, "  Parity Error: %3s"},      {24, "  Data Error: %3s\n"},     {29, "   Special Handling: %3s "},
    {31, "  Invalid Packet: %3s"},    {30, "   Invalid Msg Sequence: %3s\n"},
};

// The first 24 bytes of a sub-packet.
struct SubPacketHead {
    uint64_t stamp = 0;
    uint32_t status = 0;
    uint16_t fniuLsw = 0, fniuMsw = 0, piA = 0, piB = 0, piC0 = 0, piC1 = 0;
};

// Reads the 24-byte head in field order: 8-byte stamp, 32-bit status, then six 16-bit words, with
// the FNIU LSW coming before the MSW.
SubPacketHead ReadSubPacketHead(BodyCursor& c) {
    SubPacketHead h;
    h.stamp = c.U64();
    h.status = c.U32();
    h.fniuLsw = c.U16();
    h.fniuMsw = c.U16();
    h.piA = c.U16();
    h.piB = c.U16();
    h.piC0 = c.U16();
    h.piC1 = c.U16();
    return h;
}

// One sub-packet at `at`, its head read; false when the packet ends with it.
bool SubPacket(OutputSink& out, const ch10::PacketView& body, std::size_t at, const SubPacketHead& head, int number,
               uint16_t firstHigh) {
    const uint64_t stamp = head.stamp;
    // The payload length is the low 17 bits of the status word. It counts the bytes after the
    // stamp and status. The dump skips its first four bytes, the FNIU words, so the PI header
    // words show both above and in the dump.
    const uint32_t status = head.status, payload = status & 0x1FFFF;
    out.Printf("Sub-Packet %d Data:\n\n", number);
    // After the first sub-packet, a stamp whose bits 32–47 exceed the first one's by more than 1
    // counts as bad time. For example, a first value of 0x0010 and a current one of 0x0013 differ
    // by 3, so the rest of the body is dumped raw.
    if (number > 1 && static_cast<int>((stamp >> 32) & 0xFFFF) - static_cast<int>(firstHigh) > 1) {
        out.Write("Time seems to be bad.  Printing out rest of packet in raw format\n\n");
        DataDump(out, body.Slice(at, body.size() - at));
        return false;
    }
    MessageTimeLine(out, stamp, TimeLineKind::WithColon);
    out.Write("  F22 Status Word:\n");
    for (const auto& s : kF22Status) out.Printf(s.format, YesNo((status >> s.bit) & 1));
    out.Write("\n");
    out.Printf("  Payload Length: %5d\n\n", static_cast<int>(payload));
    out.Write("  F22 FOR Message PI Bus Header:\n");
    out.Printf("   FNIU Header MSW %04X\n", head.fniuMsw);
    out.Printf("   FNIU Header LSW %04X\n", head.fniuLsw);
    out.Printf("     PI Header A %04X\n", head.piA);
    out.Printf("     PI Header B %04X\n", head.piB);
    out.Printf("     PI Header C0 %04X\n", head.piC0);
    out.Printf("     PI Header C1 %04X\n", head.piC1);
    if (payload > 4) DataDump(out, body.Slice(at + 16, payload - 4));
    // Returns true only when the whole payload lies inside the body, which lets the caller go on
    // to the next sub-packet.
    return body.Has(at + 12, payload);
}

// False, printing nothing, when the body is too short for its word.
bool Type22(OutputSink& out, const ch10::PacketView& body) {
    BodyCursor word(body);
    const unsigned count = word.U16();
    word.Skip(2);
    // Only the 4-byte count word has to fit for this layout to be claimed. A sub-packet cut short
    // later on is dumped raw rather than rejected.
    if (word.Truncated()) return false;
    out.Printf("F-22 FOR Program Specific Data Word (Type 22), Sub-Packet Count: %4d\n\n", static_cast<int>(count));
    std::size_t at = 4;
    uint16_t firstHigh = 0;
    for (unsigned n = 0; n < count; ++n) {
        BodyCursor c(body, at);
        const SubPacketHead head = ReadSubPacketHead(c);
        if (c.Truncated()) {
            if (at < body.size()) DataDump(out, body.Slice(at, body.size() - at));
            return true;
        }
        // The first sub-packet's stamp bits 32–47 are the baseline for the time check of every
        // later sub-packet.
        if (n == 0) firstHigh = static_cast<uint16_t>(head.stamp >> 32);
        if (!SubPacket(out, body, at, head, static_cast<int>(n + 1), firstHigh)) return true;
        // The next sub-packet begins past the 12 bytes of stamp and status plus the payload
        // length.
        at += 12 + (head.status & 0x1FFFF);
    }
    return true;
}

}  // namespace

std::size_t PrintMessageWord(const PrintArgs& a) {
    char type[40];
    const unsigned t = (a.word >> 16) & 3;
    std::snprintf(type, sizeof type, kPacketTypes[t], static_cast<int>(t));
    a.out.Printf("%s0x%08X\n%-8s%s      %-20s%d\n\n", "MESSAGE CHAN SPEC :", a.word, "Type : ", type,
                 "Message Counter : ", static_cast<int>(a.word & 0xFFFF));
    return 4;
}

void PrintMessageBody(const PrintArgs& a) {
    const ch10::PacketView body = a.Body();
    a.out.Write("PACKET DATA:\n\n");
    // A nonzero counter always means the standard layout. Only a counter of 0 looks at byte 2 for
    // the values 35 or 22.
    if ((a.word & 0xFFFF) != 0) {
        StandardMessages(a.out, body);
        return;
    }
    BodyCursor c(body);
    c.Skip(2);
    const uint8_t kind = c.U8();
    // A body too short for its layout's header falls through to the raw dump of the whole body.
    if (kind == 35 && Type35(a.out, body)) return;
    if (kind == 22 && Type22(a.out, body)) return;
    DataDump(a.out, body.Slice(0, body.size()));
}

}  // namespace sandral::decoders
