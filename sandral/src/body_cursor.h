#pragma once
// Reads a packet's bytes in order, each read checked against the view as
// it is made. A read that does not fit takes nothing, answers 0 and marks
// the cursor truncated; every read after it answers 0 too. A decoder reads
// a record's fixed part, asks once whether it was all there, and prints
// what it has.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ch10/little_endian.h"
#include "ch10/packet_view.h"

namespace sandral {

class BodyCursor {
public:
    explicit BodyCursor(const ch10::PacketView& view, std::size_t at = 0) : view_(view), at_(at) {}

    uint8_t U8() { return Fits(1) ? view_.data()[Take(1)] : 0; }
    uint16_t U16() { return Fits(2) ? ch10::ReadLe16(view_.data() + Take(2)) : 0; }
    uint32_t U32() { return Fits(4) ? ch10::ReadLe32(view_.data() + Take(4)) : 0; }
    uint64_t U64() { return Fits(8) ? ch10::ReadLe64(view_.data() + Take(8)) : 0; }
    // Up to `n` bytes, as many as the view holds; fewer than `n` marks the
    // cursor truncated.
    std::span<const uint8_t> Bytes(std::size_t n) {
        const std::span<const uint8_t> got = truncated_ ? std::span<const uint8_t>() : view_.Slice(at_, n);
        if (got.size() < n) truncated_ = true;
        at_ += got.size();
        return got;
    }
    void Skip(std::size_t n) { Bytes(n); }

    bool Truncated() const { return truncated_; }
    std::size_t Offset() const { return at_; }

private:
    bool Fits(std::size_t n) {
        if (!truncated_ && !view_.Has(at_, n)) truncated_ = true;
        return !truncated_;
    }
    std::size_t Take(std::size_t n) {
        const std::size_t at = at_;
        at_ += n;
        return at;
    }

    ch10::PacketView view_;
    std::size_t at_;
    bool truncated_ = false;
};

}  // namespace sandral
