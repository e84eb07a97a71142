// sandral's listing of recordings without time packets, of 8,000, 16,000
// and 32,000 packets: every packet printed searches back for a time
// reference, so the time grows with the packets only while the searches
// do not walk the same bytes again.
#include <benchmark/benchmark.h>

#include <climits>
#include <map>
#include <string>

#include "sandral.h"
#include "sandral_state.h"
#include "stepping.h"
#include "support/ch10_fixture.h"
#include "support/temp_dir.h"

namespace {

// Recordings generated on demand and cached by packet count, so each size is written once.
struct Files {
    ch10fix::TempDir dir;
    std::map<int, std::string> paths;
    const std::string& Of(int packets) {
        // If the count was added before, the existing path is returned without rewriting the file.
        auto [at, added] = paths.try_emplace(packets);
        if (!added) return at->second;
        ch10fix::Bytes bytes;
        for (int k = 0; k < packets; ++k) {
            ch10fix::PacketSpec spec;
            // Channels 2 and 3 alternate, with counter stamps 10,000 apart and a 76-byte body
            // filled with k's low byte. No packet of any other data type is written.
            spec.channelId = static_cast<uint16_t>(2 + k % 2);
            spec.dataType = 0x09;
            spec.rtc = static_cast<uint64_t>(k) * 10000;
            spec.body.assign(76, static_cast<uint8_t>(k));
            ch10fix::Append(bytes, ch10fix::BuildPacket(spec));
        }
        at->second = dir.File("untimed-" + std::to_string(packets) + ".c10");
        ch10fix::WriteFile(at->second, bytes);
        return at->second;
    }
};

void BM_ListingWithoutTimePackets(benchmark::State& state) {
    // Static, so files built for one argument stay available while the other arguments run.
    static Files files;
    const std::string& path = files.Of(static_cast<int>(state.range(0)));
    const int64_t size = iSize(path.c_str(), 0);
    for (auto _ : state) {
        sandral::ResetStateForTests();
        sandral::BrowseState& b = sandral::State().browse;
        // Unlike the other stepping benchmarks, the path is also set here, which gives the listing
        // a recording to search back through.
        b.recordingPath = path;
        b.fileSize = size;
        b.channelFilter = -1;
        b.packetCount = INT_MAX;
        // A discarding sink, so the time is spent on stepping and time searches rather than on
        // writing.
        b.outputStream.UseDiscard();
        PlayerStatus status{};
        ZADODOD_Open(path.c_str(), 0, &status);
        sandral::run_decode_loop();
        ZADODOD_Close();
    }
    state.counters["packets"] = static_cast<double>(state.range(0));
    // kInvert turns the per-second packet rate into time per packet; constant time per packet
    // across the three sizes means the searches are not rescanning earlier bytes.
    state.counters["us_per_packet"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
// Each size doubles the previous one, so growth faster than linear stands out.
BENCHMARK(BM_ListingWithoutTimePackets)->Arg(8000)->Arg(16000)->Arg(32000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
