// The header-check step over generated streams of well-formed packets with
// data checksums: bytes and packets per second. Also over a faulty stream
// whose every packet raises three findings (a wrong data checksum, a
// sequence jump and the overflow flag), with every text written ("MaxLog"
// 0) or all but each channel's first dropped ("MaxLog" 1).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/ch10_fixture.h"
#include "engine/findings/error_accounting.h"
#include "engine/header/header_checks.h"

namespace {

using namespace vexa;

// The generator loop stops before a packet would cross this cap, so the stream can be a little
// shorter than 64 MiB; for example, 200-byte packets fill 335,544 packets (67,108,800 bytes).
constexpr std::size_t kStreamBytes = 64u << 20;

// 64 MiB of packets of `packetLength` bytes on four channels, sequence
// numbers running per channel (skipping one each time when `faulty`).
struct Stream {
    // The packets back to back; `starts` holds each packet's offset into it, in build order, and
    // RunSteps walks those offsets.
    ch10fix::Bytes bytes;
    std::vector<std::size_t> starts;

    // The checksum kind decides how much of `packetLength` the body may take, so every packet
    // comes out exactly `packetLength` bytes long.
    Stream(uint32_t packetLength, ch10fix::Checksum checksum, bool faulty = false) {
        // Sum32 takes 4 bytes, Sum16 takes 2, and any other kind takes 1. For example, a 4096-byte
        // Sum16 packet gets a body of 4096 - 24 - 4 - 2 = 4066 bytes.
        const std::size_t checksumBytes = checksum == ch10fix::Checksum::Sum32   ? 4
                                          : checksum == ch10fix::Checksum::Sum16 ? 2
                                                                                 : 1;
        bytes.reserve(kStreamBytes);
        for (uint32_t i = 0; bytes.size() + packetLength <= kStreamBytes; ++i) {
            ch10fix::PacketSpec s;
            // Channels 1..4 take turns, so every fourth packet returns to the same channel.
            s.channelId = static_cast<uint16_t>(1 + i % 4);
            s.dataType = 0x09;
            s.dataTypeVersion = 6;
            // With four channels in turn, i/4 gives each channel 0, 1, 2, ... in order. In the
            // faulty stream, i/2 gives channel 1 the values 0, 2, 4 at i = 0, 4, 8, so every step
            // skips one. The cast wraps at 256 in both cases.
            s.sequence = static_cast<uint8_t>(faulty ? i / 2 : i / 4);
            if (faulty) {
                // The comment marks this as the overflow flag; the checksum kind is ORed into the
                // same byte.
                s.flagsOverride = static_cast<uint8_t>(0x10 | static_cast<int>(checksum));  // overflow
                // A fixed value in place of the computed data checksum, so every faulty packet
                // also fails that check.
                s.dataChecksumOverride = 0x5A5A5A5A;
            }
            s.checksum = checksum;
            s.checksumAfterData = true;
            s.body.resize(packetLength - 24 - 4 - checksumBytes);
            // The fill depends on `i`, so no two consecutive packets have the same body bytes or
            // the same checksum.
            for (std::size_t b = 0; b < s.body.size(); ++b) s.body[b] = static_cast<uint8_t>(b * 31 + i);
            starts.push_back(bytes.size());
            ch10fix::Append(bytes, ch10fix::BuildPacket(s));
        }
    }
};

// Runs the step over `stream`; the count of finding text bytes written.
std::size_t RunSteps(benchmark::State& state, const Stream& stream, int32_t maxLog) {
    auto errors = std::make_unique<ErrorAccounting>();
    // With 0 every finding's text is written; with 1 only each channel's first is kept, as the
    // header comment describes.
    errors->maxSameErrorPerChannel.store(maxLog);
    auto section = std::make_unique<HeaderSectionState>();
    std::string findings;
    std::size_t textBytes = 0;
    // A slot's first packet in a pass has no previous sequence; `seen` turns it into nullopt, so
    // that packet gets no jump check.
    PerSlot<bool> seen{};
    for (auto _ : state) {
        // Both are cleared on every pass. Otherwise the last sequence of one pass would be
        // compared with the first of the next and reported as a jump.
        section->Reset();
        seen.fill(false);
        for (std::size_t start : stream.starts) {
            const uint8_t* p = stream.bytes.data() + start;
            const ch10::PacketHeader h = ch10::PacketHeader::DecodeUnchecked(p);
            // The view may reach to the stream's end, but it is bounded by the header's own packet
            // length.
            const ch10::PacketView view = ch10::PacketView::Of(p, stream.bytes.size() - start, h.packetLength);
            const int slot = h.channelId;
            // A reference into the section state. It is read for this packet's check and then
            // overwritten with its sequence after the check.
            uint8_t& previous = section->SequenceRecord(slot, 0, h.dataType);
            // Cleared for each packet, so `textBytes` adds only the text that this packet's checks
            // wrote.
            findings.clear();
            errors->BeginPacket();
            const HeaderCheckInput in{.header = h,
                                      .view = view,
                                      .slot = slot,
                                      .previousSequence = seen[static_cast<std::size_t>(slot)]
                                                              ? std::optional<uint8_t>(previous)
                                                              : std::nullopt,
                                      .fileDataVersion = 13};
            // The returned marks carry the recorded data checksum, which is stored per slot next.
            const HeaderCheckMarks marks = RunHeaderChecks(*errors, in, findings);
            section->recordedDataChecksum[static_cast<std::size_t>(slot)] = marks.recordedChecksum;
            // The update comes after the check, so the check always compared against the slot's
            // previous packet.
            previous = h.sequence;
            seen[static_cast<std::size_t>(slot)] = true;
            textBytes += findings.size();
        }
        // Keeps the stored checksums observable, so the per-packet work cannot be optimised away.
        benchmark::DoNotOptimize(section->recordedDataChecksum.data());
    }
    return textBytes;
}

void BM_HeaderCheckStep(benchmark::State& state) {
    const auto packetLength = static_cast<uint32_t>(state.range(0));
    const auto checksum = static_cast<ch10fix::Checksum>(state.range(1));
    const Stream stream(packetLength, checksum);
    // MaxLog 0 writes every text, so any finding in the clean stream shows up as nonzero text
    // bytes.
    if (RunSteps(state, stream, 0) != 0) state.SkipWithError("a well-formed packet gave a finding");
    // Throughput counts the whole stream once for each iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.bytes.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.starts.size()));
    state.counters["packets"] = static_cast<double>(stream.starts.size());
}

void BM_HeaderCheckStepFaulty(benchmark::State& state) {
    // Small 200-byte Sum32 packets, so finding handling dominates the time rather than checksum
    // work over bodies.
    const Stream stream(200, ch10fix::Checksum::Sum32, true);
    const std::size_t written = RunSteps(state, stream, static_cast<int32_t>(state.range(0)));
    if (written == 0) state.SkipWithError("the faulty stream gave no finding");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.starts.size()));
    // The average text written per pass, which lets the MaxLog 0 and 1 runs be compared directly.
    state.counters["text_bytes"] = static_cast<double>(written) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_HeaderCheckStepFaulty)->ArgNames({"maxlog"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The second argument is cast straight to the fixture's Checksum enum, so each value selects one
// checksum kind.
BENCHMARK(BM_HeaderCheckStep)
    ->ArgNames({"packet", "checksum"})
    ->Args({4096, 3})
    ->Args({200, 3})
    ->Args({4096, 1})
    ->Args({200, 1})
    ->Args({4096, 2})
    ->Args({200, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
