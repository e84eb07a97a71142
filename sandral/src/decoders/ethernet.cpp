// Ethernet frames (format 0) and UDP/ARINC-664 messages.
#include <cstdio>

#include "../body_cursor.h"
#include "decoder_text.h"
#include "decoders.h"

namespace sandral::decoders {

namespace {

// Indexed by bits 25–27 of the channel word. Only values 0 to 3 reach this table; 4 to 7 use the
// Reserved text. Each entry holds one %d, which is filled with the tag value.
const char* const kTimeTags[] = {"First bit of the MAC frame MAC destination address (%d)",
                                 "Last bit of the MAC frame check sequence (%d)",
                                 "First bit of the MAC frame payload data (%d)",
                                 "Last bit of the MAC frame payload data (%d)"};

// Indexed by the 4-bit speed field of a frame header. Values 5 to 15 are printed as Invalid
// instead.
const char* const kSpeeds[] = {"  Speed: 0 - Auto\n", "  Speed: 1 - 10 Mbit\n", "  Speed: 2 - 100 Mbit\n",
                               "  Speed: 3 - 1 Gbit\n", "  Speed: 4 - 10 Gbit\n"};

}  // namespace

std::size_t PrintEthernetWord(const PrintArgs& a) {
    a.out.Printf("%s0x%08X\n%-20s%d\n", "ETHERNET CHAN SPEC :", a.word, "Number of Frames :",
                 static_cast<int>(a.word & 0xFFFF));
    // Only data type versions above 6 carry the time tag field.
    if (a.header.dataTypeVersion > 6) {
        const unsigned tag = (a.word >> 25) & 7;
        char text[80];
        std::snprintf(text, sizeof text, tag < 4 ? kTimeTags[tag] : "Reserved (%d)", static_cast<int>(tag));
        a.out.Printf("Time Tag: %s\n", text);
    }
    a.out.Write("\n");
    return 4;
}

void PrintEthernetBody(const PrintArgs& a) {
    const ch10::PacketView body = a.Body();
    // Versions above 5 add the per-frame line for length, CRC and frame CRC errors.
    const bool errorLine = a.header.dataTypeVersion > 5;
    a.out.Write("PACKET DATA:\n\n");
    std::size_t at = 0;
    for (;;) {
        BodyCursor c(body, at);
        const uint64_t stamp = c.U64();
        const uint32_t iph = c.U32();
        if (c.Truncated()) break;
        // The frame header holds the length in bits 0–13, the network ID in bits 16–23, the speed
        // in bits 24–27 and error flags in bits 14, 15, 30 and 31. For example, 0x02400040 gives
        // length 64, network 64 and speed 2 (100 Mbit).
        const std::size_t length = iph & 0x3FFF;
        const unsigned speed = (iph >> 24) & 0xF;
        MessageTimeLine(a.out, stamp);
        a.out.Printf("  Network ID: %-8d", static_cast<int>((iph >> 16) & 0xFF));
        if (speed < 5) a.out.Write(kSpeeds[speed]);
        else a.out.Printf("  Speed: %d - Invalid\n", static_cast<int>(speed));
        a.out.Printf("  Data Length: %-8d", static_cast<int>(length));
        a.out.Printf(" Frame Error: %s\n", YesNo((iph >> 30) & 1));
        if (errorLine)
            a.out.Printf("  Data Length Error: %s    CRC Error: %s    Frame CRC Error: %s\n", YesNo((iph >> 14) & 1),
                         YesNo((iph >> 15) & 1), YesNo(iph >> 31));
        a.out.Write("\n");
        DataDump(a.out, c.Bytes(length));
        // A payload that runs past the body ends the packet, with no trailing dump.
        if (c.Truncated()) return;
        // The next frame starts after the 12-byte header and the payload as Even pads it.
        at += 12 + Even(length);
    }
    // Bytes left after the last whole frame header, too few for another header, are dumped raw.
    if (at < body.size()) DataDump(a.out, body.Slice(at, body.size() - at));
}

std::size_t PrintUdpWord(const PrintArgs& a) {
    // The IPH length is the high half-word and the message count the low half-word. Neither
    // controls the body loop, which runs until a header no longer fits.
    a.out.Printf("%s0x%08X\n%-25s%d\n%-25s%d\n\n", "UDP/ARINC-664 CHAN SPEC :", a.word, "IPH Length              :",
                 static_cast<int>(a.word >> 16), "Number of Messages      :", static_cast<int>(a.word & 0xFFFF));
    return 4;
}

void PrintUdpBody(const PrintArgs& a) {
    const ch10::PacketView body = a.Body();
    a.out.Write("PACKET DATA:\n\n");
    std::size_t at = 0;
    for (;;) {
        BodyCursor c(body, at);
        const uint64_t stamp = c.U64();
        // Each message header is 28 bytes: the stamp, then five 32-bit words. They are the info
        // word, the virtual link, the source IP, the destination IP, and both ports packed high
        // and low.
        const uint32_t info = c.U32(), link = c.U32(), source = c.U32(), dest = c.U32(), ports = c.U32();
        if (c.Truncated()) break;
        // The length is the info word's high half and the type its low byte. Any nonzero value in
        // bits 8–15 counts as a frame error.
        const std::size_t length = info >> 16;
        const unsigned type = info & 0xFF;
        MessageTimeLine(a.out, stamp);
        a.out.Write("  Data Type: ");
        a.out.Write(type == 0 ? "UDP/ARINC-664" : type == 1 ? "Simulated Data" : "Invalid");
        a.out.Printf("     Data Length: %-8d", static_cast<int>(length));
        a.out.Printf("     Frame Error: %s\n", YesNo(((info >> 8) & 0xFF) != 0));
        // Left-aligned with a zero flag pads with blanks: "%-08X" is "%-8X".
        a.out.Printf("     Virtual Link: %-8X\n", link & 0xFFFF);
        a.out.Printf("     Source IP: %08X   Source Port: %-8d\n", source, static_cast<int>(ports >> 16));
        a.out.Printf("     Dest IP: %08X   Dest Port:%-8d\n", dest, static_cast<int>(ports & 0xFFFF));
        a.out.Write("\n");
        DataDump(a.out, c.Bytes(length));
        if (c.Truncated()) return;
        // The next message starts after the 28-byte header plus the payload as Even pads it.
        at += 28 + Even(length);
    }
    if (at < body.size()) DataDump(a.out, body.Slice(at, body.size() - at));
}

}  // namespace sandral::decoders
