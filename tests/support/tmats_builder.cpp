/*
 * TmatsAttributes keeps TMATS attributes as an ordered vector of key and value pairs, where a key
 * may appear more than once, and Text renders them one per line. BuildSetupPacket puts such text,
 * unchanged, into the body of a data type 0x01 PacketSpec and builds it with BuildPacket.
 * AddPcmFrameLayout appends the attributes of a P-1 frame layout to an existing list.
 */
#include "support/tmats_builder.h"

#include <algorithm>

namespace ch10fix {

TmatsAttributes::TmatsAttributes(std::initializer_list<std::pair<std::string, std::string>> items)
    : items_(items) {}

// Never merges: adding "R-1\N" twice writes two lines for it.
TmatsAttributes& TmatsAttributes::Add(const std::string& key, const std::string& value) {
    items_.emplace_back(key, value);
    return *this;
}

// Erase-remove drops every match; the result compares the sizes before and after.
bool TmatsAttributes::Remove(const std::string& key) {
    auto before = items_.size();
    items_.erase(std::remove_if(items_.begin(), items_.end(), [&](const auto& kv) { return kv.first == key; }),
                 items_.end());
    return items_.size() != before;
}

// Only the first match changes; any later attribute with the same key keeps its old value.
TmatsAttributes& TmatsAttributes::Replace(const std::string& key, const std::string& value) {
    for (auto& kv : items_)
        if (kv.first == key) {
            kv.second = value;
            return *this;
        }
    return Add(key, value);
}

// The returned pointer points into items_ and can be invalidated by a later Add, which may
// reallocate.
const std::string* TmatsAttributes::Find(const std::string& key) const {
    for (const auto& kv : items_)
        if (kv.first == key) return &kv.second;
    return nullptr;
}

std::string TmatsAttributes::Text(const std::string& lineEnd) const {
    std::string out;
    for (const auto& [key, value] : items_) {
        out += key;
        // A key without its own separator gets ':': "R-1\N" with "3" becomes "R-1\N:3;" followed
        // by the line end, and an empty key is written as ":".
        if (key.empty() || (key.back() != ':' && key.back() != '=')) out += ':';
        out += value;
        out += ';';
        out += lineEnd;
    }
    return out;
}

Bytes BuildSetupPacket(const std::string& text, const SetupOptions& options) {
    PacketSpec spec;
    spec.channelId = options.channelId;
    spec.dataType = 0x01;
    spec.sequence = options.sequence;
    spec.rtc = options.rtc;
    // The whole channel-specific word is set to the version byte.
    spec.csdw = options.csdwVersion;
    // The text goes in byte for byte, with no terminating NUL added.
    spec.body.assign(text.begin(), text.end());
    spec.checksum = options.checksum;
    return BuildPacket(spec);
}

Bytes BuildSetupPacket(const TmatsAttributes& attributes, const SetupOptions& options) {
    // Rendered with the default "\r\n" line end.
    return BuildSetupPacket(attributes.Text(), options);
}

void AddPcmFrameLayout(TmatsAttributes& t, const std::string& dataLink, uint64_t bitRate, int words,
                       int minorFrames) {
    t.Add("R-1\\PDP-2", "UN");
    t.Add("P-1\\DLN", dataLink);
    t.Add("P-1\\D2", std::to_string(bitRate));
    t.Add("P-1\\D4", "N");
    t.Add("P-1\\F1", "16");
    t.Add("P-1\\F2", "M");
    t.Add("P-1\\MF\\N", std::to_string(minorFrames));
    t.Add("P-1\\MF1", std::to_string(words));
    // The value is words x 16: for example, 8 words give "128".
    t.Add("P-1\\MF2", std::to_string(words * 16));
    t.Add("P-1\\MF4", "16");
    t.Add("P-1\\MF5", "1110101110010000");
    t.Add("P-1\\ISF\\N", "1");
    t.Add("P-1\\IDC1-1", "1");
    t.Add("P-1\\IDC2-1", "16");
    t.Add("P-1\\IDC3-1", "1");
    t.Add("P-1\\IDC4-1", "16");
    t.Add("P-1\\IDC6-1", "0");
    // One less than minorFrames: 4 minor frames give "3".
    t.Add("P-1\\IDC8-1", std::to_string(minorFrames - 1));
    t.Add("P-1\\IDC10-1", "INC");
}

}  // namespace ch10fix
