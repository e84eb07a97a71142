/*
 * Keeps the per-channel error counts of the checks and decides which finding texts may be written.
 * Finding numbers are looked up in the error table: CountError counts each number per slot and in
 * the current packet's code list, and TallyFinding routes a counted finding into one category,
 * detail or 1553 bus count. Packet data totals are sums of the detail counts, cached per slot in
 * totalsMode and recomputed after any change. A reset is requested through an atomic flag and
 * carried out by whoever later calls HonourResetRequest.
 */
#include "engine/findings/error_accounting.h"

namespace vexa {
namespace {

using SlotArray = PerSlot<int32_t> ErrorAccounting::*;

// Chan(Category) indexes this table by the enum's value, so the entries must follow Category's
// order.
constexpr std::array<SlotArray, kCategories> kCategoryArrays = {
    &ErrorAccounting::chanHdrChecksumErrors, &ErrorAccounting::chanRtcErrors,
    &ErrorAccounting::chanOverflowErrors,    &ErrorAccounting::chanPacketDataErrors,
    &ErrorAccounting::chanDataLenErrors,     &ErrorAccounting::chanPacketLenErrors,
    &ErrorAccounting::chanSimDataErrors,     &ErrorAccounting::chanSequenceErrors,
    &ErrorAccounting::chanSyncErrors,        &ErrorAccounting::chanTimeErrors,
    &ErrorAccounting::chanDataChecksumErrors, &ErrorAccounting::chanConsistencyErrors,
};

// Indexed by Detail's value in the same way. These counts are also the terms of the packet data
// total.
constexpr std::array<SlotArray, kDetails> kDetailArrays = {
    &ErrorAccounting::chanPcmSyncErrors,   &ErrorAccounting::chanPcmMinorSyncBitErrors,
    &ErrorAccounting::chanPcmMajorSyncBitErrors, &ErrorAccounting::chanMajorLockErrors,
    &ErrorAccounting::chanMinorLockErrors, &ErrorAccounting::chanFrameIdErrors,
    &ErrorAccounting::chanTimeStampErrors, &ErrorAccounting::chanGapTimeErrors,
    &ErrorAccounting::chanByteCountErrors, &ErrorAccounting::chanBlockStatusErrors,
    &ErrorAccounting::chanMsgCountErrors,
};

// Out-of-range slots skip every per-slot count; CountError still records their codes for the
// packet.
bool ValidSlot(int slot) { return slot >= 0 && slot < kChannelSlots; }

// A count raised `n` times, wrapping as the counters' own increments do.
void AddWrapping(int32_t& count, uint32_t n) { count = static_cast<int32_t>(static_cast<uint32_t>(count) + n); }

}  // namespace

// Starts from the test limits and zeroed counts.
ErrorAccounting::ErrorAccounting() { ResetForTests(); }

PerSlot<int32_t>& ErrorAccounting::Chan(Category c) { return this->*kCategoryArrays[static_cast<std::size_t>(c)]; }
const PerSlot<int32_t>& ErrorAccounting::Chan(Category c) const {
    return this->*kCategoryArrays[static_cast<std::size_t>(c)];
}
PerSlot<int32_t>& ErrorAccounting::Chan(Detail d) { return this->*kDetailArrays[static_cast<std::size_t>(d)]; }
const PerSlot<int32_t>& ErrorAccounting::Chan(Detail d) const {
    return this->*kDetailArrays[static_cast<std::size_t>(d)];
}

// Only the low 16 bits index the table. With a limit of 3, the 4th count of one number on one slot
// returns 0; a limit of 0 always returns 1. Invalid slots and numbers beyond the table count as
// the first occurrence.
int ErrorAccounting::CountError(int slot, uint32_t code) {
    const uint32_t number = code & 0xFFFF;
    uint32_t n = 1;
    if (ValidSlot(slot) && number < errorTable[0].size()) n = ++errorTable[static_cast<std::size_t>(slot)][number];
    if (packetCodeCount < kMaxPacketCodes) packetCodes[static_cast<std::size_t>(packetCodeCount++)] = number;
    const auto limit = static_cast<uint32_t>(maxSameErrorPerChannel.load(std::memory_order_relaxed));
    if (limit == 0) return 1;
    return n <= limit ? 1 : 0;
}

int ErrorAccounting::RaiseFinding(int slot, uint32_t number) {
    const ErrorInfo* info = FindError(number);
    // Texts of uncounted numbers are always written and leave no count.
    if (info && info->status != ErrorStatus::Counted) return 1;
    TallyFinding(slot, number);
    return CountError(slot, number);
}

void ErrorAccounting::TallyFinding(int slot, uint32_t number) {
    const ErrorInfo* info = FindError(number);
    if (info && info->status == ErrorStatus::Counted && ValidSlot(slot)) {
        const auto s = static_cast<std::size_t>(slot);
        // Marks the slot's totals stale so RefreshPacketDataTotals recomputes them.
        totalsMode[s] = 0;
        if (info->feed == CounterFeed::Direct) Bump(info->counter);
        if (info->detail != Detail::None) {
            ++Chan(info->detail)[s];
            detailOutsideBody[s] = true;
        } else if (info->busIndex >= 0) {
            ++bus1553ErrorCounts[s][static_cast<std::size_t>(info->busIndex)];
        } else if (info->category != Category::None && info->category != Category::chanPacketDataErrors) {
            ++Chan(info->category)[s];
        }
    }
}

void ErrorAccounting::NoteErrorLimit(int32_t& packetCount, int32_t& channelCount, std::string& text) const {
    // Checked before the increment, so the notice follows the text written while the count equals
    // the limit.
    if (packetCount == maxErrorsPerPacket.load(std::memory_order_relaxed)) {
        ++channelCount;
        text += "   *** The occurrence of this error type met the limit in this packet, message output is "
                "suppressed for remaining of packet data...\r\n";
    }
    ++packetCount;
    if (channelCount == maxErrorsPerChannel.load(std::memory_order_relaxed)) {
        ++channelCount;
        text += "****** The occurrence of this error type met the limit on this channel, message output is "
                "suppressed for remaining of channel data ...\r\n";
    }
}

void ErrorAccounting::RecomputePacketDataTotals(int slot, bool with1553) {
    if (ValidSlot(slot)) {
        const auto s = static_cast<std::size_t>(slot);
        // Summed unsigned: a wrap is defined, as the counters' own.
        uint32_t sum = 0;
        for (SlotArray a : kDetailArrays) sum += static_cast<uint32_t>((this->*a)[s]);
        if (with1553)
            for (uint32_t c : bus1553ErrorCounts[s]) sum += c;
        chanPacketDataErrors[s] = static_cast<int32_t>(sum);
        detailOutsideBody[s] = false;
        totalsMode[s] = with1553 ? 2 : 1;
    }
    uint32_t data = 0, sim = 0;
    for (std::size_t i = 0; i < kChannelSlots; ++i) {
        data += static_cast<uint32_t>(chanPacketDataErrors[i]);
        sim += static_cast<uint32_t>(chanSimDataErrors[i]);
    }
    Counter(FormCounter::dataErrors).store(data, std::memory_order_relaxed);
    Counter(FormCounter::simDataErrors).store(sim, std::memory_order_relaxed);
}

void ErrorAccounting::RefreshPacketDataTotals(int slot, bool with1553) {
    // Skipped only when the slot's totals were last computed the same way and nothing has counted
    // since.
    if (ValidSlot(slot) && totalsMode[static_cast<std::size_t>(slot)] == (with1553 ? 2 : 1)) return;
    RecomputePacketDataTotals(slot, with1553);
}

// Unlike TallyFinding, this does not set detailOutsideBody.
void ErrorAccounting::CountDetail(int slot, Detail d, uint32_t n) {
    if (!ValidSlot(slot)) return;
    AddWrapping(Chan(d)[static_cast<std::size_t>(slot)], n);
    totalsMode[static_cast<std::size_t>(slot)] = 0;
}

// The same counts as n calls of RaiseFinding, without a limit result; codes are recorded only
// while the packet list has room.
void ErrorAccounting::RaiseRepeated(int slot, uint32_t number, uint32_t n) {
    const ErrorInfo* info = FindError(number);
    if (info && info->status != ErrorStatus::Counted) return;
    TallyRepeated(slot, number, n);
    const uint32_t code = number & 0xFFFF;
    if (ValidSlot(slot) && code < errorTable[0].size()) errorTable[static_cast<std::size_t>(slot)][code] += n;
    for (uint32_t k = 0; k < n && packetCodeCount < kMaxPacketCodes; ++k)
        packetCodes[static_cast<std::size_t>(packetCodeCount++)] = code;
}

void ErrorAccounting::TallyRepeated(int slot, uint32_t number, uint32_t n) {
    const ErrorInfo* info = FindError(number);
    if (!info || info->status != ErrorStatus::Counted || !ValidSlot(slot)) return;
    const auto s = static_cast<std::size_t>(slot);
    totalsMode[s] = 0;
    if (info->feed == CounterFeed::Direct) Bump(info->counter, n);
    if (info->detail != Detail::None) {
        AddWrapping(Chan(info->detail)[s], n);
        detailOutsideBody[s] = true;
    } else if (info->busIndex >= 0) {
        bus1553ErrorCounts[s][static_cast<std::size_t>(info->busIndex)] += n;
    } else if (info->category != Category::None && info->category != Category::chanPacketDataErrors) {
        AddWrapping(Chan(info->category)[s], n);
    }
}

void ErrorAccounting::BeginPacket() {
    packetCodes.fill(0);
    packetCodeCount = 0;
}

// The error table and bus counts survive this; RunReset clears them too.
void ErrorAccounting::ClearStatistics() {
    for (SlotArray a : kCategoryArrays) (this->*a).fill(0);
    for (SlotArray a : kDetailArrays) (this->*a).fill(0);
    detailOutsideBody.fill(false);
    totalsMode.fill(0);
    resetRequest.store(false, std::memory_order_release);
}

void ErrorAccounting::RunReset() {
    for (auto& row : errorTable) row.fill(0);
    for (auto& counts : bus1553ErrorCounts) counts.fill(0);
    ClearStatistics();
    BeginPacket();
}

void ErrorAccounting::ZeroFormCounters() {
    for (auto& c : formCounters) c.store(0, std::memory_order_relaxed);
}

// The shown counters are zeroed at once. The statistics are cleared only when HonourResetRequest
// runs.
void ErrorAccounting::RequestReset() {
    ZeroFormCounters();
    resetRequest.store(true, std::memory_order_release);
}

bool ErrorAccounting::HonourResetRequest() {
    // The exchange ensures only one caller honours each request.
    if (!resetRequest.exchange(false, std::memory_order_acq_rel)) return false;
    ZeroFormCounters();
    ClearStatistics();
    return true;
}

void ErrorAccounting::DiscardResetRequest() { resetRequest.store(false, std::memory_order_release); }

void ErrorAccounting::ResetForTests() {
    maxSameErrorPerChannel.store(0);
    maxErrorsPerPacket.store(5);
    maxErrorsPerChannel.store(5);
    ZeroFormCounters();
    RunReset();
}

}  // namespace vexa
