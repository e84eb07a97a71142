// sandral's stepping over a 256 MiB recording: every packet printed into a
// discarding sink and into a named listing, a channel filter that matches
// nothing, resynchronising
// over 64 MiB of garbage, beside a plain read of the same file in slots.
#include <benchmark/benchmark.h>

#include <climits>
#include <random>
#include <vector>

#include "support/ch10_fixture.h"
#include "tools/sample_recording.h"
#include "sandral.h"
#include "sandral_state.h"
#include "stepping.h"
#include "support/temp_dir.h"

namespace {

// A generated recording and a file of random bytes, written once and shared.
struct Files {
    ch10fix::TempDir dir;
    std::string stream = dir.File("stream.ch10");
    std::string garbage = dir.File("garbage.ch10");
    Files() {
        ch10gen::WriteStream(stream, 256ull << 20);
        ch10fix::Bytes noise(64u << 20);
        // A fixed seed, so the garbage is identical on every run.
        std::mt19937 random(7);
        // 64 MiB of random bytes.
        for (auto& b : noise) b = static_cast<uint8_t>(random());
        ch10fix::WriteFile(garbage, noise);
    }
};

Files& Shared() {
    static Files files;
    return files;
}

// The size lookup is cached, and the open and close that follow clear it.
int64_t SizeOf(const std::string& path) {
    const int64_t size = iSize(path.c_str(), 0);
    const int h = iOpen(path.c_str(), 0);
    iClose(h);  // drops the size cache for the next file
    return size;
}

// `listing` empty: a discarding sink; otherwise a named listing (CR LF).
void Step(benchmark::State& state, const std::string& path, int32_t channel, const std::string& listing = {}) {
    // Measured once, before timing, and reused as the file size on every pass.
    const int64_t size = SizeOf(path);
    for (auto _ : state) {
        // Each pass resets all state, so no position or output carries over.
        sandral::ResetStateForTests();
        sandral::BrowseState& b = sandral::State().browse;
        b.fileSize = size;
        // -1 prints every packet; 0x7FFF matches no channel, so that case times stepping without
        // printing.
        b.channelFilter = channel;
        b.packetCount = INT_MAX;
        if (listing.empty()) b.outputStream.UseDiscard();
        else b.outputStream.OpenFile(listing);
        PlayerStatus status{};
        ZADODOD_Open(path.c_str(), 0, &status);
        sandral::run_decode_loop();
        ZADODOD_Close();
        b.outputStream.Close();
        // Keeps the last printed offset observable, so the loop's work is not optimised away.
        benchmark::DoNotOptimize(b.lastPrintedOffset);
    }
    // The rate counts the whole file for each pass, garbage included.
    state.SetBytesProcessed(state.iterations() * size);
    // Clears state after the run for the benchmarks that follow.
    sandral::ResetStateForTests();
}

void BM_StepPrintingEveryPacket(benchmark::State& state) { Step(state, Shared().stream, -1); }
void BM_StepPrintingToNamedListing(benchmark::State& state) {
    Step(state, Shared().stream, -1, Shared().dir.File("list_1.txt"));
}
void BM_StepFilterMatchingNothing(benchmark::State& state) { Step(state, Shared().stream, 0x7FFF); }
void BM_ResynchroniseOverGarbage(benchmark::State& state) { Step(state, Shared().garbage, -1); }

void BM_PlainSlotReads(benchmark::State& state) {
    const std::string& path = Shared().stream;
    // Slots of 0x80000 bytes (512 KiB).
    std::vector<char> slot(0x80000);
    int64_t total = 0;
    for (auto _ : state) {
        const int h = iOpen(path.c_str(), 0);
        int n;
        // Reset on each pass, so `total` holds a single read of the file.
        total = 0;
        while ((n = iRead(h, slot.data(), static_cast<int>(slot.size()))) > 0) total += n;
        iClose(h);
    }
    state.SetBytesProcessed(state.iterations() * total);
}

BENCHMARK(BM_StepPrintingEveryPacket)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StepPrintingToNamedListing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StepFilterMatchingNothing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResynchroniseOverGarbage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSlotReads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
