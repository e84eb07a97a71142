#pragma once
// A finding's text kept as its printf format and values, made only when the
// text is written: on a faulty recording most findings are dropped by the
// limits, and formatting them all cost far more than the checks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexa {

class FindingText {
public:
    static constexpr std::size_t kMaxValues = 6;

    FindingText() = default;
    // `format` is a literal: it is read when the text is written. Without
    // values it is the text as it stands. A value `const char*` is a text
    // that outlives the finding.
    template <class... V>
    explicit FindingText(const char* format, V... values) : format_(format), count_(sizeof...(V)) {
        static_assert(sizeof...(V) <= kMaxValues, "a finding text takes at most kMaxValues values");
        std::size_t i = 0;
        (Set(i++, values), ...);
    }

    void AppendTo(std::string& out) const;
    std::string Str() const;
    bool Empty() const { return format_[0] == '\0'; }

private:
    enum class Kind : uint8_t { None, Signed, Unsigned, Real, Text };
    union Value {
        long long i;
        unsigned long long u;
        double d;
        const char* s;
    };

    void Set(std::size_t i, long long v) { kinds_[i] = Kind::Signed, values_[i].i = v; }
    void Set(std::size_t i, int v) { Set(i, static_cast<long long>(v)); }
    void Set(std::size_t i, long v) { Set(i, static_cast<long long>(v)); }
    void Set(std::size_t i, unsigned long long v) { kinds_[i] = Kind::Unsigned, values_[i].u = v; }
    void Set(std::size_t i, unsigned v) { Set(i, static_cast<unsigned long long>(v)); }
    void Set(std::size_t i, unsigned long v) { Set(i, static_cast<unsigned long long>(v)); }
    void Set(std::size_t i, double v) { kinds_[i] = Kind::Real, values_[i].d = v; }
    void Set(std::size_t i, const char* v) { kinds_[i] = Kind::Text, values_[i].s = v; }

    long long AsSigned(std::size_t i) const;
    unsigned long long AsUnsigned(std::size_t i) const;
    double AsReal(std::size_t i) const;
    // Appends value `i` by one conversion `spec` ("%04x", "%.0f"...), given
    // the type the conversion asks for whatever the value's own.
    void AppendValue(std::string& out, std::size_t i, const char* spec, char conversion, int longs) const;

    const char* format_ = "";
    std::array<Value, kMaxValues> values_{};
    std::array<Kind, kMaxValues> kinds_{};
    uint8_t count_ = 0;
};

}  // namespace vexa
