/*
 * Walks each freshly read buffer from one accepted header to the next and stores the data checksum
 * of every whole packet whose header asks for one. Compute fills the entry list of buffer `index &
 * 1` and leaves `nextAt_` at the offset where a packet that runs past the buffer ends in the next
 * one. Hold points the processor's cursor at that list. Find only moves the cursor forward, so
 * between one Hold and the next, packets must be asked for in rising offset order.
 */
#include "engine/framing/checksums_ahead.h"

#include <cstring>
#include <new>

#include "ch10/little_endian.h"
#include "ch10/packet_header.h"
#include "ch10/packet_view.h"
#include "engine/framing/buffer_sizes.h"

namespace vexa {

namespace {

// The sync search's acceptance of a header, without its findings.
bool Accepted(const uint8_t* h) {
    const uint32_t packetLength = ch10::ReadLe32(h + 4);
    return ch10::ReadLe16(h) == ch10::kPacketSync && packetLength > ch10::kPacketHeaderSize &&
           packetLength <= kReadBufferSize && ch10::ComputeHeaderChecksum(h) == ch10::ReadLe16(h + 22);
}

// The first accepted header at or after `p`; `count` when there is none.
uint32_t NextAccepted(const uint8_t* buffer, uint32_t p, uint32_t count) {
    while (static_cast<uint64_t>(p) + ch10::kPacketHeaderSize <= count) {
        // The byte test is a cheap first check of the byte the memchr below looks for, made before
        // the full acceptance with its checksum.
        if (buffer[p] == 0x25 && Accepted(buffer + p)) return p;
        const void* next = std::memchr(buffer + p + 1, 0x25, count - p - 1);
        if (!next) break;
        p = static_cast<uint32_t>(static_cast<const uint8_t*>(next) - buffer);
    }
    // Returning `count` ends Compute's walk, because no header fits at that position.
    return count;
}

}  // namespace

void ChecksumsAhead::Compute(int index, const uint8_t* buffer, uint32_t count) {
    std::vector<Entry>& entries = entries_[static_cast<std::size_t>(index) & 1];
    entries.clear();
    uint32_t p = nextAt_;
    nextAt_ = 0;
    try {
        while (static_cast<uint64_t>(p) + ch10::kPacketHeaderSize <= count) {
            if (!Accepted(buffer + p)) {
                p = NextAccepted(buffer, p + 1, count);
                continue;
            }
            const ch10::PacketHeader header = ch10::PacketHeader::DecodeUnchecked(buffer + p);
            const uint64_t end = static_cast<uint64_t>(p) + header.packetLength;
            if (end > count) {
                // For example, a packet of 0x2000 bytes at 0xFB000 in a buffer of 0xFC000 bytes
                // ends at 0xFD000, so the next buffer's walk starts at 0x1000.
                nextAt_ = static_cast<uint32_t>(end - count);  // it runs on into the next buffer
                return;
            }
            // Packets without a data checksum get no entry, so Find returns null for them.
            if (header.DataChecksumType() != 0) {
                const ch10::PacketView view = ch10::PacketView::Of(buffer + p, count - p, header.packetLength);
                entries.push_back({p, header.packetLength, ch10::ComputeDataChecksum(view, header)});
            }
            p = static_cast<uint32_t>(end);
        }
    } catch (const std::bad_alloc&) {
        // The sums kept so far stand; the processor computes the rest.
    }
}

void ChecksumsAhead::Hold(int index, const uint8_t* buffer, uint32_t count) {
    const std::vector<Entry>& entries = entries_[static_cast<std::size_t>(index) & 1];
    held_ = buffer;
    heldBytes_ = count;
    // Each Hold restarts the cursor at the first entry of that buffer's list.
    cursor_ = entries.data();
    end_ = entries.data() + entries.size();
}

const ch10::ChecksumValues* ChecksumsAhead::Find(const uint8_t* start, uint32_t packetLength) {
    // A start outside the held buffer, such as a packet in the joined work area, has no
    // precomputed sum.
    if (!held_ || start < held_ || start >= held_ + heldBytes_) return nullptr;
    const auto offset = static_cast<uint32_t>(start - held_);
    while (cursor_ != end_ && cursor_->offset < offset) ++cursor_;
    // A mismatch does not move the cursor past the entry, so a later packet at that entry's offset
    // can still match it.
    if (cursor_ == end_ || cursor_->offset != offset || cursor_->packetLength != packetLength) return nullptr;
    return &cursor_->values;
}

}  // namespace vexa
