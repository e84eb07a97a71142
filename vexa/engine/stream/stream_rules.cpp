/*
 * Applies the per-packet stream rules and keeps their shared state in StreamRulesState.
 * CheckStreamStart reads the setup record to set the data file version. CheckRecordingIndexPacket
 * passes index packets to the index bookkeeping. CheckDataTypeAndTmats names each packet's type,
 * checks it against the TMATS channel entry, keeps per-slot and run length totals, and calls the
 * counter step. WriteTmatsContent copies setup records to a content file. IndexSetup and
 * IndexAtEnd bracket the run, and StreamEnv supplies the error accounting, outputs and display,
 * any of which the code skips when absent.
 */
#include "engine/stream/stream_rules.h"

#include <cerrno>
#include <cinttypes>

#include "ch10/data_type.h"
#include "engine/stream/data_type_table.h"
#include "platform/format.h"
#include "engine/findings/raise.h"
#include "engine/output/tmats_content_file.h"

namespace vexa {

// Linear scan; with duplicate channel IDs, later entries are never returned.
const TmatsChannelEntry* TmatsChannels::Find(uint16_t channelId) const {
    for (const auto& e : entries)
        if (e.channelId == channelId) return &e;
    return nullptr;
}

void StreamRulesState::ResetRun() {
    currentDataTypeName.clear();
    // -1 is what CheckStreamStart and the setup-after-time check test for; NameDataType sets a
    // real slot at the first time channel.
    timeChannelSlot = -1;
    for (auto& slot : slots) slot = SlotStreamStats{};
    totalPacketLength = 0;
    totalDataLength = 0;
}

// Only the summary totals are cleared; packet counts, length sums and texts stay until ResetRun.
void StreamRulesState::ClearSummaryTotals() {
    for (auto& slot : slots) slot.summaryDataLength = 0;
}

void StreamRulesState::ResetForTests() {
    fileDataVersion = 5;
    tmatsRevision = 0;
    // 33 equals kDataTypeTableRows, so lookups see the whole table, the Undefined row included.
    dataTypeRowCount = 33;
    ResetRun();
    index.Reset();
}

namespace {

bool SelectedOrAll(const StreamEnv& env, uint16_t channelId) {
    return env.selectedChannel == 0 || env.selectedChannel == channelId;
}

// False only when a write to an open file failed.
bool WriteAtOnce(StreamEnv& env, const std::string& line) {
    // With no outputs the line is dropped and true is returned, so the run goes on.
    return !env.outputs || env.outputs->WriteLogLine(line, env.spaceDelimited);
}

// Maps the setup record's version byte: 7 gives 7, 8 gives 9, 9 gives 11, 10 gives 13, 11 gives
// 15, and any other byte gives 5.
int FileVersionFromSetupByte(uint8_t b) {
    switch (b) {
        case 7: return 7;
        case 8: return 9;
        case 9: return 11;
        case 10: return 13;
        case 11: return 15;
        default: return 5;
    }
}

template <class... V>
void Append(StreamEnv& env, PacketContext& ctx, Finding f, V... values) {
    // Findings are charged to the packet's slot, and their text goes into the packet's findings
    // string.
    Raise({env.errors, ctx.slot, *ctx.findings}, f, values...);
}

// Codes of one family share a block of eight within 0-127.
bool SameFamily(int a, int b) { return a >= 0 && a <= 127 && b >= 0 && b <= 127 && (a >> 3) == (b >> 3); }

}  // namespace

SectionResult CheckStreamStart(StreamRulesState& s, StreamEnv& env, PacketContext& ctx) {
    const ch10::PacketHeader& h = ctx.header;
    // Until a time packet has set timeChannelSlot, each packet that is neither computer-generated
    // nor a time packet raises this finding. NameDataType runs later for the same packet, so a
    // time packet clears the condition only for the packets after it.
    if (s.timeChannelSlot == -1 && !ch10::IsComputerGenerated(h.dataType) && h.dataType != ch10::Code(ch10::DataType::TimeF1))
        Append(env, ctx, Finding::NonSetupBeforeTimePacket);
    // Everything below concerns setup records only.
    if (h.dataType != ch10::Code(ch10::DataType::ComputerF1)) return SectionResult::Continue;

    // runPacketCount counts this packet, so 1 means the file's first packet. The channel check
    // applies only there, and a later setup record raises FirstPacketNotSetupRecord instead.
    if (env.runPacketCount != 1)
        Append(env, ctx, Finding::FirstPacketNotSetupRecord);
    else if (h.channelId != 0)
        Append(env, ctx, Finding::FirstPacketChannelNotZero);
    if (h.packetLength > kMaxSetupRecordLength)
        Append(env, ctx, Finding::SetupRecordTooLong);

    // The version comes from the low byte of the channel-specific word, and the lookup limit
    // returns to the full table.
    s.fileDataVersion = FileVersionFromSetupByte(static_cast<uint8_t>(ch10::ChannelSpecificWord(ctx.view, h) & 0xFF));
    s.dataTypeRowCount = kDataTypeTableRows;
    if (env.display)
        env.display->SetText(DisplayText::versionInfo,
                             platform::Format("IRIG 106 Data File Version: %02d, TMATS Version: %02d",
                                              s.fileDataVersion, s.tmatsRevision));
    // A failed write ends the section before the TMATS comparison.
    if (!WriteAtOnce(env, platform::Format("IRIG 106 File Data Version :%02d\r\n", s.fileDataVersion)))
        return SectionResult::Fail;

    // Skipped while the TMATS revision is below 7. For example, file version 11 with TMATS
    // revision 9 raises the finding, and revision 0 does not.
    if (s.tmatsRevision >= 7 && s.fileDataVersion > s.tmatsRevision)
        Append(env, ctx, Finding::FileVersionAfterTmats, s.fileDataVersion, s.tmatsRevision);
    return SectionResult::Continue;
}

SectionResult CheckRecordingIndexPacket(StreamRulesState& s, StreamEnv& env, PacketContext& ctx) {
    // Only index packets go to ApplyIndexPacket, which updates s.index across packets.
    if (ctx.header.dataType != ch10::Code(ch10::DataType::ComputerF3)) return SectionResult::Continue;
    // Only the entry count finding's text takes a value; the others ignore it.
    for (const IndexFinding& f : ApplyIndexPacket(s.index, ctx.view, ctx.header, ctx.packetOffset))
        Raise({env.errors, ctx.slot, *ctx.findings}, f.finding, static_cast<int>(f.entryCount));
    return SectionResult::Continue;
}

namespace {

// The packet counted on its channel and its data type named from the table
// (Error 34 when the table has no row for it); the channel's first packet
// notes its type, and a time channel's its slot.
void NameDataType(StreamRulesState& s, StreamEnv& env, PacketContext& ctx, SlotStreamStats& slot) {
    const ch10::PacketHeader& h = ctx.header;
    // Relaxed store: the form only needs the latest sequence number and no ordering with other
    // fields.
    if (env.display) env.display->packetSeqAll.store(h.sequence, std::memory_order_relaxed);
    ++slot.packetCount;
    slot.summaryDataLength += h.dataLength;

    // The lookup is limited to dataTypeRowCount rows. A code outside them gets the Undefined name
    // and the finding.
    if (const DataTypeRow* row = FindDataTypeRow(h.dataType, s.dataTypeRowCount)) {
        s.currentDataTypeName = row->name;
    } else {
        s.currentDataTypeName = DataTypeTable[kUndefinedDataTypeRow].name;
        Append(env, ctx, Finding::DataTypeUndefined);
    }

    // An empty firstSeenText marks the slot's first packet. The time channel slot is recorded only
    // when that first packet is a time packet.
    if (slot.firstSeenText.empty()) {
        if (h.dataType == ch10::Code(ch10::DataType::TimeF1)) s.timeChannelSlot = ctx.slot;
        slot.firstSeenText = platform::Format("\r\n\r\nFound channel %d is of Data Type: %s", h.channelId,
                                              s.currentDataTypeName.c_str());
    }
}

// Errors 35 and 36: the packet against the TMATS entry of its channel.
void CheckTmatsEntry(const StreamRulesState& s, StreamEnv& env, PacketContext& ctx, const TmatsChannelEntry& entry) {
    const ch10::PacketHeader& h = ctx.header;
    // A matching type is checked only for enable 0. A differing type is raised only when the two
    // codes lie in different blocks of eight within 0-127, so 9 against 10 passes. A TMATS type of
    // -1 never shares a block and is always raised.
    if (entry.dataType == h.dataType) {
        if (entry.enable == 0 && ctx.ofInterest)
            Append(env, ctx, Finding::ChannelDisabledInTmats, h.channelId, h.dataType);
    } else if (ctx.ofInterest && !SameFamily(entry.dataType, h.dataType)) {
        Append(env, ctx, Finding::DataTypeDiffersFromTmats, h.channelId, entry.dataType,
               LookupDataTypeName(entry.dataType), h.dataType, s.currentDataTypeName.c_str());
    }
}

// Data length as a percentage of packet length; 0 before any packet length.
float Efficiency(uint64_t dataLength, uint64_t packetLength) {
    // Avoids dividing by zero before any length has been added.
    if (packetLength == 0) return 0.0f;
    // For example, 900 data bytes in 1000 packet bytes give 90.0.
    return static_cast<float>(static_cast<double>(dataLength) / static_cast<double>(packetLength) * 100.0);
}

// The channel's and the run's lengths and efficiencies, shown on the form.
void AddLengths(StreamRulesState& s, StreamEnv& env, const ch10::PacketHeader& h, SlotStreamStats& slot) {
    // Efficiencies come from the running sums, not from this packet alone: packets of 1000/900 and
    // 1000/500 give 70.0.
    slot.packetLengthSum += h.packetLength;
    slot.dataLengthSum += h.dataLength;
    s.totalPacketLength += h.packetLength;
    s.totalDataLength += h.dataLength;
    slot.efficiency = Efficiency(slot.dataLengthSum, slot.packetLengthSum);
    const float all = Efficiency(s.totalDataLength, s.totalPacketLength);
    if (env.display) {
        // The selected-channel figure moves only when one channel is selected and this packet is
        // on it.
        if (env.selectedChannel != 0 && env.selectedChannel == h.channelId)
            env.display->efficiencySelected.store(slot.efficiency, std::memory_order_relaxed);
        env.display->efficiencyAll.store(all, std::memory_order_relaxed);
    }
}

}  // namespace

SectionResult CheckDataTypeAndTmats(StreamRulesState& s, StreamEnv& env, PacketContext& ctx) {
    const ch10::PacketHeader& h = ctx.header;
    SlotStreamStats& slot = s.slots[static_cast<std::size_t>(ctx.slot)];
    NameDataType(s, env, ctx, slot);

    // Computer-generated packets on a non-zero channel are raised only when the TMATS revision is
    // below 11.
    if (ch10::IsComputerGenerated(h.dataType) && s.tmatsRevision < 11 && h.channelId != 0)
        Append(env, ctx, Finding::SetupChannelNotZero);

    // With no entry the TMATS comparisons are skipped, and ChannelNotInTmats may be raised below.
    const TmatsChannelEntry* entry = env.tmats.Find(h.channelId);
    if (entry) CheckTmatsEntry(s, env, ctx, *entry);

    if (h.dataType == ch10::Code(ch10::DataType::ImageF7)) Append(env, ctx, Finding::DataTypeReserved);

    // Counted for every such packet, written once per channel (its row's limit).
    if (!entry && env.runPacketCount != 1 && !ch10::IsComputerGenerated(h.dataType) && ctx.ofInterest)
        Append(env, ctx, Finding::ChannelNotInTmats, h.channelId, h.dataType);

    // The first packet's relative time fills firstRtcText. Because that text is then non-empty,
    // every later packet overwrites lastRtcText.
    std::string& rtcText = slot.firstRtcText.empty() ? slot.firstRtcText : slot.lastRtcText;
    rtcText.clear();
    platform::AppendDecimal(rtcText, h.relativeTime);

    // The step is skipped for the file's first packet, for computer-generated packets, for packets
    // not of interest, and when no step was set.
    if (env.rtcStep && env.runPacketCount > 1 && !ch10::IsComputerGenerated(h.dataType) && ctx.ofInterest)
        env.rtcStep(ctx);

    // Lengths are added after the counter step, for every packet, whether or not it is of
    // interest.
    AddLengths(s, env, h, slot);

    // Raised for a setup record on a shown channel only once timeChannelSlot holds a slot above 0.
    if (h.dataType == ch10::Code(ch10::DataType::ComputerF1) && s.timeChannelSlot > 0 && SelectedOrAll(env, h.channelId))
        Append(env, ctx, Finding::SetupRecordAfterTimePacket);
    return SectionResult::Continue;
}

SectionResult WriteTmatsContent(StreamRulesState&, StreamEnv& env, PacketContext& ctx) {
    const ch10::PacketHeader& h = ctx.header;
    // Only setup records on the selected channel, or on any channel when none is selected, are
    // copied.
    if (h.dataType != ch10::Code(ch10::DataType::ComputerF1) || !SelectedOrAll(env, h.channelId)) return SectionResult::Continue;
    const auto slot = static_cast<std::size_t>(ctx.slot);
    const std::string path(env.tmatsTextPath);
    if (env.outputs) {
        // A slot whose listing handle is already open keeps it, and nothing is written.
        if (env.outputs->listingHandles[slot].IsOpen()) return SectionResult::Continue;
        // The lock is taken only when one is provided, since listingNames may be shared with other
        // threads.
        if (env.listingNamesLock) {
            std::lock_guard g(*env.listingNamesLock);
            env.outputs->listingNames[slot] = path;
        } else {
            env.outputs->listingNames[slot] = path;
        }
    }
    const ContentFileResult result = WriteContentFile(path, SetupRecordText(ctx.view, h));
    // errno is read right after the failed call and only for an open failure; other results record
    // 0.
    const int error = result == ContentFileResult::OpenFailed ? errno : 0;
    // A failed or partial write stops the packet's remaining sections through SkipRest. Only an
    // open failure posts the message box and passes the box text to NoteFailed.
    if (result != ContentFileResult::Written) {
        // A copy cut short is no copy: it goes as an unopened one, but only
        // the open failure has a box of its own.
        const bool opened = result != ContentFileResult::OpenFailed;
        constexpr const char* kBox = "Error on opening TMATS packet's content output file";
        if (!opened) env.host.PostMessageBox(kBox);
        if (env.outputs) env.outputs->NoteFailed(path, !opened, error, opened ? "" : kBox);
        return SectionResult::SkipRest;
    }
    if (env.noteWritten) env.noteWritten(path);
    return SectionResult::Continue;
}

std::string DataTypeTextFor(uint8_t dataType, uint32_t csdw, int rowCount) {
    const DataTypeRow* row = FindDataTypeRow(dataType, rowCount);
    // An unknown code still yields a text, naming its number.
    if (!row) return platform::Format("Data Type: Undefined - %d", dataType);
    std::string text = platform::Format("Data Type: %s", row->name);
    if (dataType == ch10::Code(ch10::DataType::PcmF1)) {
        // For PCM the mode comes from bits 18-20 of the channel-specific word. A word of
        // 0x00080000 gives 2, " - Packed", and values other than 1, 2 and 4 add nothing.
        switch ((csdw >> 18) & 7) {
            case 1: text += " - Unpacked"; break;
            case 2: text += " - Packed"; break;
            case 4: text += " - Throughput"; break;
            default: break;
        }
    }
    return text;
}

void ShowDataTypeText(StreamRulesState& s, const StreamEnv& env, const PacketContext& ctx, bool channelSeen) {
    // Shown only with a display, a specific selected channel, a packet on that channel, and a
    // channel not yet seen.
    if (!env.display || env.selectedChannel == 0 || env.selectedChannel != ctx.header.channelId || channelSeen)
        return;
    env.display->SetText(DisplayText::dataType, DataTypeTextFor(ctx.header.dataType,
                                                                 ch10::ChannelSpecificWord(ctx.view, ctx.header),
                                                                 s.dataTypeRowCount));
}

bool IndexSetup(StreamRulesState& s, StreamEnv& env) {
    // The chain is reset even when no finding is due.
    s.index.Reset();
    if (!IndexSetupFinding(env.tmats.eventsEnabled, env.tmats.indexEnabled)) return true;
    std::string text;
    // Raised against slot -1 into a local text, then written at once.
    Raise({env.errors, -1, text}, Finding::IndexNeededForEvents);
    return WriteAtOnce(env, text);
}

bool IndexAtEnd(StreamRulesState& s, StreamEnv& env, int lastSlot) {
    for (Finding f : IndexFindingsAtEnd(s.index, env.tmats.indexEnabled)) {
        std::string text;
        // A line is written only when Raise returns true, and the first failed write ends the loop
        // with false.
        if (Raise({env.errors, lastSlot, text}, f) && !WriteAtOnce(env, text)) return false;
    }
    return true;
}

}  // namespace vexa
