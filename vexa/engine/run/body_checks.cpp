/*
 * Implements the body checks that the listing's dispatch calls. PCM and 1553 packets are matched
 * to channel records fetched through the TMATS callback on each call, walked against per-slot
 * state, and their findings raised and then written by WriteBodyText. The PCM table's prevSimValue
 * is also read and advanced by the 1553 walk, so both checks on a slot share it. A 1553 packet may
 * carry a pass made earlier by Open1553Pass, which Validate1553Body applies in place of a second
 * walk.
 */
#include "engine/run/body_checks.h"

namespace vexa {

EngineBodyChecks::EngineBodyChecks(std::function<const CHAN_INFO*()> tmatsInfo, const CRunConfig& runConfig,
                                   const std::atomic<int>& intraPacketTolerance, ErrorAccounting& errors)
    : tmatsInfo_(std::move(tmatsInfo)), runConfig_(runConfig), intraPacketTolerance_(intraPacketTolerance),
      errors_(errors) {
    // No run reset comes before the first run.
    RunReset();
}

bool EngineBodyChecks::HasPcmChannels() const {
    // The TMATS info can be absent, so it is fetched on every call and checked before use.
    const CHAN_INFO* info = tmatsInfo_();
    // True only with TMATS info, at least one PCM channel counted and the channel array set.
    return info && info->PcmCount > 0 && info->PcmChannels;
}

// Linear search by channel ID. A match is assigned into record_, and record_'s address is
// returned. A later match overwrites what an earlier pointer shows; a miss returns null and leaves
// record_ as it was.
const PcmChannel* EngineBodyChecks::PcmRecord(uint32_t channelId) const {
    const CHAN_INFO* info = tmatsInfo_();
    if (!info || !info->PcmChannels) return nullptr;
    for (int i = 0; i < info->PcmCount; ++i)
        if (info->PcmChannels[i].ChannelID == channelId) {
            record_.info = info->PcmChannels[i];
            return &record_;
        }
    return nullptr;
}

// The slot argument is ignored: the result depends on the record and the data type only.
int EngineBodyChecks::CheckPcmTmatsAttributes(const PcmChannel& record, uint8_t dataType, int, std::string& text) {
    return vexa::CheckPcmTmatsAttributes(record.info, dataType, text);
}

int EngineBodyChecks::ValidatePcmBody(const PcmChannel& record, BodyCheckCall& call) {
    const PacketListingInput& p = call.packet;
    // A slot outside the table is treated as a packet with no findings: 0.
    if (p.slot < 0 || p.slot >= kChannelSlots) return 0;
    PcmSlotState& state = pcm_[static_cast<std::size_t>(p.slot)];
    // Simulated data is checked only when the run enables it for PCM and the packet is on the
    // selected channel.
    const bool simulated = runConfig_.validateSimPcm != 0 && p.header.channelId == runConfig_.selectedChannel;
    // The tolerance and the per-packet limit are read again for each packet.
    const auto findings = WalkPcmFrames({.record = record.info, .header = p.header, .view = p.view, .csdw = p.csdw,
                                         .checkSimulated = simulated,
                                         .intraPacketTolerance = intraPacketTolerance_.load(),
                                         .maxPerPacket = errors_.maxErrorsPerPacket.load(std::memory_order_relaxed)},
                                        state);
    std::string text;
    RaisePcmFindings(errors_, p.slot, findings, state, text);
    // 0 when nothing was found; otherwise the result of writing the findings.
    return WriteBodyText(call, text);
}

bool EngineBodyChecks::Checks1553(const PacketListingInput& p, bool& simulated) const {
    const CHAN_INFO* info = tmatsInfo_();
    // A true return guarantees an in-range slot, so the callers can index pcm_ and bus_ with it.
    if (!info || !info->Bus1553Channels || p.slot < 0 || p.slot >= kChannelSlots) return false;
    bool declared = false;
    // The loop stops at the first channel whose ID matches.
    for (int i = 0; i < info->Bus1553Count && !declared; ++i)
        declared = info->Bus1553Channels[i].ChannelID == p.header.channelId;
    // Set on every path past the early return, but callers use it only after a true result.
    simulated = runConfig_.validateSim1553 != 0 && p.header.channelId == runConfig_.selectedChannel;
    return declared;
}

// Returns nothing for a channel that is not checked. The method is const, so the slot's
// prevSimValue is only read here.
std::optional<Bus1553BodyPass> EngineBodyChecks::Open1553Pass(const PacketListingInput& p) const {
    bool simulated = false;
    if (!Checks1553(p, simulated)) return std::nullopt;
    return Open1553Body({.header = p.header, .view = p.view, .csdw = p.csdw, .checkSimulated = simulated,
                         .maxPerPacket = errors_.maxErrorsPerPacket.load(std::memory_order_relaxed)},
                        pcm_[static_cast<std::size_t>(p.slot)].prevSimValue);
}

int EngineBodyChecks::Validate1553Body(BodyCheckCall& call) {
    const PacketListingInput& p = call.packet;
    bool simulated = false;
    if (!Checks1553(p, simulated)) return 0;
    const auto s = static_cast<std::size_t>(p.slot);
    std::vector<Bus1553Finding> walked;
    // Points to the fresh walk by default and is moved to the pass's findings when a complete pass
    // is used.
    const std::vector<Bus1553Finding>* findings = &walked;
    // Nothing touches the slot between the pass and this check, so the
    // carried walk is the one this check would make.
    if (p.bus1553Pass && p.bus1553Pass->complete) {
        // The pass's effects are applied to the slot's bus and PCM state, so those tables end as
        // the walk would leave them.
        Apply1553Pass(*p.bus1553Pass, bus_[s], pcm_[s].prevSimValue);
        findings = &p.bus1553Pass->findings;
    } else {
        walked = Walk1553Messages({.header = p.header, .view = p.view, .csdw = p.csdw, .checkSimulated = simulated,
                                   .maxPerPacket = errors_.maxErrorsPerPacket.load(std::memory_order_relaxed)},
                                  bus_[s], pcm_[s].prevSimValue);
    }
    std::string text;
    RaiseBus1553Findings(errors_, p.slot, *findings, bus_[s], text);
    return WriteBodyText(call, text);
}

int EngineBodyChecks::ValidateVideoBody(BodyCheckCall&) { return 0; }

void EngineBodyChecks::ClearStatistics() {
    for (PcmSlotState& s : pcm_) {
        s = PcmSlotState{};
    }
    // Only the per-channel counts of the bus state are cleared here; bus A and B totals survive
    // until RunReset.
    for (Bus1553SlotState& b : bus_) b.channelCounts.fill(0);
}

void EngineBodyChecks::RunReset() {
    ClearStatistics();
    // A directory run's next summary must not inherit this file's bus counts.
    for (Bus1553SlotState& b : bus_) b.busA = b.busB = 0;
}

int WriteBodyText(BodyCheckCall& call, const std::string& text) {
    // With empty text, nothing is written and the row's flag stays unset.
    if (text.empty()) return 0;
    if (call.spaceDelimited) {
        // Space Delimited only marks the row as having findings; the text itself is dropped.
        call.findingsFlag = true;
        return 0;
    }
    // Without a verbose block callback, the text is written with no prefix.
    std::string out(call.verboseBlock ? call.verboseBlock() : std::string_view());
    out += text;
    return call.outputs.WriteOutput(out) ? 0 : -1;
}

}  // namespace vexa
