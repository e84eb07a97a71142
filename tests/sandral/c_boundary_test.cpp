// Every export of the library with an allocation refused at each point of
// its work in turn: the call returns, with its failure value or its normal
// result, and the next call is unharmed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sandral.h"
#include "sandral_state.h"
#include "tests/sandral/browse_recording.h"
#include "tests/sandral/sandral_test_support.h"
#include "support/refused_allocations.h"
#include "support/temp_dir.h"

namespace {

using refusal::Export;
using refusal::Sweep;

constexpr const char* kList = "0 - CompGen,1 - IRIG,2 - PCM,3 - 1553";

class SandralCBoundary : public sandraltest::SandralFixture {
protected:
    void SetUp() override {
        SandralFixture::SetUp();
        sandraltest::GenSpec spec;
        spec.dataPackets = 60;
        spec.timeEveryBytes = 4000;
        ASSERT_TRUE(ch10fix::WriteFile(path, sandraltest::Generate(spec).bytes));
        Ch10GetChannelList(path.c_str(), list);
    }

    // Positions at the start, unarmed, as a viewer does before a request.
    void AtStart() { Ch10PositionOffset(path.c_str(), "0"); }

    ch10fix::TempDir dir;
    std::string path = dir.File("rec.c10");
    std::string out = dir.File("out.txt");
    char list[SANDRAL_CHANNEL_LIST_SIZE] = "";
    char text[SANDRAL_OFFSET_TEXT_SIZE] = "";
    char message[80] = "";
};

TEST_F(SandralCBoundary, EveryExport) {
    ASSERT_STREQ(list, kList);
    const char* p = path.c_str();
    const char* o = out.c_str();
    PlayerStatus status{};
    const Export exports[] = {
        {"ZADODOD_Open", [&] { return int64_t{ZADODOD_Open(p, 0, &status)}; }, 0, [] { ZADODOD_Close(); }},
        {"ZADODOD_Play", [] { return int64_t{ZADODOD_Play()}; }, 0, [&] { ZADODOD_Open(p, 0, &status); },
         [] { ZADODOD_Close(); }},
        {"ZADODOD_Close", [] { return int64_t{ZADODOD_Close()}; }, 0, [&] { ZADODOD_Open(p, 0, &status); }},
        {"IRIG107_get_contents", [&] { return int64_t{IRIG107_get_contents(0, p, message) != nullptr}; }, 0},
        // 2 the list written whole, 1 the caller's text left as it was.
        {"Ch10GetChannelList",
         [&] {
             const int r = Ch10GetChannelList(p, list);
             return r * 10 + (std::strcmp(list, kList) == 0 ? 2 : std::strcmp(list, "kept") == 0 ? 1 : 0);
         },
         1, [&] { std::strcpy(list, "kept"); }},
        {"Ch10AveragePacketSize", [] { return int64_t{Ch10AveragePacketSize("2")}; }, 0},
        {"Ch10PositionOffset", [&] { return int64_t{Ch10PositionOffset(p, "200")}; }, 0},
        {"Ch10GetNextPacket", [&] { return int64_t{Ch10GetNextPacket("ALL", o, "20")}; }, 1, [&] { AtStart(); }},
        {"Ch10GetPacket", [&] { return int64_t{Ch10GetPacket("ALL", "BOF", "0", o, "20")}; }, 1,
         [&] { AtStart(); }},
        {"Ch10GetPacket ABS", [&] { return int64_t{Ch10GetPacket("2", "ABS", "400", o, "5")}; }, 1,
         [&] { AtStart(); }},
        {"Ch10GetSliderOffset", [&] { return int64_t{Ch10GetSliderOffset("50", text)}; }, 0},
        {"Ch10GetSliderValue", [&] { return int64_t{Ch10GetSliderValue(text)}; }, 0},
        {"Ch10GoToTime", [&] { return int64_t{Ch10GoToTime(p, "001:00:00:00:030000", text)}; }, 1},
    };
    for (const Export& e : exports) Sweep(e);
}

// The read-ahead thread's failure stays in the thread: the slot it did not
// read is read by the next request, which prints what it would have.
TEST_F(SandralCBoundary, FailedReadAheadLeavesTheSlotToTheNextRequest) {
    AtStart();
    ASSERT_EQ(Ch10GetNextPacket("ALL", out.c_str(), "20"), 0);
    const std::string normal = ch10fix::ReadText(out);
    sandral::ResetStateForTests();  // slots made afresh
    Ch10GetChannelList(path.c_str(), list);
    AtStart();
    refusal::RefuseNextOfSize(static_cast<std::size_t>(sandral::kMaxPacketLength) + sandral::kSlotSize);
    EXPECT_EQ(ZADODOD_Play(), 0);
    sandral::JoinReadAhead();
    refusal::RefuseNextOfSize(0);
    EXPECT_TRUE(refusal::RefusedBySize());
    EXPECT_EQ(Ch10GetNextPacket("ALL", out.c_str(), "20"), 0);
    EXPECT_EQ(ch10fix::ReadText(out), normal);
}

}  // namespace
