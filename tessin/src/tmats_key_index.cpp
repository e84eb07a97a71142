#include "tmats_key_index.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <new>
#include <random>
#include <utility>

namespace tessin {
namespace {

// The plain search: first position below length - key length, or -1.
int64_t Search(const char* text, int64_t length, std::string_view key) {
    const int64_t limit = length - static_cast<int64_t>(key.size());
    if (limit <= 0) return -1;
    const void* hit = memmem(text, static_cast<std::size_t>(limit - 1) + key.size(), key.data(), key.size());
    return hit ? static_cast<const char*>(hit) - text : -1;
}

// A seed per process, so that no text can be made offline whose stretches
// all fall on the same entries.
uint64_t NewSeed() {
    try {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

uint64_t Hash(uint64_t seed, std::string_view s) {
    uint64_t h = 0xcbf29ce484222325u ^ seed;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    // Multiplication carries only upward: fold the high bits into the low
    // ones that pick the entry.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdu;
    return h ^ (h >> 33);
}

}  // namespace

TmatsKeyIndex::TmatsKeyIndex() : seed_(NewSeed()) {}

void TmatsKeyIndex::Clear() {
    text_ = nullptr;
    length_ = 0;
    tables_.clear();
    positions_.clear();
}

const std::vector<uint32_t>& TmatsKeyIndex::PositionsOf(char c) {
    for (const auto& [byte, at] : positions_)
        if (byte == c) return at;
    std::vector<uint32_t> at;
    // A match must end before the text's last byte (the plain search's limit).
    for (int64_t i = 0; i <= length_ - 2; ++i)
        if (text_[i] == c) at.push_back(static_cast<uint32_t>(i));
    return positions_.emplace_back(c, std::move(at)).second;
}

void TmatsKeyIndex::Insert(Table& t, uint32_t position, uint32_t length) {
    const std::string_view s(text_ + position, length);
    const uint64_t h = Hash(seed_, s);
    const std::size_t mask = t.entries.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        Entry& e = t.entries[i];
        if (e.length == 0) {
            e = Entry{h, position, length};
            return;
        }
        // Positions come in ascending order: the first one stays.
        if (e.hash == h && e.length == length && std::memcmp(text_ + e.position, s.data(), length) == 0) return;
    }
}

int64_t TmatsKeyIndex::Find(const Table& t, std::string_view key) const {
    const uint64_t h = Hash(seed_, key);
    const std::size_t mask = t.entries.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const Entry& e = t.entries[i];
        if (e.length == 0) return -1;
        if (e.hash == h && e.length == key.size() && std::memcmp(text_ + e.position, key.data(), key.size()) == 0)
            return e.position;
    }
}

template <class F>
void TmatsKeyIndex::ForEachStretch(const std::vector<uint32_t>& lasts, char first, std::size_t lastCount, F&& f) const {
    std::size_t next = 0;  // the first `last` at or after p
    for (int64_t p = 0; p <= length_ - 2; ++p) {
        if (text_[p] != first) continue;
        while (next < lasts.size() && lasts[next] < p) ++next;
        if (next + lastCount - 1 >= lasts.size()) return;
        const int64_t span = lasts[next + lastCount - 1] - p + 1;
        if (span <= static_cast<int64_t>(kMaxIndexedKey)) f(static_cast<uint32_t>(p), static_cast<uint32_t>(span));
    }
}

TmatsKeyIndex::Table& TmatsKeyIndex::TableFor(char first, char last, std::size_t lastCount) {
    for (Table& t : tables_)
        if (t.first == first && t.last == last && t.lastCount == lastCount) return t;
    Table& t = tables_.emplace_back(Table{first, last, lastCount, {}, false});
    try {
        const std::vector<uint32_t>& lasts = PositionsOf(last);
        std::size_t stretches = 0;
        ForEachStretch(lasts, first, lastCount, [&](uint32_t, uint32_t) { ++stretches; });
        t.entries.resize(std::bit_ceil(2 * stretches + 2));
        ForEachStretch(lasts, first, lastCount, [&](uint32_t p, uint32_t span) { Insert(t, p, span); });
        t.indexed = true;
    } catch (const std::bad_alloc&) {
        // Without room for the index the key is searched for, as before.
        std::vector<Entry>().swap(t.entries);
    }
    return t;
}

int64_t TmatsKeyIndex::First(const char* text, int64_t length, std::string_view key) {
    if (key.empty() || key.size() > kMaxIndexedKey) return Search(text, length, key);
    if (text != text_ || length != length_) {
        Clear();
        text_ = text;
        length_ = length;
    }
    const char last = key.back();
    const auto lastCount = static_cast<std::size_t>(std::count(key.begin(), key.end(), last));
    const Table& t = TableFor(key.front(), last, lastCount);
    return t.indexed ? Find(t, key) : Search(text, length, key);
}

}  // namespace tessin
