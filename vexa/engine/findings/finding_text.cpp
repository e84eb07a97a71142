#include "engine/findings/finding_text.h"

#include <cstring>

#include "platform/format.h"

namespace vexa {

namespace {

constexpr const char* kIntegerConversions = "diouxXc";
constexpr const char* kRealConversions = "fFeEgGaA";

bool OneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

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
    if (conversion == 's') {
        platform::AppendFormat(out, spec, kinds_[i] == Kind::Text && values_[i].s ? values_[i].s : "");
    } else if (OneOf(conversion, kRealConversions)) {
        platform::AppendFormat(out, spec, AsReal(i));
    } else if (conversion == 'd' || conversion == 'i' || conversion == 'c') {
        if (longs >= 2) platform::AppendFormat(out, spec, AsSigned(i));
        else if (longs == 1) platform::AppendFormat(out, spec, static_cast<long>(AsSigned(i)));
        else platform::AppendFormat(out, spec, static_cast<int>(AsSigned(i)));
    } else {
        if (longs >= 2) platform::AppendFormat(out, spec, AsUnsigned(i));
        else if (longs == 1) platform::AppendFormat(out, spec, static_cast<unsigned long>(AsUnsigned(i)));
        else platform::AppendFormat(out, spec, static_cast<unsigned>(AsUnsigned(i)));
    }
}
#pragma GCC diagnostic pop

void FindingText::AppendTo(std::string& out) const {
    // A text without values is a plain text, whatever it holds.
    if (count_ == 0) {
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
        int longs = 0;
        while (*q == 'l' || *q == 'h') longs += *q++ == 'l' ? 1 : 0;
        const char conversion = *q;
        const bool known = conversion == 's' || OneOf(conversion, kIntegerConversions) ||
                           OneOf(conversion, kRealConversions);
        std::array<char, 32> spec{};
        const auto length = static_cast<std::size_t>(q - percent) + 1;
        if (!known || next >= count_ || length >= spec.size()) {
            // Not a conversion this text can fill: kept as it stands.
            out.append(percent, conversion == '\0' ? q : q + 1);
            p = conversion == '\0' ? q : q + 1;
            continue;
        }
        std::memcpy(spec.data(), percent, length);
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
