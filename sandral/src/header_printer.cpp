/*
 * Prints one packet for browsing. print_packet_header writes the rule, the header fields, the
 * efficiency, the relative counter and, for all but setup packets, the computed IRIG time, and it
 * records the printed offsets in the browse state. print_packet_body then prints the optional
 * secondary header. It passes the channel-specific word and the body to the decoder-table row for
 * the data type, or prints the TMATS text of a setup packet, and dumps the header, body and
 * trailer. Lengths come from the header, but each slice is cut to the bytes held, so a partial
 * packet prints only what is present.
 */
#include "header_printer.h"

#include <algorithm>
#include <cinttypes>
#include <string>

#include "body_cursor.h"
#include "ch10/data_type.h"
#include "dispatch.h"
#include "dumps.h"
#include "sandral_state.h"
#include "time_reference.h"
#include "tmats_text.h"
#include "type_labels.h"

namespace sandral {

namespace {

// Indexed by the flags' low two bits, so the index is always 0 to 3.
constexpr const char* kChecksumKinds[] = {"NO CHK", "8Bit", "16Bit", "32Bit"};
// Indexed by flag bits 3-2, so it is always in range.
constexpr const char* kSecondaryTimeFormats[] = {"Ch4 48-bit", "IEEE 1588", "ERTC", "UNK"};

void PrintHeaderLines(OutputSink& out, const ch10::PacketHeader& h, int64_t offset) {
    const uint8_t f = h.flags;
    out.Printf("%-15s0x%016" PRIX64 "\n", "Offset      :", static_cast<uint64_t>(offset));
    out.Printf("%-15s%-8d%-15s0x%04X  %-15s%-8d\n", "ChanID      :", h.channelId, "Sync        :", h.sync,
               "PktLen      :", static_cast<int32_t>(h.packetLength));
    out.Printf("%-15s%-8d%-15s%-8d%-15s%-8d\n", "DataLen     :", static_cast<int32_t>(h.dataLength),
               "Ver         :", h.dataTypeVersion, "Seq         :", h.sequence);
    out.Printf("%-15s%-8d%-15s%-8d%-15s%-8s\n", "REFTIME ERR :", (f >> 5) & 1, "OVERFLOW ERR:", (f >> 4) & 1,
               "CHKSUM IND  :", kChecksumKinds[f & 3]);
    out.Printf("%-15s%-8s%-15s%s  ", "SECOND HDR  :", (f & 0x80) ? "YES" : "NO", "TIME SOURCE : ",
               (f & 0x40) ? "Pkt Secondary Hdr Time" : "PktHdr 48-Bit Ref Time");
    // The time format is shown only when both bit 0x80 (secondary header present) and bit 0x40
    // (its time used) are set.
    if ((f & 0xC0) == 0xC0) out.Printf("Time Fmt: %s", kSecondaryTimeFormats[(f >> 2) & 3]);
    out.Write("\n");
    // The 48-bit counter is split into three 16-bit words: 0x000100020003 gives hi 1, mid 2, lo 3.
    const unsigned lo = h.relativeTime & 0xFFFF, mid = (h.relativeTime >> 16) & 0xFFFF,
                   hi = (h.relativeTime >> 32) & 0xFFFF;
    out.Printf("%-15s%-8s%-15s0x%04X  %-15s0x%04X\n", "Type        :", HeaderTypeLabel(h.dataType).c_str(),
               "TimeLo      :", lo, "TimeMid     :", mid);
    out.Printf("%-15s0x%04X  %-15s%-6d\n\n", "TimeHi      :", hi, "ChkSum      :", h.checksum);
}

}  // namespace

void print_packet_header(OutputSink& out, const ch10::PacketHeader& h) {
    BrowseState& b = State().browse;
    out.Write(std::string(98, '=') + "\r\n");
    // The last offset is updated on every call. The first is set only while it is still 0, so a
    // packet printed at offset 0 leaves it 0 and the next printed packet takes its place.
    b.lastPrintedOffset = b.currentOffset;
    if (b.firstPrintedOffset == 0) b.firstPrintedOffset = b.currentOffset;
    PrintHeaderLines(out, h, b.currentOffset);
    // A length the header test passed is never 0.
    out.Printf("Packet's Data Efficiency : %g\n", static_cast<double>(h.dataLength) * 100.0 / h.packetLength);
    out.Printf("Packet's Relative Time Counter : %" PRId64 "\n", static_cast<int64_t>(h.relativeTime));
    // Setup packets stop here, without a computed time.
    if (h.dataType == ch10::Code(ch10::DataType::ComputerF1)) return;
    const ComputedTime t = compute_packet_irig_time(h);
    out.Printf("Computed IRIG Time: %s", t.text.c_str());
    // The delta is shown only when it is enabled and the computed time found a reference.
    if (State().time.showDeltaTime && t.hadReference)
        out.Printf("     Delta Time: %g msec.", State().time.deltaTimeMs);
    out.Write("\n\n");
}

void print_secondary_header(OutputSink& out, const ch10::PacketView& view) {
    // The secondary header's 12 bytes follow the 24-byte primary header.
    BodyCursor c(view, ch10::kPacketHeaderSize);
    const uint32_t low = c.U32(), high = c.U32();
    const uint16_t reserved = c.U16(), checksum = c.U16();
    // Any short read prints nothing, not even the title.
    if (c.Truncated()) return;
    out.Write("Optional Packet Secondary Header:\n");
    out.Printf("%-15s0x%08X  %-15s0x%08X\n", "TIME (LSLW) :", low, "TIME (MSLW) :", high);
    out.Printf("%-15s0x%04X    %-15s%-6d\n\n", "Reserved    :", reserved, "ChkSum      :", checksum);
}

void print_partial_banner(OutputSink& out) {
    out.Write("******************************************\n"
              "*            PARTIAL PACKET              *\n"
              "******************************************\n");
}

void print_packet_body(OutputSink& out, const uint8_t* packet, std::size_t held, const ch10::PacketHeader& h) {
    const ch10::PacketView view = ch10::PacketView::Of(packet, held, h.packetLength);
    const int64_t length = h.packetLength;
    // The offset of the channel-specific word, past any secondary header.
    const std::size_t hl = ch10::ChannelSpecificWordOffset(h);
    if (h.HasSecondaryHeader()) print_secondary_header(out, view);
    const DecoderRow& row = DecoderTable()[h.dataType];
    const uint32_t word = ch10::ChannelSpecificWord(view, h);
    // Whatever the packet length leaves after the word offset and the data length. For example,
    // length 1040, data 1012 and offset 24 give a 4-byte trailer. It is clamped to 0 when the data
    // length claims more than that.
    const int64_t trailer = std::max<int64_t>(0, length - static_cast<int64_t>(h.dataLength) - static_cast<int64_t>(hl));
    // The end of the data, but no further than the bytes held.
    const int64_t dataEnd = std::min<int64_t>(length - trailer, static_cast<int64_t>(view.size()));
    std::size_t wordBytes = 4;
    // A word printer runs only when the 4 word bytes are held. Otherwise the word is just dumped
    // with the body.
    if (row.wordPrinter && view.Has(hl, 4)) {
        const int64_t after = static_cast<int64_t>(hl) + 4;
        // The data bytes held after the word, or 0 when the data ends before it.
        const std::size_t seen = dataEnd > after ? static_cast<std::size_t>(dataEnd - after) : 0;
        // The printer returns how many bytes it consumed, and the body starts after them.
        wordBytes = row.wordPrinter({out, view, h, hl, word, hl + 4, seen});
    }
    if (h.dataType == ch10::Code(ch10::DataType::ComputerF1)) {
        // The TMATS text is the data length less the word, no longer than the packet leaves after
        // the word, and never negative.
        const int64_t text = std::max<int64_t>(
            0, std::min<int64_t>(static_cast<int64_t>(h.dataLength) - 4, length - static_cast<int64_t>(hl) - 4));
        const auto bytes = view.Slice(hl + 4, static_cast<std::size_t>(text));
        print_tmats_text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return;
    }
    // The header was tested, so 24 bytes are held even when the length says fewer.
    const std::size_t head = std::min(held, std::max<std::size_t>(24, std::min<std::size_t>(hl, h.packetLength)));
    dump_header(out, packet, head);
    // Without a word printer the body starts at the word itself, so the word appears in the dump.
    const int64_t start = static_cast<int64_t>(hl) + (row.wordPrinter ? static_cast<int64_t>(wordBytes) : 0);
    // The body runs from start to the trailer; it is empty when start already lies past the
    // trailer.
    const int64_t body = std::max<int64_t>(0, length - trailer - start);
    const auto bodyBytes = view.Slice(static_cast<std::size_t>(start), static_cast<std::size_t>(body));
    if (row.bodyPrinter)
        row.bodyPrinter({out, view, h, hl, word, static_cast<std::size_t>(start), bodyBytes.size()});
    else
        dump_words(out, bodyBytes.data(), bodyBytes.size(), row.Layout(word));
    // Rows that ask for it get a second, plain dump (layout 0) after their decoded body.
    if (row.redumpBody) dump_words(out, bodyBytes.data(), bodyBytes.size(), 0);
    if (trailer > 0) {
        // The trailer follows the data even when a word printer took more than the data held.
        const auto tail = view.Slice(static_cast<std::size_t>(length - trailer), static_cast<std::size_t>(trailer));
        dump_trailer(out, tail.data(), tail.size());
    }
}

}  // namespace sandral
