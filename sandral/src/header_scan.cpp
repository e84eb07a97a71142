/*
 * Finds packet headers in a ScanWindow. NearestHeader tests only positions holding a 0x25 byte.
 * PacketChain::Next tests every 4-byte step at the phase of the last packet found. When it reaches
 * that packet's end, it takes the nearest header at any phase, which sets a new phase and a new
 * end. The chain's two offsets carry over from one window to the next.
 */
#include "header_scan.h"

#include <algorithm>
#include <cstring>

#include "ch10/packet_header.h"
#include "header_test.h"

namespace sandral {

bool ScanWindow::HeaderAt(int64_t offset) const { return check_packet_header(At(offset), HeldFrom(offset)); }

std::optional<FoundHeader> ScanWindow::NearestHeader(int64_t from, int64_t last) const {
    for (int64_t c = from; c <= last;) {
        if (const auto h = Header(c)) return FoundHeader{c, *h};
        // Only a sync byte can start a header.
        const void* sync = std::memchr(At(c + 1), 0x25, static_cast<std::size_t>(last - c));
        if (!sync) return std::nullopt;
        // Turns the pointer back into a recording offset.
        c = start + (static_cast<const uint8_t*>(sync) - bytes);
    }
    return std::nullopt;
}

std::optional<FoundHeader> PacketChain::Next(const ScanWindow& w, int64_t limit) {
    for (;;) {
        // At or past the end of the last packet followed, the nearest header is searched for from
        // that end, but not before the window start, up to limit - 1.
        if (next_ >= expected_ && expected_ < limit) {
            const auto found = w.NearestHeader(std::max(expected_, w.start), limit - 1);
            if (!found) {
                // With nothing found, both offsets move to limit, so the next window goes on from
                // there.
                next_ = expected_ = limit;
                return std::nullopt;
            }
            // For example, a header at 1000 with length 512 sets the expected end to 1512, and the
            // steps test 1004, 1008 and so on.
            expected_ = found->offset + found->header.packetLength;
            next_ = found->offset + 4;
            return found;
        }
        if (next_ >= limit) return std::nullopt;
        const int64_t at = next_;
        next_ += 4;
        // Positions inside a packet's span are tested too, so a header found there is reported
        // without moving the expected end.
        if (const auto h = w.Header(at)) return FoundHeader{at, *h};
    }
}

}  // namespace sandral
