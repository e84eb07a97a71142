/*
 * Runs packets one at a time through the stream, recording-index, data-type/TMATS and
 * TMATS-content sections in a fixed order. All calls share one StreamRulesState and one set of
 * accounting, TMATS channel, queue host, display and output objects, which the constructor builds
 * in a temporary directory. Each Feed builds a fresh StreamEnv from the rig's current fields, so
 * changes to `selected` or `runCount` take effect on the next call. IndexAtEnd uses the slot of
 * the packet fed last. AtOnce and Boxes read back what the sections wrote to the log or queued on
 * the host.
 */
#pragma once
// The stream, index, data-type and content-file sections called directly on
// their own state, as the frame calls them, each packet in an exact-size
// buffer. Lines written at once go to a real log in a temporary directory.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/check_rig.h"
#include "engine/output/display_state.h"
#include "engine/findings/error_accounting.h"
#include "engine/run/queue_host.h"
#include "engine/output/run_outputs.h"
#include "engine/stream/stream_rules.h"
#include "support/temp_dir.h"
#include "support/tmats_builder.h"

namespace streamrig {

using ch10fix::Bytes;
using vexa::TmatsChannelEntry;

using ch10fix::ReadText;

// Builds a packet whose body is `body` bytes, each 0x33; the default gives an 8-byte body.
inline Bytes Packet(uint16_t channel, uint8_t dataType, std::size_t body = 8, uint8_t sequence = 0,
                    uint64_t rtc = 0) {
    ch10fix::PacketSpec s;
    s.channelId = channel;
    s.dataType = dataType;
    s.sequence = sequence;
    s.rtc = rtc;
    s.body = Bytes(body, 0x33);
    return ch10fix::BuildPacket(s);
}

// A setup packet carrying `text`, with `versionByte` placed in its channel-specific data word
// version field.
inline Bytes SetupRecord(uint16_t channel = 0, uint8_t versionByte = 0x07, const std::string& text = "G\\106:07;") {
    ch10fix::SetupOptions o;
    o.channelId = channel;
    o.csdwVersion = versionByte;
    return ch10fix::BuildSetupPacket(text, o);
}

struct Rig {
    // `spaceDelimited` goes both into the open request and into LogPath, so both agree on which
    // file is the log.
    explicit Rig(std::vector<TmatsChannelEntry> entries = {}, int selectedChannel = 0, bool spaceDelimited = false)
        : selected(selectedChannel), spaceDelimited_(spaceDelimited) {
        tmats.entries = std::move(entries);
        tmatsTextPath = dir.File("v.log.TMATS.tmt");
        vexa::OutputOpenRequest request;
        request.outputPath = dir.File("v.log");
        request.sourcePath = "v.ch10";
        request.spaceDelimited = spaceDelimited;
        request.title = "Kelvane";
        // A fixed clock means any time the outputs take from it is the same on every run.
        request.clock = [] { return std::time_t{1700000000}; };
        outputs.OpenOutputFiles(request, host);
        // The log's size right after opening marks where the header ends; AtOnce cuts everything
        // before it.
        headerSize_ = ReadText(LogPath()).size();
    }

    // Each call takes the rig's fields as they are now; `noteWritten` collects every path a
    // section reports into `written`.
    vexa::StreamEnv Env() {
        vexa::StreamEnv env(errors, tmats, host);
        env.outputs = &outputs;
        env.listingNamesLock = &outputs.namesLock;
        env.spaceDelimited = spaceDelimited_;
        env.selectedChannel = selected;
        env.runPacketCount = runCount;
        env.tmatsTextPath = tmatsTextPath;
        env.display = &display;
        env.noteWritten = [this](const std::string& p) { written.push_back(p); };
        return env;
    }

    // Slots as the channel table gives them: channel 0 at 0, the TMATS
    // channels next, others as they come.
    int SlotOf(uint16_t channel) {
        // The table is seeded on first use. A TMATS entry repeated, or one on channel 0, keeps its
        // earlier slot. For example, entries 5, 7, 5 give {0:0, 5:1, 7:2}, and a later channel 9
        // gets slot 3.
        if (slots.empty()) {
            slots[0] = 0;
            for (const auto& e : tmats.entries)
                if (!slots.count(e.channelId)) slots[e.channelId] = static_cast<int>(slots.size());
        }
        auto it = slots.find(channel);
        if (it != slots.end()) return it->second;
        const int slot = static_cast<int>(slots.size());
        slots[channel] = slot;
        return slot;
    }

    // One accepted packet through sections 1-4 in the frame's order; the
    // packet's finding text. `offset` is its offset in the recording.
    std::string Feed(const Bytes& bytes, uint64_t offset = 0, std::size_t held = SIZE_MAX) {
        // `held` is passed through to HeldPacket unchanged; the SIZE_MAX default comes from this
        // signature.
        checkfix::HeldPacket p(bytes, held);
        // The counter goes up before Env is built, so the sections see this packet already
        // counted.
        ++runCount;
        errors.BeginPacket();
        std::string findings;
        vexa::PacketContext ctx;
        ctx.header = p.header();
        ctx.view = p.view();
        ctx.packetOffset = offset;
        ctx.slot = SlotOf(p.header().channelId);
        // A time packet (0x11) is always of interest; any other packet is of interest when no
        // channel is selected (0) or when its channel is the selected one.
        ctx.ofInterest = p.header().dataType == 0x11 || selected == 0 || selected == p.header().channelId;
        ctx.findings = &findings;
        // Saved so that IndexAtEnd can pass the slot of the last packet fed.
        lastSlot = ctx.slot;
        vexa::StreamEnv env = Env();
        using Section = vexa::SectionResult (*)(vexa::StreamRulesState&, vexa::StreamEnv&, vexa::PacketContext&);
        for (Section section : {vexa::CheckStreamStart, vexa::CheckRecordingIndexPacket,
                                vexa::CheckDataTypeAndTmats, vexa::WriteTmatsContent}) {
            // Stops at the first section that does not return Continue; `last` keeps that result
            // so a test can check which result ended the packet.
            last = section(s, env, ctx);
            if (last != vexa::SectionResult::Continue) break;
        }
        return findings;
    }

    void IndexSetup() {
        vexa::StreamEnv env = Env();
        vexa::IndexSetup(s, env);
    }
    void IndexAtEnd() {
        vexa::StreamEnv env = Env();
        vexa::IndexAtEnd(s, env, lastSlot);
    }

    // A space-delimited run writes its immediate lines to the v.logTMATS file instead of v.log.
    std::string LogPath() const { return spaceDelimited_ ? dir.File("v.logTMATS") : dir.File("v.log"); }
    // What was written at once since the log header.
    std::string AtOnce() const { return ReadText(LogPath()).substr(headerSize_); }
    uint32_t Counter(vexa::FormCounter c) const { return errors.CounterValue(c); }
    // SlotOf assigns the next free slot to a channel not yet seen, so asking about an unfed
    // channel still gives the slot a later Feed of that channel would use.
    uint32_t Count(uint16_t channel, unsigned number) {
        return errors.errorTable[static_cast<std::size_t>(SlotOf(channel))][number];
    }
    int32_t Consistency(uint16_t channel) { return errors.chanConsistencyErrors[static_cast<std::size_t>(SlotOf(channel))]; }
    // Pump runs first so messages still queued on the host appear in BoxTexts.
    std::vector<std::string> Boxes() {
        host.Pump();
        return host.BoxTexts();
    }

    ch10fix::TempDir dir;
    vexa::QueueHost host;
    vexa::ErrorAccounting errors;
    vexa::TmatsChannels tmats;
    vexa::DisplayState display;
    vexa::RunOutputs outputs;
    vexa::StreamRulesState s;
    std::string tmatsTextPath;
    int selected = 0;
    uint64_t runCount = 0;
    int lastSlot = 0;
    vexa::SectionResult last = vexa::SectionResult::Continue;
    std::map<uint16_t, int> slots;
    std::vector<std::string> written;

private:
    bool spaceDelimited_ = false;
    std::size_t headerSize_ = 0;
};

}  // namespace streamrig
