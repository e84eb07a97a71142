/*
 * check_packet_header accepts bytes as a packet header by sync word, length range and header
 * checksum, reading each through a view bounded by the bytes held. parse_hex_offset turns offset
 * texts into numbers.
 */
#include "header_test.h"

#include "ch10/packet_header.h"
#include "ch10/packet_view.h"

namespace sandral {

bool check_packet_header(const uint8_t* header, std::size_t bytesHeld) {
    const ch10::PacketView view(header, bytesHeld);
    if (view.U16(0) != ch10::kPacketSync) return false;
    // A length beyond the bytes held reads as 0, which the next test rejects.
    const uint32_t length = view.U32(4).value_or(0);
    // 0x80000 is 524288 bytes.
    if (length == 0 || length > 0x80000) return false;
    // The checksum word is the header's last: held, the words it covers are too.
    const auto checksum = view.U16(22);
    return checksum && ch10::ComputeHeaderChecksum(header) == *checksum;
}

uint64_t parse_hex_offset(const char* text) {
    if (!text) return 0;
    // The prefix is dropped only at the very start, so "0x" alone is an empty text and gives 0.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    uint64_t value = 0;
    for (; *text; ++text) {
        const char c = *text;
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return 0;
        // The value wraps modulo 2^64; for example, "1F" gives 31.
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace sandral
