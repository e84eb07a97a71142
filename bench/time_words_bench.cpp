// The section rows up to and including the checks of packets of interest
// (data type with its counter step, time correlation, previous-packet
// look-up, time packet, header, channel word, differs) and their stores, on
// 200-byte packets with a time channel: packets per second. Then the
// channel-word walks over 64 KiB packets: MIL-STD-1553 messages and Ethernet
// frames, bytes per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/run/check_sections.h"
#include "engine/run/engine_state.h"
#include "engine/framing/frame.h"
#include "engine/run/validation_engine.h"
#include "engine/run/queue_host.h"

#include "support/ch10_bodies.h"
#include "engine/word/channel_word_checks.h"

namespace {

using namespace vexa;

// 64 KiB, that is 65536 bytes, the size budget for each of the two walk packets.
constexpr std::size_t kPacketBytes = 64u << 10;

ch10fix::Bytes BusPacket() {
    // The message count is kPacketBytes over 46 (14 + 32), 65536 / 46 = 1424; the 32 matches the
    // data bytes set on every message on the next line.
    std::vector<ch10fix::BusMessage> messages = ch10fix::RisingMessages(1000, kPacketBytes / (14 + 32));
    for (ch10fix::BusMessage& m : messages) m.dataBytes = 32;
    return ch10fix::BuildPacket(ch10fix::Bus1553Packet(3, 1000, messages));
}

ch10fix::Bytes EthernetPacket() {
    // 65536 / (12 + 64) = 65536 / 76 = 862 frames, each given the stamp 1000 on the next line.
    std::vector<ch10fix::EthernetFrame> frames(kPacketBytes / (12 + 64));
    for (ch10fix::EthernetFrame& f : frames) f.stamp = 1000;
    return ch10fix::BuildPacket(ch10fix::EthernetPacket(4, 1000, frames));
}

// The header and view are decoded once, outside the timed loop, so each iteration times only the
// channel-word walk; throughput is reported as iterations times the whole packet's size.
void Walk(benchmark::State& state, const ch10fix::Bytes& bytes) {
    const ch10::PacketHeader header = *ch10::PacketHeader::Decode(bytes.data(), bytes.size());
    const ch10::PacketView view = ch10::PacketView::Of(bytes.data(), bytes.size(), header.packetLength);
    IntraStampTimes stamps;
    std::size_t findings = 0;
    for (auto _ : state) {
        // Resets the stamp state before every pass so that each pass starts from the same state as
        // the first and times the same work.
        stamps.Reset();
        // Summing the finding counts keeps the result in use and lets the clean-packet check below
        // cover every iteration.
        findings += CheckChannelSpecificWord(stamps, {.header = header, .view = view, .slot = 2}).size();
    }
    // Any finding means the timed walk also built findings, so the figure would not be a clean
    // walk.
    if (findings) state.SkipWithError("the packet should be clean");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_Bus1553Walk(benchmark::State& state) { Walk(state, BusPacket()); }
void BM_EthernetWalk(benchmark::State& state) { Walk(state, EthernetPacket()); }

// Time packets on channel 1 a second apart, between them 200-byte PCM and
// 1553 packets on channels 2 to 4, each held by itself.
std::vector<ch10fix::Bytes> SmallPackets() {
    std::vector<ch10fix::Bytes> out;
    uint64_t rtc = 10000000;
    // Indexed by channel id 1 to 4, so each channel's sequence counts on its own; index 0 is
    // unused and each uint8_t wraps after 255.
    uint8_t seq[5] = {};
    for (int i = 0; i < 4000; ++i) {
        // Fires at i = 0, 400, ..., 3600: ten time packets with seconds 0 to 9, which makes 4010
        // packets in all.
        if (i % 400 == 0) {
            ch10fix::TimeSpec t;
            t.channelId = 1;
            t.rtc = rtc;
            t.seconds = (i / 400) % 60;
            ch10fix::PacketSpec s = ch10fix::TimePacket(t);
            s.sequence = seq[1]++;
            out.push_back(ch10fix::BuildPacket(s));
        }
        rtc += 25000;
        // Cycles through 2, 3, 4, so channel 4 gets every third packet as 1553 and channels 2 and
        // 3 get the others.
        const uint16_t channel = static_cast<uint16_t>(2 + i % 3);
        ch10fix::PacketSpec s;
        if (channel == 4) {
            std::vector<ch10fix::BusMessage> m = ch10fix::RisingMessages(rtc, 4);
            for (auto& x : m) x.dataBytes = 24;
            s = ch10fix::Bus1553Packet(4, rtc, m);
        } else {
            s.channelId = channel;
            s.dataType = 0x09;
            s.csdw = 0x5F040000;
            s.rtc = rtc;
            // 172 body bytes of 0x5A.
            s.body.assign(200 - 28, 0x5A);
        }
        s.sequence = seq[channel]++;
        out.push_back(ch10fix::BuildPacket(s));
    }
    return out;
}

void BM_SectionRows(benchmark::State& state) {
    const std::vector<ch10fix::Bytes> packets = SmallPackets();
    // Clears the shared engine state before the engine is built, so nothing from an earlier run
    // leaks into this one.
    vexa::Engine().ResetForTests();
    vexa::QueueHost host;
    vexa::EngineSeams seams;
    auto engine = std::make_unique<vexa::ValidationEngine>(host, tessin::LibraryInput(), &seams);
    vexa::RunContext& run = *seams.run;
    vexa::SectionStates& states = seams.frame->Sections();
    run.streamRules.fileDataVersion = 13;
    std::string findings;
    std::size_t findingBytes = 0;
    std::array<bool, 256> seen{};
    for (auto _ : state) {
        // Each iteration resets validation state, the seen flags and the packet count, so every
        // pass treats the 4010 packets as a fresh run.
        engine->ResetValidationState();
        seen.fill(false);
        run.runPacketCount = 0;
        for (const ch10fix::Bytes& b : packets) {
            vexa::PacketContext ctx;
            ctx.header = *ch10::PacketHeader::Decode(b.data(), b.size());
            ctx.view = ch10::PacketView::Of(b.data(), b.size(), ctx.header.packetLength);
            ctx.slot = ctx.header.channelId;
            ctx.ofInterest = true;
            ctx.channelSeen = seen[static_cast<std::size_t>(ctx.slot)];
            ctx.findings = &findings;
            findings.clear();
            ++run.runPacketCount;
            run.errors.BeginPacket();
            // Runs the check of every row except the BeforeInterestExit stage; every packet is
            // marked of interest above.
            for (const vexa::SectionRow& row : vexa::SectionRows())
                if (row.check && row.stage != vexa::SectionStage::BeforeInterestExit) row.check(run, ctx, states);
            seen[static_cast<std::size_t>(ctx.slot)] = true;
            // End-of-packet hooks run in a second pass, only after every row's check for this
            // packet has run.
            for (const vexa::SectionRow& row : vexa::SectionRows())
                if (row.endOfPacket) row.endOfPacket(run, ctx, states);
            findingBytes += findings.size();
        }
    }
    // Keeps the finding text from being optimised away along with the checks that write it.
    benchmark::DoNotOptimize(findingBytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(packets.size()));
}

BENCHMARK(BM_SectionRows);
BENCHMARK(BM_Bus1553Walk);
BENCHMARK(BM_EthernetWalk);

}  // namespace
BENCHMARK_MAIN();
