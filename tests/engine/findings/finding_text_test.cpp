// A finding text made when written must read as the formatted text would.
#include "engine/findings/finding_text.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <string>
#include <vector>

#include "platform/format.h"

namespace {

using vexa::FindingText;

TEST(FindingText, ReadsAsTheFormattedText) {
    const int64_t big = -1234567890123;
    const struct {
        FindingText text;
        std::string expected;
    } cases[] = {
        {FindingText("Error 115: at frame position %d: Frame ID = %d, recorded (%.0f), computed (%.0f), delta = "
                     "(%.0f) \r\n", 7, -1, 123456789012.4, 9.5e12, 0.5),
         platform::Format("Error 115: at frame position %d: Frame ID = %d, recorded (%.0f), computed (%.0f), delta = "
                          "(%.0f) \r\n", 7, -1, 123456789012.4, 9.5e12, 0.5)},
        {FindingText("recorded is %04x%02x, TMATS info is %x", 0xEBu, 0x9u, 0xFE6B2840u),
         platform::Format("recorded is %04x%02x, TMATS info is %x", 0xEBu, 0x9u, 0xFE6B2840u)},
        {FindingText("(%20d milsec) at %3d", -2147483647 - 1, 5),
         platform::Format("(%20d milsec) at %3d", -2147483647 - 1, 5)},
        {FindingText("counter %" PRId64 " at 0x%" PRIx64 ".", big, uint64_t{0x123456789}),
         platform::Format("counter %" PRId64 " at 0x%" PRIx64 ".", big, uint64_t{0x123456789})},
        {FindingText("for %s, %u%% done", "IRIG-B", 12u), platform::Format("for %s, %u%% done", "IRIG-B", 12u)},
        // Without values the format is the text as it stands.
        {FindingText("100% plain %d %%"), "100% plain %d %%"},
        // A value of another type is given as the conversion asks.
        {FindingText("%d and %.1f", 2.75, 3), "2 and 3.0"},
        // A conversion without a value is kept.
        {FindingText("%d then %x", 4), "4 then %x"},
        {FindingText(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text.Str(), c.expected);
    std::string out = "kept ";
    cases[2].text.AppendTo(out);
    EXPECT_EQ(out, "kept " + cases[2].expected);
    EXPECT_TRUE(FindingText().Empty());
    EXPECT_FALSE(cases[5].text.Empty());
}

// The integer conversions made without printf, against printf.
TEST(FindingText, IntegerConversionsReadAsPrintf) {
    const int intMin = -2147483647 - 1;
    const struct {
        FindingText text;
        std::string expected;
    } cases[] = {
        {FindingText("%d|%d|%d", 0, -7, intMin), platform::Format("%d|%d|%d", 0, -7, intMin)},
        {FindingText("%05d|%-5d|%5d|%02d", -42, -42, -42, 123456),
         platform::Format("%05d|%-5d|%5d|%02d", -42, -42, -42, 123456)},
        {FindingText("%-8d|%3d|%i", 9, 1234, 5), platform::Format("%-8d|%3d|%i", 9, 1234, 5)},
        {FindingText("%x|%X|%08x|%04x|%02x", 0xABCDEFu, 0xABCDEFu, 0u, 0x12345u, 0x9u),
         platform::Format("%x|%X|%08x|%04x|%02x", 0xABCDEFu, 0xABCDEFu, 0u, 0x12345u, 0x9u)},
        {FindingText("%u|%lu|%llx|%ld", 4294967295u, 18446744073709551615ul, 0xFEDCBA9876543210ull, -5l),
         platform::Format("%u|%lu|%llx|%ld", 4294967295u, 18446744073709551615ul, 0xFEDCBA9876543210ull, -5l)},
        // A negative value for an unsigned conversion, as the value's own
        // 32 bits.
        {FindingText("%x|%u", -1, -2), platform::Format("%x|%u", 0xFFFFFFFFu, 0xFFFFFFFEu)},
        // Specs made by printf: sign and alternate flags, precision, short.
        {FindingText("%+d|% d|%#x|%.3d", 5, 5, 255u, 7), platform::Format("%+d|% d|%#x|%.3d", 5, 5, 255u, 7)},
        {FindingText("%hd|%o|%c", 70000, 8u, 65), platform::Format("%hd|%o|%c", static_cast<short>(70000), 8u, 65)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text.Str(), c.expected);
}

}  // namespace
