// Recording index: root entries point at node index packets, node entries
// at data packets.
#include <cinttypes>

#include "../body_cursor.h"
#include "../type_labels.h"
#include "decoder_text.h"
#include "decoders.h"

namespace sandral::decoders {

std::size_t PrintIndexWord(const PrintArgs& a) {
    const uint32_t w = a.word;
    a.out.Printf("%s0x%08X\n\n%-15s %-8s\n%-15s %-8s\n%-15s %-8s\n%-15s %-8d\n\n", "INDEX CHAN SPEC  :", w,
                 "Index Type       :", (w >> 31) ? "1 Node Index" : "0 Root Index", "File Size Present:",
                 YesNoNumbered((w >> 30) & 1), "IntraPkt Data Hdr:", YesNoNumbered((w >> 29) & 1),
                 "Index Entry Count:", static_cast<int>(w & 0xFFFF));
    return 4;
}

namespace {

// Each entry is printed once it is read whole; the stride the body gave
// always holds it.
bool NodeEntry(OutputSink& out, BodyCursor& c, bool absolute) {
    const uint64_t relative = c.U64();
    const uint64_t time = absolute ? c.U64() : 0;
    const uint16_t channel = c.U16();
    const uint8_t type = c.U8();
    // One byte is skipped after the type, so the offset sits at byte 12 of a short entry.
    c.Skip(1);
    const uint64_t offset = c.U64();
    if (c.Truncated()) return false;
    out.Printf("%-13" PRId64, static_cast<int64_t>(relative));
    if (absolute) PrintAbsoluteTime(out, time, false);
    else out.Write("   ");
    out.Printf("%05d", static_cast<int>(channel));
    out.Printf(" %-6s", ThreeColumnTypeLabel(type).c_str());
    out.Printf(" 0x%016" PRIX64 "\n", offset);
    return true;
}

bool RootEntry(OutputSink& out, BodyCursor& c, bool absolute) {
    const uint64_t relative = c.U64();
    const uint64_t time = absolute ? c.U64() : 0;
    const uint64_t offset = c.U64();
    if (c.Truncated()) return false;
    out.Printf("%-15" PRId64, static_cast<int64_t>(relative));
    if (absolute) PrintAbsoluteTime(out, time, true);
    out.Printf("   0x%016" PRIX64 "\n", offset);
    return true;
}

}  // namespace

void PrintIndexBody(const PrintArgs& a) {
    const ch10::PacketView whole = a.Body();
    const std::size_t count = a.word & 0xFFFF;
    const bool node = (a.word >> 31) != 0;
    a.out.Write("PACKET DATA:\n");
    std::size_t from = 0;
    BodyCursor head(whole);
    // When the file size bit (bit 30) is set, the body opens with an 8-byte size, and the entries
    // start after it.
    const uint64_t fileSize = (a.word >> 30) & 1 ? head.U64() : 0;
    if ((a.word >> 30) & 1 && !head.Truncated()) {
        a.out.Printf("File Entry Size: 0x%" PRIX64 "  %" PRId64 " Bytes\n", fileSize, static_cast<int64_t>(fileSize));
        from = 8;
    }
    const ch10::PacketView body(whole.data() ? whole.data() + from : nullptr, whole.size() - from);
    // The entry stride is the body size divided by the count. A node entry is 20 bytes, or 28 with
    // an absolute time; a root entry is 16, or 24. For example, 3 node entries in 84 bytes give a
    // stride of 28, so they are read with absolute times.
    const std::size_t size = count ? body.size() / count : 0;
    const std::size_t longSize = node ? 28 : 24, shortSize = node ? 20 : 16;
    // A count of 0, or a stride below the short entry size, leaves no entries to read, so the body
    // is dumped as it stands.
    if (size < shortSize) {
        if (body.size()) DataDump(a.out, body.Slice(0, body.size()));
        a.out.Write("\n");
        return;
    }
    // Any stride other than the long size, including one longer than it, is read as short entries
    // at that stride.
    const bool absolute = size == longSize;
    if (node)
        a.out.Write(absolute ? "Relative Time         Absolute Time(IPDH)              Channel  Type    Data Packet "
                               "Offset\n"
                             : "Relative Time   Channel  Type  Data Packet Offset\n");
    else
        a.out.Write(absolute ? "Relative Time              Absolute Time(IPDH)                Node/Root Offset\n"
                             : "Relative Time      Node/Root Offset\n");
    for (std::size_t i = 0; i < count; ++i) {
        BodyCursor c(body, i * size);
        // The loop stops at the first entry cut short by the body's end.
        if (!(node ? NodeEntry(a.out, c, absolute) : RootEntry(a.out, c, absolute))) break;
    }
    a.out.Write("\n");
}

}  // namespace sandral::decoders
