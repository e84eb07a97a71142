#pragma once
// A finding's text kept as its printf format and values, made only when the
// text is written: on a faulty recording most findings are dropped by the
// limits, and formatting them all cost far more than the checks.
#include <array>
#include <cstdint>
#include <string>

namespace vexa {

// One value of a finding's text, kept with its type.
class FindingValue {
public:
    FindingValue() = default;
    FindingValue(int v) : kind_(Kind::Signed), i_(v) {}
    FindingValue(long v) : kind_(Kind::Signed), i_(v) {}
    FindingValue(long long v) : kind_(Kind::Signed), i_(v) {}
    FindingValue(unsigned v) : kind_(Kind::Unsigned), u_(v) {}
    FindingValue(unsigned long v) : kind_(Kind::Unsigned), u_(v) {}
    FindingValue(unsigned long long v) : kind_(Kind::Unsigned), u_(v) {}
    FindingValue(double v) : kind_(Kind::Real), d_(v) {}
    FindingValue(const char* v) : kind_(Kind::Text), s_(v) {}  // a text that outlives the finding

    // Appends the value by one conversion `spec` ("%04x", "%.0f"...), given
    // the type the conversion asks for whatever the value's own.
    void AppendAs(std::string& out, const char* spec, char conversion, int longs) const;

private:
    enum class Kind : uint8_t { None, Signed, Unsigned, Real, Text };
    long long AsSigned() const;
    unsigned long long AsUnsigned() const;
    double AsReal() const;

    Kind kind_ = Kind::None;
    union {
        long long i_ = 0;
        unsigned long long u_;
        double d_;
        const char* s_;
    };
};

class FindingText {
public:
    static constexpr std::size_t kMaxValues = 6;

    FindingText() = default;
    // `format` is a literal: it is read when the text is written. Without
    // values it is the text as it stands.
    template <class... V>
    explicit FindingText(const char* format, V... values) : format_(format), count_(sizeof...(V)) {
        static_assert(sizeof...(V) <= kMaxValues, "a finding text takes at most kMaxValues values");
        values_ = {FindingValue(values)...};
    }

    void AppendTo(std::string& out) const;
    std::string Str() const;
    bool Empty() const { return format_[0] == '\0'; }

private:
    const char* format_ = "";
    std::array<FindingValue, kMaxValues> values_{};
    uint8_t count_ = 0;
};

}  // namespace vexa
