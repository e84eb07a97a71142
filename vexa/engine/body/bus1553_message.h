#pragma once
// The intra-packet header of a MIL-STD-1553 message, read by the channel
// word's walk over the messages and by the body check it carries. The reader
// is defined with that walk (channel_word_checks.cpp).
#include <cstddef>
#include <cstdint>
#include <optional>

#include "ch10/packet_view.h"

namespace vexa {

constexpr std::size_t kBusMessageHeaderSize = 14;

// The intra-packet header of one MIL-STD-1553 message.
struct BusMessageHeader {
    uint64_t stamp = 0;  // low 48 bits: counter ticks
    uint16_t blockStatus = 0;
    uint16_t gapTimes = 0;
    uint16_t length = 0;  // bytes of message data that follow
};
// None unless all 14 bytes at `at` are inside the view.
std::optional<BusMessageHeader> ReadBusMessageHeader(const ch10::PacketView& view, std::size_t at);

}  // namespace vexa
