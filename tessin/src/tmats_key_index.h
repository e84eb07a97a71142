#pragma once
// First occurrences of attribute keys anywhere in a TMATS text that could
// not be cut into attributes. A declared channel count asks for some ten
// keys per channel; searching the whole text for each would cost the text
// times the count, so the text is indexed once and every look-up is one
// probe.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace tessin {

class TmatsKeyIndex {
public:
    // Longer keys are not indexed: they are searched for directly.
    static constexpr std::size_t kMaxIndexedKey = 128;

    TmatsKeyIndex();

    // The first position p with p + key length < length where `key` occurs
    // in text[0, length), or -1; the text may hold NUL bytes. The text must
    // not change while it is indexed (until Clear or another text).
    int64_t First(const char* text, int64_t length, std::string_view key);
    void Clear();

private:
    struct Entry {
        uint64_t hash = 0;
        uint32_t position = 0;
        uint32_t length = 0;  // 0: free
    };
    // A key that begins with `first` and holds `last` `lastCount` times,
    // the last of them at its end, occurs at p exactly when the text from p
    // to the lastCount-th `last` at or after p is the key. One table holds
    // that stretch for every p of the text that begins with `first`, with
    // the first p that has it (open addressing).
    struct Table {
        char first;
        char last;
        std::size_t lastCount;
        std::vector<Entry> entries;  // a power of two, at most half full
        bool indexed;                // false: no room was found for it
    };
    Table& TableFor(char first, char last, std::size_t lastCount);
    const std::vector<uint32_t>& PositionsOf(char c);
    // Calls f(p, length) for every stretch a table of these bytes holds.
    template <class F>
    void ForEachStretch(const std::vector<uint32_t>& lasts, char first, std::size_t lastCount, F&& f) const;
    void Insert(Table& t, uint32_t position, uint32_t length);
    int64_t Find(const Table& t, std::string_view key) const;

    uint64_t seed_;
    const char* text_ = nullptr;
    int64_t length_ = 0;
    std::vector<Table> tables_;
    // Where each byte value used as a key's end lies, up to the text's limit.
    std::vector<std::pair<char, std::vector<uint32_t>>> positions_;
};

}  // namespace tessin
