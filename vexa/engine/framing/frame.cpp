/*
 * Moves packets through the read buffers and the work area. Load either validates a buffer where
 * it lies or, when a tail was carried over, leaves the buffer's bytes to be joined behind that
 * tail only as far as the next packet needs. ValidateNextPacket switches from the joined area to
 * the held buffer once the straddling packet is behind, runs the sync search, takes a channel slot
 * and hands the packet to the section walk. CarryFrom and ConsumeAndReturn end a buffer's turn,
 * either by copying the unfinished tail to the work area's start or by letting the buffer go.
 * `slotOfChannel_` mirrors `channelTable_`, so clearing walks only the IDs the table names.
 */
#include "engine/framing/frame.h"

#include <algorithm>
#include <cstring>

#include "ch10/data_type.h"

namespace vexa {

// With 65536 entries, every 16-bit channel ID indexes `slotOfChannel_` directly.
Frame::Frame(RunContext& run) : run_(run), slotOfChannel_(65536, -1) {
    data_ = WorkArea();
    groupOfSlot_.fill(-1);
}

bool Frame::OfInterest(uint16_t channelId, uint8_t dataType) const {
    const int selected = run_.runConfig.selectedChannel;
    // Time packets of that type are always of interest, and a selected channel of 0 means every
    // channel.
    return dataType == ch10::Code(ch10::DataType::TimeF1) || selected == 0 || selected == channelId;
}

void Frame::ClearChannelTable() {
    // Only the IDs the table holds are reset, instead of all 65536 entries.
    for (int s = 0; s < channelTableCount_; ++s) slotOfChannel_[channelTable_[static_cast<std::size_t>(s)]] = -1;
    channelTable_.fill(0);
    channelTableCount_ = 0;
    groupOfSlot_.fill(-1);
    groupCount_ = 0;
}

void Frame::PrefillChannelTable(const CHAN_INFO* info) {
    ClearChannelTable();
    channelTable_[0] = 0;
    slotOfChannel_[0] = 0;
    int count = 1;
    if (info && info->Channels) {
        // A negative count is taken as zero, and the loop stops at 256 rows, so at most 255 TMATS
        // channels follow channel 0.
        const int declared = info->ChannelCount < 0 ? 0 : info->ChannelCount;
        for (int i = 0; i < declared && count < kChannelTableSize; ++i, ++count) {
            const uint16_t id = info->Channels[i].ChannelID;
            channelTable_[static_cast<std::size_t>(count)] = id;
            // A duplicate ID keeps its first slot, although both rows stay in `channelTable_`.
            if (slotOfChannel_[id] < 0) slotOfChannel_[id] = static_cast<int16_t>(count);
        }
    }
    channelTableCount_ = count;
    run_.SetTmatsChannels(info);
}

void Frame::Reset() {
    packetOffset_ = 0;
    workBytes_ = workPos_ = carryOver_ = 0;
    workPending_ = false;
    LetGoOfBuffer();
    ClearChannelTable();
    channelSlot_ = 0;
    channelGroup_ = 0;
    channelSeen_.fill(false);
    run_.runPacketCount = 0;
    run_.lastPacketSlot = 0;
    run_.errors.RunReset();  // the error table, statistics, packet codes and the reset request
    run_.listing.RunReset();
    for (const SectionRow& row : SectionRows())
        if (row.reset) row.reset(run_, states_);
}

void Frame::EmptyWorkArea() {
    workBytes_ = workPos_ = carryOver_ = 0;
    workPending_ = false;
    LetGoOfBuffer();
}

bool Frame::Load(const uint8_t* buffer, uint32_t count) {
    // The join must fit: a tail of 0x100000 bytes plus 0xFC000 new bytes is 0x1FC000, which is
    // over 0x1F8000 and is refused.
    if (count > kReadBufferSize || carryOver_ + count > kWorkAreaSize) return false;
    workPending_ = true;
    held_ = buffer;
    heldBytes_ = count;
    endBytes_ = carryOver_ + count;
    // With no tail, packets are validated straight in the read buffer.
    if (carryOver_ == 0) {
        data_ = buffer;
        joinedTail_ = 0;
        workBytes_ = count;
    } else {
        data_ = WorkArea();
        joinedTail_ = carryOver_;
        workBytes_ = carryOver_;  // the buffer's bytes are joined as the frame needs them
    }
    carryOver_ = 0;
    workPos_ = 0;
    return true;
}

void Frame::LetGoOfBuffer() {
    // When nothing is held and `data_` is set, the buffer was already let go, and the counters are
    // left as they are.
    if (!held_ && data_) return;
    held_ = nullptr;
    heldBytes_ = joinedTail_ = 0;
    data_ = WorkArea();
    workBytes_ = endBytes_ = workPos_ = 0;
}

void Frame::DropCarryOver() {
    carryOver_ = 0;
    workPending_ = false;
    LetGoOfBuffer();
}

void Frame::JoinUpTo(uint32_t bytes) {
    // The work area holds `joinedTail_` tail bytes followed by the buffer's first bytes. With a
    // tail of 100 and `workBytes_` of 300, copying resumes at buffer offset 200.
    const uint32_t from = workBytes_ - joinedTail_;
    std::memcpy(WorkArea() + workBytes_, held_ + from, bytes - workBytes_);
    workBytes_ = bytes;
}

void Frame::JoinEnough() {
    const uint8_t* area = WorkArea();
    uint32_t from = workPos_;
    while (workBytes_ < endBytes_) {
        // The first header the sync search would accept, from where the
        // last look ended.
        uint32_t p = from;
        while (static_cast<uint64_t>(p) + ch10::kPacketHeaderSize <= workBytes_ && !HeaderAccepted(area + p)) ++p;
        uint64_t want;
        // An accepted header was found: join up to its packet's end, and stop once that end is
        // already present.
        if (static_cast<uint64_t>(p) + ch10::kPacketHeaderSize <= workBytes_) {
            want = static_cast<uint64_t>(p) + ch10::ReadLe32(area + p + 4);
            if (want <= workBytes_) return;
        } else {
            // Nothing acceptable yet: join more, growing the step.
            want = static_cast<uint64_t>(workBytes_) + std::max<uint32_t>(workBytes_ - joinedTail_, 0x10000);
        }
        // The next scan resumes at the candidate, or where this scan stopped, rather than
        // rescanning from `workPos_`.
        from = p;
        // Capping at `endBytes_` keeps the copy inside the held buffer.
        JoinUpTo(static_cast<uint32_t>(std::min<uint64_t>(want, endBytes_)));
    }
}

int Frame::CarryFrom(uint32_t pos) {
    uint8_t* area = WorkArea();
    const uint32_t tail = workBytes_ - pos;
    if (data_ == area) {
        // The tail may overlap its destination in the work area, hence memmove.
        if (tail && pos) std::memmove(area, area + pos, tail);
    } else if (tail) {
        std::memcpy(area, data_ + pos, tail);
    }
    // LetGoOfBuffer clears the counters, so the tail's length is set after it.
    LetGoOfBuffer();
    // The return value of 1 tells the caller more data is needed, and the tail becomes the next
    // Load's carry-over.
    carryOver_ = workBytes_ = endBytes_ = tail;
    return 1;
}

// The packet [pos, pos + length) is consumed: 1 when it ends the data, else 0.
int Frame::ConsumeAndReturn(uint32_t pos, uint32_t packetLength) {
    packetOffset_ += packetLength;
    const uint64_t packetEnd = static_cast<uint64_t>(pos) + packetLength;
    // A packet ending exactly at `endBytes_` uses up the data, leaving nothing to carry.
    if (packetEnd >= endBytes_) {
        carryOver_ = 0;
        LetGoOfBuffer();
        return 1;
    }
    workPos_ = static_cast<uint32_t>(packetEnd);
    return 0;
}

int Frame::ValidateNextPacket() {
    if (held_ && data_ != held_) {
        // With a tail of 100 bytes and a straddling packet of 4000 bytes at 0, `workPos_` is 4000,
        // which is offset 3900 in the held buffer itself.
        if (workPos_ >= joinedTail_) {
            // The straddling packet is behind: on in the buffer itself.
            data_ = held_;
            workPos_ -= joinedTail_;
            workBytes_ = endBytes_ = heldBytes_;
            joinedTail_ = 0;
        } else {
            JoinEnough();
        }
    }
    const uint32_t pos = workPos_;
    // Too few bytes remain for a header, so they wait for the next buffer.
    if (workBytes_ - pos < ch10::kPacketHeaderSize) return CarryFrom(pos);

    const SyncOutcome sync = FindSync(pos);
    if (sync.status < 0) return -1;
    const uint32_t p = sync.at;
    workPos_ = p;
    // No acceptable header was found in the loaded bytes, so the search resumes from `p` once more
    // data is joined.
    if (!sync.accepted) return CarryFrom(p);
    const uint8_t* area = data_;
    const ch10::PacketHeader header = ch10::PacketHeader::DecodeUnchecked(area + p);
    // The header is accepted but its packet runs past the loaded bytes, so it is carried over
    // whole.
    if (static_cast<uint64_t>(p) + header.packetLength > workBytes_) return CarryFrom(p);

    packetFindings_.clear();
    // The table is full, so the packet is passed over with no checks.
    if (!TakeSlot(header)) return ConsumeAndReturn(p, header.packetLength);
    // The packet's own error numbers start after its channel slot is taken:
    // an undeclared channel (174) is counted but not among them.
    run_.errors.BeginPacket();
    return WalkSections(p, header);
}

}  // namespace vexa
