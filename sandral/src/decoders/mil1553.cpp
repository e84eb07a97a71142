// MIL-STD-1553 format 1 and 16PP194 messages. The 1553 path carries most
// of a typical recording's text, so it is written without printf, a whole
// message at a time.
#include <cinttypes>

#include "../body_cursor.h"
#include "../time_convert.h"
#include "../time_reference.h"
#include "decoder_text.h"
#include "decoders.h"

namespace sandral::decoders {

namespace {

// Indexed by the channel word's top two bits, so all four values have text.
const char* const kTimeTagModes[] = {"0 Last Bit of Last Word", "1 First Bit of First Word",
                                     "2 Last Bit of First CmdWd", "3 Reserved"};

struct StatusLine {
    unsigned bit;
    std::string_view text;
};
// Each entry pairs a block status bit with the line printed when it is set. Bits not listed print
// nothing.
constexpr StatusLine k1553Status[] = {
    {13, "    BID - Message from Channel B\n"}, {12, "    ME - Message Error\n"},
    {11, "    RR - RT To RT Transfer\n"},       {10, "    FE - Format Error\n"},
    {9, "    TM - Response Timeout\n"},        {5, "    LE - Word Count Error\n"},
    {4, "    SE - Incorrect Sync Type Error\n"}, {3, "    WE - Invalid Word Error\n"},
};
constexpr StatusLine k16ppStatus[] = {
    {15, "    TE - Transaction Error\n"}, {14, "    RE - Master Reset detected on\n"},
    {13, "    TM - Message Time Out\n"},  {6, "    SE - Status Word Missing\n"},
    {3, "    EE - Missing Echo Word\n"},
};

// Room for a message's header lines: the time text, six numbers, every
// status line.
constexpr std::size_t kHeaderRoom = 512 + kUsecTimeRoom;

template <std::size_t N>
char* PutStatus(char* o, uint16_t status, const StatusLine (&lines)[N]) {
    for (const StatusLine& l : lines)
        if ((status >> l.bit) & 1) o = PutText(o, l.text);
    return PutText(o, "\n");
}

// "    " and " %04X" per whole word of `data`, eight words a line.
void PutDataWords(OutputSink& out, std::span<const uint8_t> data) {
    // An odd trailing byte is not counted as a word and is not printed.
    const std::size_t words = data.size() / 2;
    BodyCursor c(ch10::PacketView(data.data(), data.size()));
    // Each line needs 45 bytes: four blanks, eight 5-character words and a newline. One extra line
    // covers a partial last line, plus one byte. For example, 10 words reserve (1+1)*45+1 = 91
    // bytes and use 60.
    char* o = out.Append((words / 8 + 1) * (4 + 8 * 5 + 1) + 1);
    for (std::size_t i = 0; i < words; i += 8) {
        o = PutText(o, "    ");
        for (std::size_t k = i; k < words && k < i + 8; ++k) {
            *o++ = ' ';
            o = PutHex(o, c.U16(), 4);
        }
        *o++ = '\n';
    }
    out.Commit(o);
}

// Up to the block status; `time` writes the message's time text.
template <class TimeText>
char* PutMessageTitle(char* o, int number, TimeText time, uint64_t stamp) {
    o = PutText(o, "  MSG ");
    o = PutDec(o, number);
    o = PutText(o, ":\n  Computed IRIG Time ");
    o = time(o);
    o = PutText(o, "  ");
    // The stamp's low 48 bits are printed as a decimal number.
    o = PutDec(o, static_cast<int64_t>(stamp & 0xFFFFFFFFFFFFull));
    return PutText(o, "\n  BlockStatus: ");
}

char* PutRefTime(char* o, uint64_t stamp) {
    o = PutText(o, "  REF TIME: ");
    // The same 48 bits are printed as three 4-digit hex groups, high first.
    o = PutHex(o, (stamp >> 32) & 0xFFFF, 4);
    *o++ = ' ';
    o = PutHex(o, (stamp >> 16) & 0xFFFF, 4);
    *o++ = ' ';
    return PutHex(o, stamp & 0xFFFF, 4);
}

}  // namespace

std::size_t Print1553Word(const PrintArgs& a) {
    const uint32_t w = a.word;
    a.out.Printf("%-15s0x%08X\n%-15s%s   %-15s%-8d\n\n", "BUSCHANSPEC :", w, "TimeTagBit  :", kTimeTagModes[w >> 30],
                 "MsgCount    :", static_cast<int>(w & 0xFFFFFF));
    return 4;
}

void Print1553Body(const PrintArgs& a) {
    const ch10::PacketView body = a.Body();
    // The message count is the low 24 bits, and the time tag mode is the top two bits.
    const std::size_t count = a.word & 0xFFFFFF;
    const int mode = static_cast<int>(a.word >> 30);
    a.out.Write("PACKET DATA:\n\n");
    std::size_t at = 0, n = 0;
    for (; n < count; ++n) {
        BodyCursor c(body, at);
        const uint64_t stamp = c.U64();
        // The 14-byte header holds the stamp, the block status, the gap times and the data length
        // in bytes.
        const uint16_t status = c.U16(), gap = c.U16(), length = c.U16();
        if (c.Truncated()) break;
        const bool rtToRt = (status >> 11) & 1;
        char* o = a.out.Append(kHeaderRoom);
        o = PutMessageTitle(
            o, static_cast<int>(n + 1),
            [&](char* at) { return put_1553_message_time(at, stamp, length / 2, mode, gap, rtToRt); }, stamp);
        o = PutHex(o, status, 4);
        o = PutRefTime(o, stamp);
        o = PutText(o, "  GAPTIMES: ");
        o = PutHex(o, gap, 4);
        o = PutText(o, "  MSGLEN: ");
        o = PutHex(o, length, 4);
        *o++ = '\n';
        o = PutStatus(o, status, k1553Status);
        a.out.Commit(o);
        const std::span<const uint8_t> data = c.Bytes(length);
        // Data running past the body ends the packet after its header lines are printed, with no
        // data words.
        if (c.Truncated()) return;
        PutDataWords(a.out, data);
        a.out.Write("\n");
        // The next message follows right after the data, with no padding added.
        at += 14 + std::size_t{length};
    }
    // Leftover bytes are dumped only when the loop stopped before reaching the stated count.
    if (n < count && at < body.size()) DataDump(a.out, body.Slice(at, body.size() - at));
}

std::size_t Print16ppWord(const PrintArgs& a) {
    // The whole channel word is the message count.
    a.out.Printf("%-15s0x%08X\n   %-15s%-8d\n\n", "16PPCHANSPEC :", a.word, "MsgCount    :", static_cast<int32_t>(a.word));
    return 4;
}

void Print16ppBody(const PrintArgs& a) {
    const ch10::PacketView body = a.Body();
    const uint32_t count = a.word;
    a.out.Write("PACKET DATA:\n\n");
    std::size_t at = 0;
    uint32_t n = 0;
    // A message takes 14 bytes at least, though its header is 12.
    for (; n < count && body.Has(at, 14); ++n) {
        BodyCursor c(body, at);
        // Only the low 48 bits of the stamp are kept, so both the title number and the reference
        // time show just those bits.
        const uint64_t stamp = c.U64() & 0xFFFFFFFFFFFFull;
        const uint16_t status = c.U16(), length = c.U16();
        char* o = a.out.Append(kHeaderRoom);
        o = PutMessageTitle(o, static_cast<int>(n + 1), [&](char* at) { return put_ipts_time(at, stamp); }, stamp);
        o = PutHex(o, status, 4);
        o = PutRefTime(o, stamp);
        o = PutText(o, "  MSGLEN: ");
        o = PutHex(o, length, 4);
        *o++ = '\n';
        o = PutStatus(o, status, k16ppStatus);
        a.out.Commit(o);
        const std::span<const uint8_t> data = c.Bytes(length);
        if (c.Truncated()) return;
        PutDataWords(a.out, data);
        a.out.Write("\n");
        // The next message starts after the 12 bytes of header actually read plus the length. The
        // 14-byte test only gates the loop.
        at += 12 + std::size_t{length};
    }
    if (n < count && at < body.size()) DataDump(a.out, body.Slice(at, body.size() - at));
}

}  // namespace sandral::decoders
