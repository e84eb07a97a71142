/*
 * Keeps one record per record family for each channel slot, and for each channel group the last
 * time packet with its two time words. Store overwrites exactly the record that Select later
 * returns for the same slot, group and data type.
 */
#include "engine/word/previous_packets.h"

#include "ch10/data_type.h"

namespace vexa {

namespace {
constexpr uint8_t kTimePacketType = ch10::Code(ch10::DataType::TimeF1);
}  // namespace

const PreviousRecord& PreviousPacketStore::Select(int slot, int group, uint8_t dataType) const {
    if (dataType == kTimePacketType) return timeRecords[Index(group)].packet;
    static constexpr PreviousRecord kNone{};
    const auto& slotRecords = records[Index(slot)];
    // A slot that never stored a packet yields a static all-zero record instead of allocating its
    // array.
    return slotRecords ? (*slotRecords)[static_cast<std::size_t>(RecordFamilyOf(dataType))] : kNone;
}

void PreviousPacketStore::Store(int slot, int group, const ch10::PacketHeader& header, uint32_t csdw, uint32_t word0,
                                uint32_t word1) {
    if (header.dataType == kTimePacketType) {
        timeRecords[Index(group)] = TimeRecord{PreviousRecord{header, csdw}, word0, word1};
        return;
    }
    const int family = RecordFamilyOf(header.dataType);
    auto& slotRecords = records[Index(slot)];
    if (!slotRecords) slotRecords = std::make_unique<SlotRecords>();
    (*slotRecords)[static_cast<std::size_t>(family)] = PreviousRecord{header, family == kOtherRecord ? 0u : csdw};
}

void PreviousPacketStore::Reset() {
    for (auto& slot : records)
        if (slot) slot->fill(PreviousRecord{});
    timeRecords.fill(TimeRecord{});
}

}  // namespace vexa
