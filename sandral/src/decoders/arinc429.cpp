// ARINC 429 words: a running time from the header's counter plus each
// entry's gap.
#include "../body_cursor.h"
#include "../sandral_state.h"
#include "../time_convert.h"
#include "decoder_text.h"
#include "decoders.h"

namespace sandral::decoders {

namespace {

// Reverses the bit order of the word's low 8 bits, so 0x01 becomes 0x80; the reversed label is
// printed in octal.
unsigned ReversedLabel(uint32_t word) {
    unsigned v = word & 0xFF, r = 0;
    for (int i = 0; i < 8; ++i) r |= ((v >> i) & 1) << (7 - i);
    return r;
}

// Ticks are converted to microseconds, then moved from the current group's RTC reference to its
// IRIG reference; a result before zero is shown as zero.
std::string TicksToIrigText(uint64_t ticks) {
    const TimeState& t = State().time;
    double time = rtc_ticks_to_usec(static_cast<int64_t>(ticks)) - t.timeRefRtc[t.currentGroup] +
                  t.timeRefIrig[t.currentGroup];
    if (time < 0) time = 0;
    return format_usec_time(time);
}

}  // namespace

std::size_t PrintArincWord(const PrintArgs& a) {
    // The low 16 bits of the channel word hold the message count.
    a.out.Printf("%s0x%08X\n%-20s%d\n\n", "ARINC429 CHAN SPEC :", a.word, "Number of Messages :",
                 static_cast<int>(a.word & 0xFFFF));
    return 4;
}

void PrintArincBody(const PrintArgs& a) {
    const ch10::PacketView body = a.Body();
    // Each entry takes 8 bytes, an intra-packet header and then the data word, and only as many
    // entries as are both announced and whole in the body are printed.
    const std::size_t count = a.word & 0xFFFF, present = body.size() / 8;
    a.out.Write("PACKET DATA:\n\n");
    a.out.Write("Subch   Data   Label Speed PErr FErr Gap Time  Computed IRIG Time\n");
    // The running time starts at the low 48 bits of the header's relative time, and each entry's
    // 20-bit gap is added before it is printed, so each time shown is cumulative.
    uint64_t running = a.header.relativeTime & 0xFFFFFFFFFFFFull;
    const std::size_t n = count < present ? count : present;
    BodyCursor c(body);
    for (std::size_t i = 0; i < n; ++i) {
        const uint32_t iph = c.U32(), word = c.U32();
        if (c.Truncated()) break;  // not within the entries the body holds
        const unsigned gap = iph & 0xFFFFF;
        running += gap;
        // The subchannel is taken from the top byte of the intra-packet header; bits 21, 22 and 23
        // give the speed, the parity error and the format error.
        a.out.Printf("%4d  %08X (%03o)", static_cast<int>(iph >> 24), word, ReversedLabel(word));
        a.out.Printf("  %s    %d    %d    %6d  %s\n", (iph >> 21) & 1 ? "HI" : "LO", static_cast<int>((iph >> 22) & 1),
                     static_cast<int>((iph >> 23) & 1), static_cast<int>(gap), TicksToIrigText(running).c_str());
    }
    // When more entries are announced than the body holds whole, the bytes after the last printed
    // entry are dumped raw.
    if (count > present && 8 * n < body.size()) DataDump(a.out, body.Slice(8 * n, body.size() - 8 * n));
    a.out.Write("\n");
}

}  // namespace sandral::decoders
