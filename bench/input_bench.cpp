// Sequential reads through the input calls against a plain and a segmented
// copy of the same recording.
#include <benchmark/benchmark.h>

#include <vector>

#include "support/ch10_fixture.h"
#include "support/temp_dir.h"
#include "tessin.h"

namespace {

struct Recording {
    ch10fix::TempDir dir;
    std::string plain;
    std::string segmented;
    std::size_t bytes = 0;
    Recording() {
        // 64 MiB of bytes set to i*31, truncated to 8 bits.
        ch10fix::Bytes data(64u << 20);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31);
        plain = dir.File("plain.ch10");
        ch10fix::WriteFile(plain, data);
        // The same bytes are split into files of 5 MiB. Only the first file's path is opened, but
        // the byte count below still credits the full 64 MiB.
        auto paths = ch10fix::WriteSegmentSet(dir.Path(), "D0001", ".ch10", data, std::size_t{5} << 20);
        segmented = paths.front();
        bytes = data.size();
    }
};

Recording& Shared() {
    // Built once, on first use by either benchmark, so both read identical data and the files are
    // written outside timed loops.
    static Recording r;
    return r;
}

void ReadAll(benchmark::State& state, const std::string& path) {
    // 0xFC000 bytes (1,032,192) per read call.
    std::vector<char> buf(0xFC000);
    for (auto _ : state) {
        // Reopened on every iteration, so each pass reads from offset 0.
        int h = iOpen(path.c_str(), 0);
        long total = 0;
        int n;
        while ((n = iRead(h, buf.data(), static_cast<int>(buf.size()))) > 0) total += n;
        iClose(h);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Shared().bytes));
}

void BM_PlainFile(benchmark::State& s) { ReadAll(s, Shared().plain); }
void BM_SegmentSet(benchmark::State& s) { ReadAll(s, Shared().segmented); }

}  // namespace

BENCHMARK(BM_PlainFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegmentSet)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
