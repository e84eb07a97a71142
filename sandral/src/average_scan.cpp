/*
 * Estimates an average packet size by scanning a recording from its start and averaging the gaps
 * between the offsets of matching packets. CollectPacketOffsets reads the file in
 * kWalkWindow-sized windows into one buffer kept in the browse state, resynchronising on the
 * nearest header wherever a packet's end holds none. AverageLimit picks how many offsets to
 * collect, from the last request's mode and skip. average_packet_size ties these together using
 * the browse state's recording path.
 */
#include "average_scan.h"

#include <algorithm>
#include <memory>

#include "ch10/data_type.h"
#include "ch10/packet_header.h"
#include "channel_walk.h"
#include "header_scan.h"
#include "sandral_state.h"
#include "window_reader.h"

namespace sandral {

namespace {

// The buffer is allocated on first use and kept in the browse state, so every scan reuses the same
// kWalkWindow bytes.
uint8_t* AverageBuffer() {
    BrowseState& b = State().browse;
    if (!b.averageBuffer) b.averageBuffer = std::make_unique<uint8_t[]>(kWalkWindow);
    return b.averageBuffer.get();
}

}  // namespace

std::vector<int64_t> CollectPacketOffsets(const std::string& path, int channel, int limit) {
    std::vector<int64_t> offsets;
    const int handle = OpenForScan(path.c_str());
    if (handle < 0) return offsets;
    uint8_t* buf = AverageBuffer();
    // A limit of 0 or below asks for nothing, so the loop never runs and an empty list comes back
    // once the file is opened and closed.
    const auto wanted = static_cast<std::size_t>(std::clamp(limit, 0, kAverageMaxOffsets));
    int64_t pos = 0;
    for (int window = 0; window < kAverageMaxWindows && offsets.size() < wanted; ++window) {
        if (GotoOffset(handle, pos) < 0) break;
        const int held = ReadWindow(handle, buf, kWalkWindow);
        // Fewer than 24 bytes cannot hold a packet header, so a short tail ends the scan.
        if (held < 24) break;
        const ScanWindow w{buf, pos, held};
        int64_t i = pos;
        while (i + 24 <= pos + held && offsets.size() < wanted) {
            // Where a packet ends without a header the nearest one takes
            // over, so packets past damaged bytes keep being found.
            const auto nearest = w.NearestHeader(i, pos + held - 24);
            if (!nearest) {
                // No header starts anywhere up to the last whole 24 bytes held, so the next window
                // begins at the first offset not yet tried; with pos 0 and a full 2097152-byte
                // window that is 2097129.
                i = pos + held - 23;
                break;
            }
            const int64_t at = nearest->offset;
            const ch10::PacketHeader& h = nearest->header;
            const bool setup = h.channelId == 0 && h.dataType == ch10::Code(ch10::DataType::ComputerF1);
            if (!setup && (channel < 0 || channel == static_cast<int>(h.channelId))) offsets.push_back(at);
            // The packet's end can lie past this window; the loop then stops and the next window
            // seeks straight to it.
            i = at + h.packetLength;
        }
        pos = i;
    }
    CloseScan(handle);
    return offsets;
}

uint32_t AverageFromOffsets(const std::vector<int64_t>& offsets) {
    // With fewer than two offsets there is no gap to average.
    if (offsets.size() < 2) return kAverageBase;
    uint32_t sum = 0;
    for (std::size_t k = 1; k < offsets.size(); ++k)
        sum += static_cast<uint32_t>(offsets[k]) - static_cast<uint32_t>(offsets[k - 1]);
    sum += kAverageBase;
    return sum / static_cast<uint32_t>(offsets.size() - 1);
}

int AverageLimit(int channel, int lastRequestMode, int lastRequestSkip) {
    // After a mode-0 request that skipped more than one packet, one more offset than the skip is
    // collected; INT32_MAX is returned as it is, since adding one would overflow. Otherwise 100
    // offsets are collected across all channels, or 10 for one channel.
    if (lastRequestMode == 0 && lastRequestSkip > 1) return lastRequestSkip == INT32_MAX ? INT32_MAX : lastRequestSkip + 1;
    return channel < 0 ? 100 : 10;
}

int average_packet_size(int channel) {
    const BrowseState& b = State().browse;
    const int limit = AverageLimit(channel, b.lastRequestMode, b.lastRequestSkip);
    return static_cast<int>(AverageFromOffsets(CollectPacketOffsets(b.recordingPath, channel, limit)));
}

}  // namespace sandral
