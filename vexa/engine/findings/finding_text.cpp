/*
 * Makes a finding's text from its stored format and values only when it is written. AppendTo scans
 * the format and copies the literal runs. It hands each conversion, with the next value, to
 * AppendValue, which converts the value to the type that the conversion and its "l" count ask for.
 * Plain integer conversions are made by hand; every other one goes to platform::AppendFormat.
 */
#include "engine/findings/finding_text.h"

#include <cstring>

#include "platform/format.h"

namespace vexa {

namespace {

constexpr const char* kIntegerConversions = "diouxXc";
constexpr const char* kRealConversions = "fFeEgGaA";

// The '\0' test matters: strchr finds a set's own terminator, so without it the end of a spec
// would count as a conversion.
bool OneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// The integer conversions the findings use ("%d", "%04x", "%3d", "%-5u"):
// flags 0 and -, a width, no precision, d, i, u, x or X. Made here, as
// printf would, because a faulty recording writes millions of them; false
// for any other spec, which printf then makes.
bool AppendPlainInteger(std::string& out, const char* spec, bool negative, unsigned long long magnitude) {
    const char* q = spec + 1;
    bool left = false, zeros = false;
    // Both flags may appear; "-" wins in the output, as printf ignores 0 with it, so "%-05d" of 7
    // gives "7    ".
    for (; *q == '-' || *q == '0'; ++q) (*q == '-' ? left : zeros) = true;
    int width = 0;
    for (; *q >= '0' && *q <= '9'; ++q) {
        width = width * 10 + (*q - '0');
        // A width over 64 is left to printf rather than padded by hand.
        if (width > 64) return false;
    }
    while (*q == 'l') ++q;
    const char conversion = *q;
    // A precision, "h", "+" or "c" ends here and is left to printf. The spec is copied exactly, so
    // q[1] is its terminator.
    if (!OneOf(conversion, "diuxX") || q[1] != '\0') return false;
    const unsigned base = conversion == 'x' || conversion == 'X' ? 16 : 10;
    const char* digitSet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // 24 places hold the 20 decimal digits of the largest 64-bit magnitude.
    std::array<char, 24> digits{};
    std::size_t n = 0;
    do {
        digits[digits.size() - ++n] = digitSet[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    const std::size_t used = n + (negative ? 1 : 0);
    // The padding counts the sign: "%3d" of -7 uses 2 places and pads 1, giving " -7", while
    // "%04d" gives "-007" with the zeros after the sign.
    const std::size_t pad = static_cast<std::size_t>(width) > used ? static_cast<std::size_t>(width) - used : 0;
    if (!left && !zeros) out.append(pad, ' ');
    if (negative) out += '-';
    if (!left && zeros) out.append(pad, '0');
    out.append(digits.data() + digits.size() - n, n);
    if (left) out.append(pad, ' ');
    return true;
}

}  // namespace

long long FindingText::AsSigned(std::size_t i) const {
    switch (kinds_[i]) {
        case Kind::Signed: return values_[i].i;
        case Kind::Unsigned: return static_cast<long long>(values_[i].u);
        case Kind::Real: return static_cast<long long>(values_[i].d);
        default: return 0;
    }
}

unsigned long long FindingText::AsUnsigned(std::size_t i) const {
    // A negative signed value wraps, and AppendValue then narrows it, so -1 under "%x" becomes
    // ffffffff.
    return kinds_[i] == Kind::Unsigned ? values_[i].u : static_cast<unsigned long long>(AsSigned(i));
}

double FindingText::AsReal(std::size_t i) const {
    switch (kinds_[i]) {
        case Kind::Signed: return static_cast<double>(values_[i].i);
        case Kind::Unsigned: return static_cast<double>(values_[i].u);
        case Kind::Real: return values_[i].d;
        default: return 0;
    }
}

// The format's checks do not reach a runtime spec; each branch hands it the
// exact type its conversion and length ask for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
void FindingText::AppendValue(std::string& out, std::size_t i, const char* spec, char conversion, int longs) const {
    // A missing value, or one that is not text, prints as an empty string.
    if (conversion == 's') {
        platform::AppendFormat(out, spec, kinds_[i] == Kind::Text && values_[i].s ? values_[i].s : "");
    } else if (OneOf(conversion, kRealConversions)) {
        platform::AppendFormat(out, spec, AsReal(i));
    } else if (conversion == 'd' || conversion == 'i' || conversion == 'c') {
        // Narrowing to int or long mirrors what printf would read: 0x100000001 under "%d" prints
        // 1.
        const long long v = longs >= 2 ? AsSigned(i)
                            : longs == 1 ? static_cast<long>(AsSigned(i))
                                         : static_cast<int>(AsSigned(i));
        // Negating in unsigned keeps the most negative value from overflowing; -5 gives 5.
        const unsigned long long magnitude =
            v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        if (AppendPlainInteger(out, spec, v < 0, magnitude)) return;
        if (longs >= 2) platform::AppendFormat(out, spec, v);
        else if (longs == 1) platform::AppendFormat(out, spec, static_cast<long>(v));
        else platform::AppendFormat(out, spec, static_cast<int>(v));
    } else {
        const unsigned long long v = longs >= 2   ? AsUnsigned(i)
                                     : longs == 1 ? static_cast<unsigned long>(AsUnsigned(i))
                                                  : static_cast<unsigned>(AsUnsigned(i));
        if (AppendPlainInteger(out, spec, false, v)) return;
        if (longs >= 2) platform::AppendFormat(out, spec, v);
        else if (longs == 1) platform::AppendFormat(out, spec, static_cast<unsigned long>(v));
        else platform::AppendFormat(out, spec, static_cast<unsigned>(v));
    }
}
#pragma GCC diagnostic pop

void FindingText::AppendTo(std::string& out) const {
    // A text without values is a plain text, whatever it holds.
    if (count_ == 0) {
        // Here a "%" is printed as it stands, so a text such as "100%" with no values needs no
        // escaping.
        out.append(format_);
        return;
    }
    std::size_t next = 0;
    for (const char* p = format_; *p != '\0';) {
        const char* percent = std::strchr(p, '%');
        if (!percent) {
            out.append(p);
            return;
        }
        out.append(p, percent);
        if (percent[1] == '%') {
            out += '%';
            p = percent + 2;
            continue;
        }
        // Flags, width, precision and length, then the conversion.
        const char* q = percent + 1;
        while (OneOf(*q, "-+ #0")) ++q;
        while (*q >= '0' && *q <= '9') ++q;
        if (*q == '.') ++q;
        while (*q >= '0' && *q <= '9') ++q;
        // Each "l" raises longs and each "h" is skipped, so "%lld" gives 2 and "%hd" gives 0.
        int longs = 0;
        while (*q == 'l' || *q == 'h') longs += *q++ == 'l' ? 1 : 0;
        const char conversion = *q;
        const bool known = conversion == 's' || OneOf(conversion, kIntegerConversions) ||
                           OneOf(conversion, kRealConversions);
        std::array<char, 32> spec{};
        // The spec runs from "%" through the conversion, so "%04x" has a length of 5. The length
        // must leave room for the zero that the zeroed array keeps after memcpy.
        const auto length = static_cast<std::size_t>(q - percent) + 1;
        // A conversion that is unknown, too long, or has no value left is copied literally. A "%"
        // at the format's end stops at the terminator, so the loop ends.
        if (!known || next >= count_ || length >= spec.size()) {
            // Not a conversion this text can fill: kept as it stands.
            out.append(percent, conversion == '\0' ? q : q + 1);
            p = conversion == '\0' ? q : q + 1;
            continue;
        }
        std::memcpy(spec.data(), percent, length);
        // Values are used in the order of their conversions.
        AppendValue(out, next++, spec.data(), conversion, longs);
        p = q + 1;
    }
}

std::string FindingText::Str() const {
    std::string out;
    AppendTo(out);
    return out;
}

}  // namespace vexa
