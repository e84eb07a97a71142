/*
 * Runs the header checks of one packet of interest, appending each finding to the caller's text
 * through Raise, counted under the packet's slot. RunHeaderChecks works through sequence, lengths,
 * versions and flag bits in that order, then calls the two checksum helpers, which callers may
 * also use on their own. It returns marks for the listing. HeaderSectionState holds the stored
 * sequence numbers that the caller reads through SequenceRecord before the checks and overwrites
 * once the packet ends.
 */
#include "engine/header/header_checks.h"

#include "ch10/data_type.h"
#include "engine/stream/data_type_table.h"
#include "engine/findings/raise.h"

namespace vexa {

namespace {


// The header's two checksum-type bits index the checksum's size in bytes: type 0 adds none, type 3
// adds 4.
std::size_t ChecksumBytes(uint8_t type) {
    static constexpr std::size_t kBytes[] = {0, 1, 2, 4};
    return kBytes[type & 3];
}

}  // namespace

ch10::ChecksumOutcome CheckSecondaryHeaderChecksum(ErrorAccounting& errors, const ch10::PacketView& view, std::string& text,
                                             int slot) {
    const ch10::ChecksumValues v = ch10::ComputeSecondaryHeaderChecksum(view);
    if (v.outcome == ch10::ChecksumOutcome::Failed)
        Raise({errors, slot, text}, Finding::SecondaryChecksumInvalid, v.recorded, v.computed);
    return v.outcome;
}

ch10::ChecksumOutcome CheckDataChecksum(ErrorAccounting& errors, const ch10::PacketView& view, const ch10::PacketHeader& header,
                                  std::string& text, int slot, uint32_t& recorded, const ch10::ChecksumValues* ahead) {
    // Given `ahead` values are used as they are, so the sum is not computed a second time.
    // `recorded` is set before the outcome test, so it holds on Passed too.
    const ch10::ChecksumValues v = ahead ? *ahead : ch10::ComputeDataChecksum(view, header);
    recorded = v.recorded;
    if (v.outcome != ch10::ChecksumOutcome::Failed) return v.outcome;
    const FindingSink to{errors, slot, text};
    // Each width masks both values to its size, so type 1 reports a recorded 0x1234 as 0x34. Any
    // type other than 1 or 2 reports the full 32-bit values.
    switch (header.DataChecksumType()) {
        case 1: Raise(to, Finding::DataChecksum8Invalid, v.recorded & 0xFF, v.computed & 0xFF); break;
        case 2: Raise(to, Finding::DataChecksum16Invalid, v.recorded & 0xFFFF, v.computed & 0xFFFF); break;
        default: Raise(to, Finding::DataChecksum32Invalid, v.recorded, v.computed); break;
    }
    return v.outcome;
}

HeaderCheckMarks RunHeaderChecks(ErrorAccounting& errors, const HeaderCheckInput& in, std::string& out) {
    const ch10::PacketHeader& h = in.header;
    const int slot = in.slot;
    HeaderCheckMarks marks;
    const FindingSink to{errors, slot, out};

    if (in.previousSequence) {
        const uint8_t prev = *in.previousSequence;
        // Sequence 0 is in order only after 255, where the 8-bit count wraps. Otherwise the
        // expected number is prev + 1, so prev 7 expects 8.
        if (h.sequence == 0) {
            if (prev != 255) Raise(to, Finding::SequenceNoLoopBack);
        } else if (h.sequence != prev + 1) {
            Raise(to, Finding::SequenceJumped, prev);
        }
    }

    // Summed in 64 bits: a data length near 2^32 must not wrap past the check.
    const uint64_t overhead = ChecksumBytes(h.DataChecksumType()) + h.SecondaryHeaderLength() + ch10::kPacketHeaderSize;
    // Only the first length finding that applies is raised. With a data length of 100 and an
    // overhead of 28, a packet length of 124 raises only PacketLengthBelowParts and skips the
    // maximum and multiple-of-4 tests.
    if (h.packetLength < uint64_t{h.dataLength} + overhead)
        Raise(to, Finding::PacketLengthBelowParts);
    else if (h.packetLength > kMaxPacketLength)
        Raise(to, Finding::PacketLengthExceeded);
    else if (h.packetLength % 4 != 0)
        Raise(to, Finding::PacketLengthNotMultipleOf4);

    if (h.dataLength == 0)
        Raise(to, Finding::DataLengthInvalid);
    else if (h.packetLength >= overhead && h.dataLength > h.packetLength - overhead)
        Raise(to, Finding::DataLengthExceedsPacket);

    if (h.dataTypeVersion < 1 || h.dataTypeVersion > 7)
        Raise(to, Finding::HeaderVersionReserved);

    const DataTypeRow& row = DataTypeRowOrUndefined(h.dataType);
    // The allowed versions come from the data type's table row, taken at the column of the file's
    // data version.
    const uint16_t cell = row.versions[static_cast<std::size_t>(DataFileVersionToColumn(in.fileDataVersion))];
    if (!DataTypeVersionAllowed(cell, h.dataTypeVersion))
        Raise(to, Finding::DataTypeVersionInvalid, h.dataTypeVersion, in.fileDataVersion);

    if (h.flags & 0x10) Raise(to, Finding::DataOverflowFlag);
    // Bit 6 set with bit 7 clear raises this finding. Both bits set instead leads to the secondary
    // checksum test below.
    if ((h.flags & 0xC0) == 0x40)
        Raise(to, Finding::IntraStampWithoutSecondary);
    if (h.flags & 0x20) Raise(to, Finding::RtcSyncErrorFlag);

    // NotChecked sets the mark as well as Failed, because any outcome other than Passed counts.
    if ((h.flags & 0xC0) == 0xC0 && CheckSecondaryHeaderChecksum(errors, in.view, out, slot) != ch10::ChecksumOutcome::Passed)
        marks.headerChecksumFailed = true;

    if (h.DataChecksumType() != 0 &&
        CheckDataChecksum(errors, in.view, h, out, slot, marks.recordedChecksum, in.dataChecksum) !=
            ch10::ChecksumOutcome::Passed)
        marks.dataChecksumFailed = true;
    return marks;
}

uint8_t& HeaderSectionState::SequenceRecord(int slot, int group, uint8_t dataType) {
    // Time F1 packets share one record per channel group, masked to 0-255. Every other type keeps
    // one record per slot and record family.
    if (dataType == ch10::Code(ch10::DataType::TimeF1)) return timeGroupSequence[static_cast<std::size_t>(group) & 0xFF];
    return previousSequence[static_cast<std::size_t>(slot) & 0xFF][static_cast<std::size_t>(RecordFamilyOf(dataType))];
}

// Zeroed records are never compared for a slot that has not completed a packet, because the caller
// then passes no previous sequence.
void HeaderSectionState::Reset() {
    for (auto& slot : previousSequence) slot.fill(0);
    timeGroupSequence.fill(0);
    recordedDataChecksum.fill(0);
}

}  // namespace vexa
