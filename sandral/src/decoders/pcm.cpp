// PCM word and the intra-packet header that follows it.
#include <cstdio>

#include "../body_cursor.h"
#include "decoder_text.h"
#include "decoders.h"

namespace sandral::decoders {

namespace {

// Indexed by two-bit fields, so the index is always 0 to 3.
const char* const kLockStates[] = {"0", "1", "2 CHK", "3 LCK"};

// Mode values 3, 5, 6 and 7 print as an empty text.
const char* PcmMode(unsigned v) {
    switch (v) {
        case 0: return "0";
        case 1: return "1 Unpacked";
        case 2: return "2 Packed";
        case 4: return "4 ThruPut";
        default: return "";
    }
}

// v is the lock word's top four bits, 0 to 15. Values 2, 8 and 10 add CHK; 3, 12 and 15 add LCK.
// The longest text, "0xF LCK", needs 8 of the 16 bytes.
std::string IntraLockState(unsigned v) {
    const char* format = "0x%X";
    if (v == 2 || v == 8 || v == 10) format = "0x%X CHK";
    else if (v == 3 || v == 12 || v == 15) format = "0x%X LCK";
    char text[16];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

void IntraPacketHeader(const PrintArgs& a) {
    BodyCursor c(a.Body());
    // Five 16-bit words, 10 bytes; a read past the body marks the cursor truncated, and then
    // nothing prints.
    const uint16_t timeLo = c.U16(), timeMid = c.U16(), timeHi = c.U16(), timeTop = c.U16(), lock = c.U16();
    if (c.Truncated()) return;
    const std::string state = IntraLockState(lock >> 12);
    // With header flags 0x80 and 0x40 both set, the words pair into 32-bit times: timeLo 0x1234
    // and timeMid 0x5678 give low 0x56781234.
    if ((a.header.flags & 0xC0) == 0xC0) {
        const uint32_t low = timeLo | static_cast<uint32_t>(timeMid) << 16;
        const uint32_t high = timeHi | static_cast<uint32_t>(timeTop) << 16;
        a.out.Printf("%-15s0x%08X  %-15s0x%08X  %-15s%s\n\n", "TIME (LSLW) :", low, "TIME (MSLW) :", high,
                     "LockSt      :", state.c_str());
    } else {
        // Otherwise the three time words print separately, with the lock word's low 12 bits as
        // reserved.
        a.out.Printf("INTRA PACKET HEADER:\n%-15s0x%04X  %-15s0x%04X  %-15s0x%04X\n%-15s%s %-15s0x%03X\n\n",
                     "TimeLo      :", timeLo, "TimeMid     :", timeMid, "TimeHi      :", timeHi, "LockSt      :",
                     state.c_str(), "Reserved     :", lock & 0xFFFu);
    }
}

}  // namespace

std::size_t PrintPcmWord(const PrintArgs& a) {
    const uint32_t w = a.word;
    // Bit 30 is the header flag and bits 29-28 the begin flags. Bits 27-24 hold two lock states,
    // bit 21 the alignment, bits 20-18 the mode and bits 17-0 the offset.
    a.out.Printf("%-15s0x%08X\n%-15s%-8s%-15s%-8s%-15s%-8s\n%-15s%-8s%-15s%-8s%-15s%-8s\n%-15s%-8s\n%-15s%-8d\n\n",
                 "PCMCHANSPEC :", w, "IntraPktHdr :", YesNoNumbered((w >> 30) & 1), "MABegPacket :",
                 YesNoNumbered((w >> 29) & 1), "MIBegPacket :", YesNoNumbered((w >> 28) & 1), "LockStMinFrm:",
                 kLockStates[(w >> 26) & 3], "LockStMajFrm:", kLockStates[(w >> 24) & 3], "Alignment   :",
                 (w >> 21) & 1 ? "1 32 " : "0 16 ", "Mode        :", PcmMode((w >> 18) & 7), "SysOffset   :",
                 static_cast<int>(w & 0x3FFFF));
    // The word counts 4 bytes either way, so the intra-packet header stays in the body dump.
    if ((w >> 30) & 1) IntraPacketHeader(a);
    return 4;
}

}  // namespace sandral::decoders
