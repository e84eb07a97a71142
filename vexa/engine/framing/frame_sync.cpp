// The frame's sync search: from the expected position to the next header
// that passes its checksum with a length the work area can hold, writing the
// findings of everything skipped on the way.
#include <cinttypes>
#include <cstring>

#include "platform/format.h"
#include "engine/findings/raise.h"
#include "engine/framing/frame.h"
#include "engine/framing/header_checksum.h"

namespace vexa {

namespace {
// ChecksumsAhead accepts headers with the same limit, so the reader's walk and this search agree
// on which headers start packets.
constexpr uint32_t kLargestPacket = kReadBufferSize;  // a longer one could never be completed
}

// At least `kPacketHeaderSize` bytes must be readable at `h`. A length equal to the header size is
// refused, and the stored checksum is read at offset 22.
bool Frame::HeaderAccepted(const uint8_t* h) {
    const uint32_t packetLength = ch10::ReadLe32(h + 4);
    return ch10::ReadLe16(h) == ch10::kPacketSync && packetLength > ch10::kPacketHeaderSize &&
           packetLength <= kLargestPacket && ch10::ComputeHeaderChecksum(h) == ch10::ReadLe16(h + 22);
}

// The returned `at` is the accepted header or, failing that, the first position where a whole
// header no longer fits, which is where the caller carries from.
Frame::SyncOutcome Frame::FindSync(uint32_t pos) {
    const int searchSlot = SyncSearchSlot(pos);
    bool continuationOwed = false;
    if (!OpenSyncSearch(pos, searchSlot, continuationOwed)) return {-1};

    SyncOutcome out;
    uint32_t p = pos;
    // The sum is widened to 64 bits so it cannot wrap near the top of the 32-bit range.
    while (static_cast<uint64_t>(p) + ch10::kPacketHeaderSize <= workBytes_) {
        if (ch10::ReadLe16(data_ + p) != ch10::kPacketSync) {
            p = SkipToSyncByte(p);
            continue;
        }
        const Candidate candidate = WeighCandidate(data_ + p, searchSlot);
        if (candidate == Candidate::WriteFailed) return {-1};
        if (candidate == Candidate::Accepted) {
            out.accepted = true;
            break;
        }
        // A refused candidate moves on by one byte, which WeighCandidate already counted in
        // `packetOffset_`.
        ++p;
    }

    // The resynchronisation line is written only when a header was accepted in this call.
    if (out.accepted && continuationOwed && !CloseSyncSearch(searchSlot)) return {-1};
    out.at = p;
    return out;
}

int Frame::SyncSearchSlot(uint32_t pos) {
    // Bytes at `pos + 2` are read as a channel ID even without a sync word there. An ID not in the
    // table keeps the previous packet's slot.
    const int provisional = slotOfChannel_[ch10::ReadLe16(data_ + pos + 2)];
    if (provisional >= 0) channelSlot_ = provisional;
    return channelSlot_;
}

bool Frame::OpenSyncSearch(uint32_t pos, int slot, bool& owed) {
    owed = false;
    std::string text;
    // When the limit drops the finding, no line is written and no resynchronisation line is owed.
    if (ch10::ReadLe16(data_ + pos) == ch10::kPacketSync ||
        !Raise({run_.errors, slot, text}, Finding::SyncNotFound, static_cast<unsigned>(packetOffset_ & 0xFFFFFFFFu)))
        return true;
    if (!run_.WriteLogLine(text)) return false;
    owed = true;
    return true;
}

// Keeps `packetOffset_` in step with the position by adding the bytes passed.
uint32_t Frame::SkipToSyncByte(uint32_t p) {
    const uint32_t end = workBytes_;
    const void* next = std::memchr(data_ + p + 1, 0x25, end - p - 1);
    uint32_t skipTo = next ? static_cast<uint32_t>(static_cast<const uint8_t*>(next) - data_) : end;
    // Clamping to the first position where a header no longer fits ends FindSync's loop.
    if (static_cast<uint64_t>(skipTo) + ch10::kPacketHeaderSize > end) skipTo = end - ch10::kPacketHeaderSize + 1;
    // This guarantees progress of at least one byte.
    if (skipTo <= p) skipTo = p + 1;
    packetOffset_ += skipTo - p;
    return skipTo;
}

Frame::Candidate Frame::WeighCandidate(const uint8_t* h, int slot) {
    const uint32_t packetLength = ch10::ReadLe32(h + 4);
    bool checksumMessage = false;
    bool oversized = false;
    if (packetLength > ch10::kPacketHeaderSize) {
        // A zero result means the checksum matched. Otherwise `checksumText_` holds Error 4's line
        // when it is to be written.
        if (CheckHeaderChecksum(h, checksumText_, slot, packetOffset_, run_.errors) == 0) {
            // A header with a matching checksum but a length beyond the limit is refused and
            // reported as an invalid length.
            if (packetLength <= kLargestPacket) return Candidate::Accepted;
            oversized = true;
        } else {
            checksumMessage = !checksumText_.Empty();
        }
    }
    // The candidate's first byte is passed whether or not it is of interest.
    packetOffset_ += 1;
    // Candidates outside the selected channel are passed without findings.
    if (!OfInterest(ch10::ReadLe16(h + 2), h[15])) return Candidate::Skipped;
    return ReportSkippedCandidate(h, slot, oversized, checksumMessage) ? Candidate::Skipped
                                                                        : Candidate::WriteFailed;
}

bool Frame::ReportSkippedCandidate(const uint8_t* h, int slot, bool oversized, bool checksumMessage) {
    ErrorAccounting& errors = run_.errors;
    const uint16_t id = ch10::ReadLe16(h + 2);
    const uint32_t packetLength = ch10::ReadLe32(h + 4);
    const uint32_t dataLength = ch10::ReadLe32(h + 8);
    // The length check comes before the checksum line. For example, a data length of 100 with a
    // packet length of 120 is reported, since 120 is below 124. The offset minus 1 undoes
    // WeighCandidate's increment, giving the candidate's own offset.
    if (oversized || static_cast<uint64_t>(packetLength) < static_cast<uint64_t>(dataLength) + 24) {
        if (std::string text; Raise({errors, slot, text}, Finding::PacketLengthInvalidSkipped, static_cast<int>(id),
                                    packetOffset_ - 1, static_cast<int>(packetLength))) {
            if (!run_.WriteLogLine(text)) return false;
        }
    } else if (checksumMessage) {
        if (!run_.WriteLogLine(checksumText_.Str())) return false;
        // Error 4 was numbered when the checksum was compared, for every
        // candidate; the form counts only a written one of interest.
        errors.TallyFinding(slot, NumberOf(Finding::HeaderChecksumInvalid));
    }
    return true;
}

bool Frame::CloseSyncSearch(int slot) {
    // The resynchronisation line that ends an Error 39 counts on the form as
    // a header checksum error, without a number of its own.
    run_.errors.TallyFinding(slot, NumberOf(Finding::HeaderChecksumInvalid));
    // An offset such as 0x1006 gets the boundary note, because it is not a multiple of 4.
    std::string text = platform::Format("found next sync pattern at offset 0x%x%s",
                                        static_cast<unsigned>(packetOffset_ & 0xFFFFFFFFu),
                                        packetOffset_ % 4 != 0 ? ", not a 4 byte boundary!\r\n" : "\r\n");
    return run_.WriteLogLine(text);
}

}  // namespace vexa
