#include "header_scan.h"

#include <algorithm>
#include <cstring>

#include "ch10/packet_header.h"
#include "header_test.h"

namespace sandral {

bool ScanWindow::HeaderAt(int64_t offset) const { return check_packet_header(At(offset), HeldFrom(offset)); }

int64_t ScanWindow::NearestHeader(int64_t from, int64_t last) const {
    for (int64_t c = from; c <= last;) {
        if (HeaderAt(c)) return c;
        // Only a sync byte can start a header.
        const void* sync = std::memchr(At(c + 1), 0x25, static_cast<std::size_t>(last - c));
        if (!sync) return -1;
        c = start + (static_cast<const uint8_t*>(sync) - bytes);
    }
    return -1;
}

int64_t PacketChain::Next(const ScanWindow& w, int64_t limit) {
    for (;;) {
        if (next_ >= expected_ && expected_ < limit) {
            const int64_t h = w.NearestHeader(std::max(expected_, w.start), limit - 1);
            if (h < 0) {
                next_ = expected_ = limit;
                return -1;
            }
            expected_ = h + ch10::ReadLe32(w.At(h) + 4);
            next_ = h + 4;
            return h;
        }
        if (next_ >= limit) return -1;
        const int64_t at = next_;
        next_ += 4;
        if (w.HeaderAt(at)) return at;
    }
}

}  // namespace sandral
