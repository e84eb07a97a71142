// Packets listed per second (Verbose block with one finding; compact row
// with its tail), written to a file, and CountError calls per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "support/ch10_fixture.h"
#include "engine/output/engine_host.h"
#include "engine/findings/error_accounting.h"
#include "engine/output/packet_listing.h"
#include "engine/output/run_outputs.h"
#include "support/temp_dir.h"

namespace {

using namespace vexa;

// One fixed packet and an open output file, reused on every listing call.
struct Setup {
    ch10fix::TempDir dir;
    ch10fix::Bytes bytes;
    PacketListingInput in;
    RunOutputs outputs;
    std::unique_ptr<ErrorAccounting> errors = std::make_unique<ErrorAccounting>();
    ListingState listing;
    SilentEngineHost host;

    explicit Setup(bool spaceDelimited) {
        ch10fix::PacketSpec s;
        s.channelId = 3;
        s.dataType = 0x09;
        s.sequence = 7;
        s.csdw = (1u << 30) | (1u << 28) | (2u << 24) | (1u << 18) | 0x1a;
        s.body = ch10fix::Bytes(512, 0x55);
        bytes = ch10fix::BuildPacket(s);
        in.header = ch10::PacketHeader::DecodeUnchecked(bytes.data());
        in.view = ch10::PacketView::Of(bytes.data(), bytes.size(), in.header.packetLength);
        in.csdw = ch10::ChannelSpecificWord(in.view, in.header);
        in.slot = 3;
        in.slotPacketCount = 1000;
        // Above 2^32, so the offset text takes its widest form.
        in.packetOffset = 0x1000000a0;
        in.dataTypeName = "PCM Format 1";
        in.relTimeText = "1234567890";
        in.irigTimeText = "337:08:01:02.345678";
        in.rtcDelta = 12345;
        // A fixed finding text, so the Verbose block always prints one finding.
        in.findingText = "Error 42: Channel 3 sequence number 7, expected 6\r\n";
        OutputOpenRequest r;
        r.outputPath = dir.File("bench.log");
        r.spaceDelimited = spaceDelimited;
        // Opens bench.log in the temp dir; the listing calls below append to it.
        outputs.OpenOutputFiles(r, host);
    }
};

void BM_VerboseBlockWithFinding(benchmark::State& state) {
    Setup s(false);
    ListingOptions o;
    o.listingOn = true;
    for (auto _ : state) {
        // A nonzero return from ListPacket is a write failure and stops the run.
        if (ListPacket(s.in, o, s.outputs, *s.errors, s.listing, s.host) != 0) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VerboseBlockWithFinding);

void BM_CompactRowWithTail(benchmark::State& state) {
    Setup s(true);
    ListingOptions o;
    o.listingOn = true;
    o.spaceDelimited = true;
    s.errors->BeginPacket();
    // Counted once before the loop and never reset, so every row lists the same three errors in
    // its tail.
    for (uint32_t n : {42u, 45u, 46u}) s.errors->CountError(3, n);
    for (auto _ : state) {
        if (ListPacket(s.in, o, s.outputs, *s.errors, s.listing, s.host) != 0) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompactRowWithTail);

void BM_CountError(benchmark::State& state) {
    auto errors = std::make_unique<ErrorAccounting>();
    // With a cap of 3, repeats past the third on a channel take the over-limit path.
    errors->maxSameErrorPerChannel = 3;
    uint32_t n = 0;
    for (auto _ : state) {
        // A new packet every 8 calls, so the per-packet counts are cleared regularly.
        if ((n & 7) == 0) errors->BeginPacket();
        // Channel cycles through 0..255 and error number through 1..176, so the pairs rarely
        // repeat within a packet.
        benchmark::DoNotOptimize(errors->CountError(static_cast<int>(n & 0xFF), 1 + (n % 176)));
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CountError);

}  // namespace

BENCHMARK_MAIN();
