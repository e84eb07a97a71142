// Fibre Channel frames (format 0).
#include "../body_cursor.h"
#include "decoder_text.h"
#include "decoders.h"

namespace sandral::decoders {

namespace {

// Indexed by the 4-bit start-of-frame field. Values 11 to 15 print RESERVED instead.
const char* const kStarts[] = {" 0 - Connect Class-1",  " 1 - Initiate Class-1", " 2 - Normal Class-1",
                               " 3 - Initiate Class-2", " 4 - Normal Class-2",   " 5 - Initiate Class-3",
                               " 6 - Normal Class-3",   " 7 - Activate Class-4", " 8 - Initiate Class-4",
                               " 9 - Normal Class-4",   " A - Fabric"};
// The end-of-frame field is three bits wide, so each of its eight values has an entry here.
const char* const kEnds[] = {" 0 - Normal",           " 1 - Terminate",
                             " 2 - Disconnect Terminate", " 3 - Abort",
                             " 4 - Normal Invalid",   " 5 - Disconnect Terminate Invalid",
                             " 6 - Remove Terminate", " 7 - Remove terminate Invalid"};
// Indexed by the content field, bits 26–27. Values 2 and 3 print RESERVED.
const char* const kContents[] = {" Complete Data Frame", " Complete Link Control Frame"};

// Reads the frame header in these fields: length bits 0–11, start of frame 12–15, end of frame
// 16–18, topology 24–25, content 26–27, mode bit 28, and error bits 29–31.
void FrameLines(OutputSink& out, uint32_t iph) {
    const unsigned sof = (iph >> 12) & 0xF, content = (iph >> 26) & 3;
    out.Printf("     Frame Length: %-8d\n", static_cast<int>(iph & 0xFFF));
    out.Write("     Start of Frame:");
    out.Write(sof < 11 ? kStarts[sof] : " RESERVED");
    out.Write("     End of Frame:");
    out.Write(kEnds[(iph >> 16) & 7]);
    out.Write("\n     Topology:");
    // Only topology 0 has a name; every other value prints RESERVED.
    out.Write(((iph >> 24) & 3) == 0 ? " Passive" : " RESERVED");
    out.Write("     Content:");
    out.Write(content < 2 ? kContents[content] : " RESERVED");
    out.Write("\n     Stripped Mode:");
    out.Write((iph >> 28) & 1 ? " Non-stripped Mode. Complete Fibre Channel Frame is present."
                              : "Stripped Mode. Only Fibre Channel Data Payload is present.");
    out.Write("\n     Overrun Error:");
    out.Write((iph >> 29) & 1 ? " Overrun Error Detected prior to this Fibre Channel Frame." : " No");
    out.Write("\n     CRC Error:");
    out.Write((iph >> 30) & 1 ? " CRC Error Detected in this Fibre Channel Frame." : " No");
    out.Write("\n     Framing Error:");
    out.Write(iph >> 31 ? " Framing Error Detected in this Fibre Channel Frame." : " No");
    out.Write("\n\n");
}

}  // namespace

std::size_t PrintFibreWord(const PrintArgs& a) {
    a.out.Printf("%s0x%08X\n%-17s%-8d\n", "FCH 0 CHAN SPEC  :", a.word, "Frame Count      :",
                 static_cast<int>(a.word & 0xFFFF));
    // The format is the top four bits of the channel word, and only 0 has a name.
    a.out.Write((a.word >> 28) == 0 ? "Format           :0 - FC-PH Physical Layer ANSI X3T11 Project 755-D\n\n"
                                    : "Format           :Reserved\n\n");
    return 4;
}

void PrintFibreBody(const PrintArgs& a) {
    const ch10::PacketView body = a.Body();
    a.out.Write("PACKET DATA:\n\n");
    std::size_t at = 0;
    for (;;) {
        BodyCursor c(body, at);
        const uint64_t stamp = c.U64();
        const uint32_t iph = c.U32();
        if (c.Truncated()) break;
        // The length field is 12 bits, so one frame carries at most 4095 payload bytes.
        const std::size_t length = iph & 0xFFF;
        MessageTimeLine(a.out, stamp);
        FrameLines(a.out, iph);
        const std::span<const uint8_t> data = c.Bytes(length);
        // An empty frame prints no dump. A payload that runs past the body ends the packet just
        // below.
        if (length) DataDump(a.out, data);
        if (c.Truncated()) return;
        // The next frame starts after the 12-byte header and the payload as Even pads it.
        at += 12 + Even(length);
    }
    if (at < body.size()) DataDump(a.out, body.Slice(at, body.size() - at));
}

}  // namespace sandral::decoders
