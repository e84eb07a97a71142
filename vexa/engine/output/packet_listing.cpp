/*
 * Formats the listing of one checked packet and runs its body check in between. The listing is
 * either the Verbose block written to the output file, or the compact row written to the slot's
 * own listing file. ListPacket fixes the order: the listing line, then DispatchBodyChecks, then a
 * refresh of the totals, then the compact tail, whose finding flag and error codes the body checks
 * may have changed. LazyVerboseBlock makes the time texts and the Verbose block at most once per
 * packet. The listing write and any body check that asks for the block share that one copy. A
 * failed write ends the step with -1.
 */
#include "engine/output/packet_listing.h"

#include <cinttypes>
#include <functional>

#include "ch10/data_type.h"
#include "engine/output/listing_columns.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace vexa {
namespace {


// The first compact header line is padded with spaces to this width, so the three header lines
// line up.
constexpr std::size_t kCompactHeaderWidth = 109;

// Reinterprets the unsigned count as the int that %d expects; a value above INT32_MAX prints as
// negative.
int32_t AsInt(uint32_t v) { return static_cast<int32_t>(v); }

// Tests bit 9 of the channel-specific word; a TimeF1 row uses it to pick a 23-wide or a 16-wide
// time field.
bool DateFormatBit(uint32_t csdw) { return (csdw & (1u << 9)) != 0; }

// Copies the view into an owning string, so that c_str() gives a terminated pointer for %s; a
// string_view's bytes need not end in a null.
std::string Text(std::string_view v) { return std::string(v); }

}  // namespace

// Builds one Verbose line with fixed-width fields in the column order of VerboseColumnHeaders,
// then the data type's own columns.
std::string VerboseRow(const PacketListingInput& in) {
    const ch10::PacketHeader& h = in.header;
    std::string row;
    row.reserve(160);
    platform::AppendFormat(row, "%8d %4d %4x %6d %6d %6d %2d     0x%02x %2d %04x %08x %20s ", AsInt(in.slotPacketCount),
                           h.sequence, h.sync, h.channelId, AsInt(h.packetLength), AsInt(h.dataLength),
                           h.dataTypeVersion, h.flags, h.dataType, h.checksum, in.recordedDataChecksum,
                           Text(in.relTimeText).c_str());
    // A time packet shows its own time text, followed by a literal ":000".
    if (h.dataType == ch10::Code(ch10::DataType::TimeF1)) {
        platform::AppendFormat(row, DateFormatBit(in.csdw) ? "%23s:000 " : "%16s:000 ", Text(in.timePacketText).c_str());
    } else if (in.irigTimeText.size() > 21) {
        // An IRIG text longer than 21 characters is marked with '*' and printed from its ninth
        // character. A 29-character text therefore becomes '*' plus its last 21 characters.
        row += '*';
        row += in.irigTimeText.substr(8);
    } else {
        // A shorter IRIG text is right-aligned in 20 columns.
        platform::AppendFormat(row, "%20s ", Text(in.irigTimeText).c_str());
    }
    // The columns after the time depend on the data type and the channel-specific word, so they
    // match the headers that VerboseBlock adds.
    AppendDataTypeColumns(row, h.dataType, in.csdw);
    row += "\r\n";
    return row;
}

// Builds the heading with the packet offset in hex, the column headers and one row. The finding
// text is added by LazyVerboseBlock.
std::string VerboseBlock(const PacketListingInput& in) {
    std::string block = platform::Format("\r\nPacket at offset 0x%" PRIx64 ", with Sequence Number %d, Channel %d, of Data Type: %s\r\n",
                                         in.packetOffset, in.header.sequence, in.header.channelId,
                                         Text(in.dataTypeName).c_str());
    block += VerboseColumnHeaders(in.header.dataType, in.header.flags, in.csdw);
    block += VerboseRow(in);
    return block;
}

// The row has no line end: CompactTail finishes the same line after the body checks have run.
std::string CompactRow(const PacketListingInput& in) {
    const ch10::PacketHeader& h = in.header;
    std::string out;
    // The three header lines come only before a slot's first row.
    if (in.firstOfSlot) {
        std::string line1 = "Chan     Data Packet Seq  Pakt Hdr Dat   Packet";
        line1.append(kCompactHeaderWidth - line1.size(), ' ');
        out += line1 + "\r\n";
        out += h.dataType == ch10::Code(ch10::DataType::TimeF1)
                   ? "ID       Type Length No.  Flag Sum Sum   Offset   RefTime10MHz DeltaTime RecordedIRIGTime     Dithr10MHz Err \r\n"
                   : "ID       Type Length No.  Flag Sum Sum   Offset   RefTime10MHz DeltaTime ComputedIRIGTime     Dithr10MHz Err \r\n";
        out += "-------- ---- ------ ---- ---- --- --- ---------- ------------ --------- -------------------- ---------- --- \r\n";
    }
    const std::string_view time = h.dataType == ch10::Code(ch10::DataType::TimeF1) ? in.timePacketText : in.irigTimeText;
    // A failed checksum shows " X " and a passed one " - ". A missing RTC delta prints as 0, and
    // the relative time is widened to int64 for PRId64.
    platform::AppendFormat(out, "0x%06x 0x%02x 0x%04x 0x%02x 0x%02x %s %s 0x%08" PRIx64 " %12" PRId64 " %9.0f %20s ",
                           h.channelId, h.dataType, h.packetLength, h.sequence, h.flags,
                           in.hdrChecksumFailed ? " X " : " - ", in.dataChecksumFailed ? " X " : " - ",
                           in.packetOffset, static_cast<int64_t>(h.relativeTime), in.rtcDelta.value_or(0.0),
                           Text(time).c_str());
    return out;
}

// Fills the Err column, then either a dash or the packet's error codes, and ends the line.
std::string CompactTail(const PacketListingInput& in, bool findingsFlag, const ErrorAccounting& errors) {
    // Only time packets carry a deviation, truncated to int32 and right-aligned in 10 columns;
    // other data types get a right-aligned dash.
    std::string tail = in.header.dataType == ch10::Code(ch10::DataType::TimeF1)
                           ? platform::Format("%10d ", platform::TruncateToInt32(in.timeDeviation.value_or(0.0)))
                           : std::string("         - ");
    if (!findingsFlag) {
        tail += " - \r\n";
        return tail;
    }
    // Codes are joined with commas, for example 3 and 17 give "3,17". At most kMaxPacketCodes are
    // printed, even when the count is larger. A raised flag with no codes leaves the column empty.
    for (int i = 0; i < errors.packetCodeCount && i < kMaxPacketCodes; ++i) {
        if (i > 0) tail += ',';
        tail += std::to_string(errors.packetCodes[static_cast<std::size_t>(i)]);
    }
    tail += "\r\n";
    return tail;
}

namespace {

// The packet's Verbose block, built on first use only: most packets never
// need it.
class LazyVerboseBlock {
public:
    explicit LazyVerboseBlock(PacketListingInput& in) : in_(in) {}
    // The first call makes the time texts, builds the block and appends the finding text. Later
    // calls return the cached string. The returned reference, and any string_view taken from it,
    // stays valid only while this object lives.
    const std::string& operator()() {
        if (!built_) {
            MakeTimeTexts(in_);
            block_ = VerboseBlock(in_);
            block_ += in_.findingText;
            built_ = true;
        }
        return block_;
    }

private:
    // A non-owning reference, so the object must not outlive the packet input.
    PacketListingInput& in_;
    std::string block_;
    bool built_ = false;
};

// The body checks of the packet's data type, when their gates are open.
// 0, or -1 for a failed write.
int DispatchBodyChecks(const PacketListingInput& in, const ListingOptions& options, RunOutputs& outputs,
                       ErrorAccounting& errors, ListingState& listing, bool& findingsFlag,
                       LazyVerboseBlock& verboseBlock, bool& bodyRan) {
    // With no checks installed or body validation off, nothing runs and bodyRan stays false.
    BodyChecks* checks = listing.bodyChecks;
    if (!checks || !options.validateBodies) return 0;
    const auto s = static_cast<std::size_t>(in.slot);
    // Builds a BodyCheckCall on demand. In Space Delimited the Verbose callback is left empty, so
    // the check gets no block.
    auto call = [&]() {
        std::function<std::string_view()> block;
        // The callback captures verboseBlock by reference, so it may be called only during this
        // dispatch.
        if (!options.spaceDelimited) block = [&verboseBlock] { return std::string_view(verboseBlock()); };
        return BodyCheckCall{in, std::move(block), options.spaceDelimited, findingsFlag, outputs};
    };
    switch (in.header.dataType) {
        case ch10::Code(ch10::DataType::PcmF1): {
            if (!checks->HasPcmChannels()) return 0;
            const PcmChannel* record = checks->PcmRecord(in.header.channelId);
            // Skipped when the channel has no PCM record, when bit 20 of the channel-specific word
            // is set, or when this slot's PCM checks were already switched off.
            if (!record || (in.csdw & (1u << 20)) != 0 || listing.pcmChecksOff[s]) return 0;
            std::string warning;
            // An unusable attribute set switches PCM checks off for the slot until RunReset, so
            // the warning is written only once per slot.
            if (checks->CheckPcmTmatsAttributes(*record, in.header.dataType, in.slot, warning) != 0) {
                listing.pcmChecksOff[s] = true;
                if (!outputs.WriteOutput(warning)) return -1;
                return 0;
            }
            // A snapshot of the slot's time errors, so that the form's invalid-time counter goes
            // up once if the body check added any.
            const int32_t timeBefore = errors.chanTimeErrors[s];
            BodyCheckCall c = call();
            if (checks->ValidatePcmBody(*record, c) < 0) return -1;
            bodyRan = true;
            errors.RefreshPacketDataTotals(in.slot, false);
            if (errors.chanTimeErrors[s] != timeBefore) errors.Bump(FormCounter::invalidTimeErrors);
            return 0;
        }
        case ch10::Code(ch10::DataType::Mil1553F1): {
            const int32_t timeBefore = errors.chanTimeErrors[s];
            BodyCheckCall c = call();
            if (checks->Validate1553Body(c) < 0) return -1;
            bodyRan = true;
            errors.RefreshPacketDataTotals(in.slot, true);
            if (errors.chanTimeErrors[s] != timeBefore) errors.Bump(FormCounter::invalidTimeErrors);
            return 0;
        }
        // The video check takes no time-error snapshot, so it never raises the invalid-time
        // counter.
        case ch10::Code(ch10::DataType::VideoF0): {
            BodyCheckCall c = call();
            if (checks->ValidateVideoBody(c) < 0) return -1;
            bodyRan = true;
            errors.RefreshPacketDataTotals(in.slot, false);
            return 0;
        }
        // Other data types have no body check.
        default:
            return 0;
    }
}

}  // namespace

void MakeTimeTexts(PacketListingInput& in) {
    if (!in.makeTimeTexts) return;
    // Moving the callback out and clearing the member before the call means a second call returns
    // at once. It also keeps a callback that reaches MakeTimeTexts again from running twice.
    const auto make = std::move(in.makeTimeTexts);
    in.makeTimeTexts = nullptr;
    make(in);
}

int ListPacket(PacketListingInput& in, const ListingOptions& options, RunOutputs& outputs,
               ErrorAccounting& errors, ListingState& listing, EngineHost& host) {
    // A slot outside the table lists nothing and counts as success.
    if (in.slot < 0 || in.slot >= kChannelSlots) return 0;

    LazyVerboseBlock verboseBlock(in);

    platform::OutputFile* listingFile = nullptr;
    if (!options.spaceDelimited) {
        // The Verbose block goes out only when listing is on, when every packet is listed or this
        // one has a finding, and when the output file is open.
        if (options.listingOn && (options.listAllPackets || !in.findingText.empty()) && outputs.outputHandle.IsOpen() &&
            !outputs.WriteOutput(verboseBlock()))
            return -1;
    } else if (options.listingOn) {
        // The slot's listing file opens at its first row. When it is null, the row and the tail
        // are skipped, but the body checks still run.
        listingFile = outputs.ListingFile(in.slot, in.header.channelId, host);
        // The time texts must exist before CompactRow reads them.
        MakeTimeTexts(in);
        if (listingFile && !listingFile->WriteAll(CompactRow(in))) return -1;
    }
    // The flag starts from the packet's own findings; a body check may set it through
    // BodyCheckCall.
    bool findingsFlag = !in.findingText.empty();

    bool bodyRan = false;
    if (DispatchBodyChecks(in, options, outputs, errors, listing, findingsFlag, verboseBlock, bodyRan) < 0) return -1;
    // Detail counts raised outside a body check reach the totals now, so the
    // form and the summary agree with the log.
    if (!bodyRan && errors.detailOutsideBody[static_cast<std::size_t>(in.slot)])
        errors.RecomputePacketDataTotals(in.slot, true);

    // The tail is written only where the row was, and it completes that row's line.
    if (listingFile && !listingFile->WriteAll(CompactTail(in, findingsFlag, errors))) return -1;
    return 0;
}

}  // namespace vexa
