// The key index of a TMATS text that could not be cut into attributes gives
// the position the plain search of the whole text gives, for every key.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tessin/src/tessin_state.h"
#include "tessin/src/tmats_attributes.h"
#include "tessin/src/tmats_key_index.h"
#include "tests/tessin/tmats_rig.h"

namespace {

using namespace std::string_literals;

// The search the index stands in for: the first position below
// length - key length where the key occurs.
int64_t PlainFirst(const std::string& text, std::string_view key) {
    const int64_t limit = static_cast<int64_t>(text.size()) - static_cast<int64_t>(key.size());
    for (int64_t p = 0; p < limit; ++p)
        if (text.compare(static_cast<std::size_t>(p), key.size(), key) == 0) return p;
    return -1;
}

// Every stretch of the text up to 40 bytes long, each also with a byte
// added (mostly absent), and a few keys that are never there.
std::vector<std::string> KeysOf(const std::string& text) {
    std::vector<std::string> keys = {"R-1\\N:", "G\\106:", "P-1\\DLN", "X-9\\Q:", std::string(130, 'R') + ":",
                                     "R" + std::string(140, 'x') + ":"};
    for (std::size_t p = 0; p < text.size(); ++p)
        for (std::size_t n = 1; n <= 40 && p + n <= text.size(); ++n) {
            keys.push_back(text.substr(p, n));
            keys.push_back(text.substr(p, n) + ":");
        }
    return keys;
}

TEST(TmatsKeyIndex, AgreesWithThePlainSearch) {
    const std::string texts[] = {
        "G\\PN:A\0;G\\106:07;R-1\\N:2;R-1\\N:3;"s,                           // NUL before the first ";"
        "G\\106:07\0;R-1\\TK1-10:5;R-1\\TK1-1:7;R-1\\TK1-1:8;R-1\\TK1-1"s,    // prefixes, duplicates
        "P-1\\COM:\\MF6:1;P-1\\COM:\\MF6:2;G\\COM:\\SRT=3;G\\COM:\\SRT=4;=:=:"s,  // separators inside keys
        "G\\106:07;R-1\\N:",                                                 // a key that ends the text
        "::a::b:RRRR:RR:R:",                                                 // first byte is the last byte
        "G\\1\xff\r\nR-1\\N:\x01:\0:R-1\\N:9;\0"s,                           // binary and NUL bytes
        "R" + std::string(200, 'x') + ":R" + std::string(100, 'x') + ":R",   // stretches past the indexed length
        "",
        "R",
        "R:",
        "R:;",
    };
    for (const std::string& text : texts) {
        tessin::TmatsKeyIndex index;
        for (const std::string& key : KeysOf(text)) {
            ASSERT_EQ(index.First(text.data(), static_cast<int64_t>(text.size()), key), PlainFirst(text, key))
                << "text " << testing::PrintToString(text) << " key " << testing::PrintToString(key);
        }
    }
}

class TmatsScanMode : public ::testing::Test {
protected:
    void SetUp() override { tessin::ResetStateForTests(); }
    void TearDown() override { tessin::ResetStateForTests(); }

    void Split(const std::string& text) {
        auto buf = tmatstest::ExactCopy(text);
        ASSERT_EQ(tessin::split_tmats_packet(buf.get(), static_cast<int>(text.size()), nullptr), 0);
        ASSERT_TRUE(tessin::State().tmats.attributes.empty());
    }
    // The value found, or "(none)".
    std::string Value(const char* key) {
        auto& st = tessin::State().tmats;
        char value[256] = "(none)";
        const char* hit = tessin::find_tmats_attribute(st.packet.get(), st.packetLength, key, value, nullptr);
        if (hit) {
            const std::string copy(st.packet.get(), static_cast<std::size_t>(st.packetLength));
            EXPECT_EQ(hit - st.packet.get(), PlainFirst(copy, key));
        }
        return value;
    }
};

TEST_F(TmatsScanMode, LookupsOfTheLibrarysCopyComeFromItsOwnText) {
    Split("G\\106:07\0;R-1\\N:3;R-1\\TK1-10:6;R-1\\TK1-1:5;R-1\\N:4;"s);
    EXPECT_EQ(Value("R-1\\N:"), "3");
    EXPECT_EQ(Value("R-1\\TK1-1:"), "5");
    EXPECT_EQ(Value("R-1\\TK1-10:"), "6");
    EXPECT_EQ(Value("R-1\\TK1-2:"), "(none)");
    // A second text of the same length is not answered from the first one's index.
    Split("G\\106:07\0;R-1\\N:7;R-1\\TK1-10:8;R-1\\TK1-2:9;R-1\\N:1;"s);
    EXPECT_EQ(Value("R-1\\N:"), "7");
    EXPECT_EQ(Value("R-1\\TK1-1:"), "(none)");
    EXPECT_EQ(Value("R-1\\TK1-2:"), "9");
}

}  // namespace
