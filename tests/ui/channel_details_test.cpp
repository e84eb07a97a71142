// The Channel Details dialog: its sheet against a hand-written call log,
// the fill function over hand-built records, and the dialog's reading.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/ch10_fixture.h"
#include "support/time_packet_builder.h"
#include "support/tmats_builder.h"
#include "tests/ui/app_rig.h"
#include "tests/ui/channel_details_golden.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "ui/channel_details_dlg.h"
#include "ui/channel_sheet.h"

namespace {
namespace channel_details = vexa::res::channel_details;
using ch10fix::TmatsAttributes;
using uitest::AppRig;
using namespace uitest::details;
namespace res = vexa::res;

// What one showing of the dialog left: read inside the modal loop.
struct Shown {
    std::string programLabel, totalLabel;
    std::vector<std::string> calls;
    std::vector<std::string> columns;
    // Stays -1 when no sheet control is found, which differs from the 0 an empty grid reports.
    int gridRows = -1;
    // Keys are 1-based so they compare directly with Replay's cells.
    std::map<std::pair<int, int>, std::string> cells;  // (row, column) from 1
    bool okVisible = false;
};

// Registers the answer, then opens the dialog over the rig's engine and path; the test expects
// DoModal to return kIdCancel after the dialog's OK control is clicked.
Shown ShowDetails(AppRig& rig, const std::string& path) {
    Shown shown;
    rig.ui.backend.AnswerModal(res::kIddChannelDetails, [&](ui::Dialog& d, ui::Driver& driver) {
        shown.programLabel = d.GetText(channel_details::kProgramName).value_or("?");
        shown.totalLabel = d.GetText(channel_details::kChannelTotal).value_or("?");
        const ui::Control* grid = d.Find(channel_details::kSheet);
        if (grid != nullptr) {
            shown.calls = grid->sheetCalls;
            shown.columns = grid->columns;
            shown.gridRows = grid->gridRows;
            // The grid's keys count from 0; for example grid cell (0, 0) becomes (1, 1).
            for (const auto& [at, text] : grid->cells) shown.cells[{at.first + 1, at.second + 1}] = text;
        }
        shown.okVisible = d.IsVisible(channel_details::kOk);
        EXPECT_TRUE(driver.Click(d, channel_details::kOk));
    });
    // The dialog reads the path through the rig's engine, so the record is afterwards visible
    // through Engine().TmatsInfo().
    vexa::CChannelDetailsDlg dialog(rig.Engine(), path);
    EXPECT_EQ(dialog.DoModal(), ui::kIdCancel);
    return shown;
}

TEST(ChannelDetailsGolden, SheetCallsAndCellsMatchTheHandWrittenLog) {
    AppRig rig;
    ASSERT_TRUE(rig.Start());
    const std::string path = rig.dir.File("golden.ch10");
    // A setup packet from GoldenTmats, followed by one time packet.
    WriteRecording(path, ch10fix::BuildSetupPacket(GoldenTmats()));
    const std::vector<std::string> golden = GoldenCalls();
    // An empty or unreadable log fails here instead of being compared as an empty call list.
    ASSERT_FALSE(golden.empty());

    Shown shown = ShowDetails(rig, path);
    EXPECT_EQ(shown.programLabel, "Program Name: FIXTURE01");
    // The count is 7, as in GoldenTmats's R-1\N.
    EXPECT_EQ(shown.totalLabel, "Total Number of Channels: 7");
    EXPECT_EQ(shown.calls, golden);
    EXPECT_EQ(shown.columns, kCaptions);
    // Replaying the log gives the row count and cells the grid should hold, checked apart from the
    // raw calls.
    ReplayedSheet expected = Replay(golden);
    EXPECT_EQ(shown.gridRows, expected.rows);
    EXPECT_EQ(shown.cells, expected.cells);
    EXPECT_TRUE(shown.okVisible);
    EXPECT_TRUE(rig.ui.backend.Boxes().empty());
    // Every wait cursor shown during the reading has been taken down again.
    EXPECT_EQ(rig.ui.backend.WaitCursorDepth(), 0) << "the arrow comes back";
    ASSERT_NE(rig.Engine().TmatsInfo(), nullptr);
    // After a good reading the engine keeps the record, with the program name from G\PN.
    EXPECT_STREQ(rig.Engine().TmatsInfo()->ProgramName, "FIXTURE01");
}

// --- the fill function over hand-built records ----------------------------

class RecordedSheet : public vexa::SheetCalls {
public:
    // Each call is logged as "name argument", the same form Replay parses and Expected builds.
    void SetMaxRows(int rows) override { calls.push_back("SetMaxRows " + std::to_string(rows)); }
    void SetRow(int row) override { calls.push_back("SetRow " + std::to_string(row)); }
    void SetCol(int column) override { calls.push_back("SetCol " + std::to_string(column)); }
    void SetText(const std::string& text) override { calls.push_back("SetText " + text); }
    std::vector<std::string> calls;
};

// p{} zeroes the record, and strncpy copies at most size - 1 bytes, so the link name keeps a NUL
// in its last byte. The other fields are fixed and match PcmCells: BitRate 2500000,
// PolarityInverted 0 as "Normal", D9Inverted 1 as "Inverted", LsbFirst 0 as "MSB First".
PCM_CHAN_INFO Pcm(uint16_t id, const char* link, int16_t dataMode) {
    PCM_CHAN_INFO p{};
    p.ChannelID = id;
    std::strncpy(p.DataLinkName, link, sizeof p.DataLinkName - 1);
    p.BitRate = 2500000;
    p.PolarityInverted = 0;
    p.D9Inverted = 1;
    p.WordLength = 12;
    p.LsbFirst = 0;
    p.NumFrames = 8;
    p.NumWords = 33;
    p.DataMode = dataMode;
    return p;
}

using Cells = std::vector<std::pair<int, std::string>>;  // (column, text) in call order

// The eleven cells of one PCM row, in the column order the fill function sets them.
Cells PcmCells(uint16_t id, const char* typeName, const char* link, const char* mode) {
    return {{1, std::to_string(id)}, {2, typeName},   {3, link},       {4, "2500000"}, {5, "Normal"},
            {6, "Inverted"},         {7, "12"},       {8, "MSB First"}, {9, "8"},      {10, "33"},
            {11, mode}};
}

// Builds the expected log: SetMaxRows, then for each row SetRow counting from 1 and a
// SetCol/SetText pair per cell. For example, Expected(1, {{{1, "6"}}}) gives "SetMaxRows 1",
// "SetRow 1", "SetCol 1", "SetText 6".
std::vector<std::string> Expected(int maxRows, const std::vector<Cells>& rows) {
    std::vector<std::string> calls = {"SetMaxRows " + std::to_string(maxRows)};
    int r = 0;
    for (const Cells& row : rows) {
        calls.push_back("SetRow " + std::to_string(++r));
        for (const auto& [column, text] : row) {
            calls.push_back("SetCol " + std::to_string(column));
            calls.push_back("SetText " + text);
        }
    }
    return calls;
}

// Drives FillChannelSheet directly over hand-built records and compares each call log with the
// expected one.
TEST(ChannelDetails, FillFunctionOverHandBuiltRecords) {
    struct Case {
        const char* what;
        std::vector<CHAN_ENTRY> channels;
        std::vector<PCM_CHAN_INFO> pcm;
        bool nullChannels;
        // Any other value goes into ChannelCount unchanged, such as 0 over a one-entry table, or
        // -1.
        int16_t countOverride;  // -2: the vector's size
        std::vector<std::string> expected;
    };
    const char* kPcmName = "PCM - Fmt 1";
    // Going by the expectations, an entry whose last field is 0 gets no row and its middle field
    // prints as the ID. Data modes 1 to 3 print Unpacked, Packed and Throughput, while 0 and 7
    // leave the cell empty. An entry without a matching PCM record gets only columns 1 and 2, and
    // of two PCM records with the same ID the first is used.
    const Case cases[] = {
        {"clock polarity inverted, unpacked", {{9, 5, 1}}, {Pcm(5, "LINK", 1)}, false, -2,
         Expected(1, {PcmCells(5, kPcmName, "LINK", "Unpacked")})},
        {"packed", {{9, 5, 1}}, {Pcm(5, "LINK", 2)}, false, -2, Expected(1, {PcmCells(5, kPcmName, "LINK", "Packed")})},
        {"throughput", {{9, 5, 1}}, {Pcm(5, "LINK", 3)}, false, -2,
         Expected(1, {PcmCells(5, kPcmName, "LINK", "Throughput")})},
        {"data mode 0: an empty mode cell", {{9, 5, 1}}, {Pcm(5, "LINK", 0)}, false, -2,
         Expected(1, {PcmCells(5, kPcmName, "LINK", "")})},
        {"data mode 7: an empty mode cell", {{9, 5, 1}}, {Pcm(5, "LINK", 7)}, false, -2,
         Expected(1, {PcmCells(5, kPcmName, "LINK", "")})},
        {"two PCM records with one ID: the first", {{9, 5, 1}}, {Pcm(5, "FIRST", 1), Pcm(5, "SECOND", 2)}, false, -2,
         Expected(1, {PcmCells(5, kPcmName, "FIRST", "Unpacked")})},
        {"a 1553 entry sharing a PCM record's ID gets the PCM cells", {{25, 5, 1}, {9, 6, 1}}, {Pcm(5, "BUSLINK", 1)},
         false, -2, Expected(2, {PcmCells(5, "Bus 1553 - Fmt 1", "BUSLINK", "Unpacked"), {{1, "6"}, {2, kPcmName}}})},
        {"disabled entries get no row; IDs print unsigned", {{9, 5, 0}, {17, 65535, 1}, {17, 7, 0}}, {Pcm(5, "L", 1)},
         false, -2, Expected(1, {{{1, "65535"}, {2, "Time - Fmt 1"}}})},
        {"N = 0", {{9, 5, 0}}, {Pcm(5, "LINK", 1)}, false, -2, Expected(0, {})},
        {"a count of 0 over a table", {{9, 5, 1}}, {}, false, 0, Expected(0, {})},
        {"a negative count", {{9, 5, 1}}, {}, false, -1, Expected(0, {})},
        {"null Channels", {}, {}, true, 3, Expected(0, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Local copies give data() pointers that live for the whole call.
        std::vector<CHAN_ENTRY> channels = c.channels;
        std::vector<PCM_CHAN_INFO> pcm = c.pcm;
        CHAN_INFO info{};
        info.Channels = c.nullChannels ? nullptr : channels.data();
        info.ChannelCount = c.countOverride == -2 ? static_cast<int16_t>(channels.size()) : c.countOverride;
        // An empty table is passed as null, not as the data() of an empty vector.
        info.PcmChannels = pcm.empty() ? nullptr : pcm.data();
        info.PcmCount = static_cast<int16_t>(pcm.size());
        RecordedSheet sheet;
        vexa::FillChannelSheet(&info, sheet);
        EXPECT_EQ(sheet.calls, c.expected);
    }
}

TEST(ChannelDetails, NoRecordGivesAnEmptySheet) {
    RecordedSheet sheet;
    vexa::FillChannelSheet(nullptr, sheet);
    // A null record still gives the one call that empties the grid.
    EXPECT_EQ(sheet.calls, std::vector<std::string>{"SetMaxRows 0"});
}

// The link name is filled with 'A' to its last byte, so it has no terminating NUL.
TEST(ChannelDetails, LinkNameWithoutItsNulIsReadToTheFieldsEnd) {
    std::vector<CHAN_ENTRY> channels = {{9, 1, 1}};
    PCM_CHAN_INFO pcm = Pcm(1, "", 1);
    std::memset(pcm.DataLinkName, 'A', sizeof pcm.DataLinkName);
    CHAN_INFO info{};
    info.Channels = channels.data();
    info.ChannelCount = 1;
    info.PcmChannels = &pcm;
    info.PcmCount = 1;
    RecordedSheet sheet;
    vexa::FillChannelSheet(&info, sheet);
    ASSERT_GE(sheet.calls.size(), 8u);
    // Call 7 is the link cell: SetMaxRows, SetRow 1, then column 1's pair at 2–3 and column 2's at
    // 4–5, with SetCol 3 at 6 and its text at 7. The text must be the whole field's length and no
    // more.
    EXPECT_EQ(sheet.calls[7], "SetText " + std::string(sizeof pcm.DataLinkName, 'A'));
}

// --- the dialog's reading --------------------------------------------------

TEST(ChannelDetails, FailedReadsShowTheReasonAndLeaveTheSheetAlone) {
    struct Case {
        const char* what;
        // Prepares the rig; returns the source path and the expected text.
        std::function<std::pair<std::string, std::string>(AppRig&)> prepare;
    };
    // A missing file and a time packet first both report the TMATS packet error for the
    // recording's path; a single-file run with an absent external file reports the info error for
    // the TMATS path.
    const Case cases[] = {
        {"a missing file",
         [](AppRig& rig) {
             std::string path = rig.dir.File("absent.ch10");
             return std::make_pair(path, "Error reading TMATS Packet from '" + path + "'\n");
         }},
        {"a first packet that is a time packet",
         [](AppRig& rig) {
             std::string path = rig.dir.File("time-first.ch10");
             ch10fix::Bytes bytes = ch10fix::BuildTimePacket({});
             ch10fix::Append(bytes, ch10fix::BuildSetupPacket(GoldenTmats()));
             EXPECT_TRUE(ch10fix::WriteFile(path, bytes));
             return std::make_pair(path, "Error reading TMATS Packet from '" + path + "'\n");
         }},
        {"a missing external TMATS in a single-file run",
         [](AppRig& rig) {
             std::string path = rig.dir.File("good.ch10");
             WriteRecording(path, ch10fix::BuildSetupPacket(GoldenTmats()));
             std::string tmats = rig.dir.File("absent.tmt");
             // Input type 1 is the single-file run that this case names, so the TMATS is read from
             // tmatsSource.
             rig.Engine().runConfig.inputType = 1;
             rig.Engine().runConfig.tmatsSource = tmats;
             return std::make_pair(path, "Error reading TMATS info from '" + tmats + "'\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppRig rig;
        ASSERT_TRUE(rig.Start());
        // A good reading first, so that the failed one is seen to null it.
        const std::string good = rig.dir.File("first.ch10");
        WriteRecording(good, ch10fix::BuildSetupPacket(GoldenTmats()));
        ShowDetails(rig, good);
        ASSERT_NE(rig.Engine().TmatsInfo(), nullptr);
        // Counted so that only the box from the failed reading is examined.
        const std::size_t boxesBefore = rig.ui.backend.Boxes().size();

        auto [path, text] = c.prepare(rig);
        Shown shown = ShowDetails(rig, path);
        ASSERT_EQ(rig.ui.backend.Boxes().size(), boxesBefore + 1);
        const ui::BoxRecord& box = rig.ui.backend.Boxes().back();
        EXPECT_EQ(box.text, text);
        // The error box's caption is fixed, whatever the failure.
        EXPECT_EQ(box.caption, "Kelvane");
        // Both labels keep their prefixes with nothing after them.
        EXPECT_EQ(shown.programLabel, "Program Name: ");
        EXPECT_EQ(shown.totalLabel, "Total Number of Channels: ");
        EXPECT_TRUE(shown.calls.empty()) << "not even SetMaxRows";
        EXPECT_TRUE(shown.cells.empty());
        // 0 rather than -1: the grid exists but holds no rows.
        EXPECT_EQ(shown.gridRows, 0);
        // The failed reading clears the record the good reading left.
        EXPECT_EQ(rig.Engine().TmatsInfo(), nullptr);
        EXPECT_EQ(rig.ui.backend.WaitCursorDepth(), 0);
    }
}

TEST(ChannelDetails, ASingleFileRunWithAnExternalTmatsShowsThatFilesChannels) {
    AppRig rig;
    ASSERT_TRUE(rig.Start());
    const std::string path = rig.dir.File("rec.ch10");
    WriteRecording(path, ch10fix::BuildSetupPacket(TmatsAttributes{{"G\\PN", "INSIDE"}, {"G\\106", "07"},
                                                                   {"R-1\\N", "1"}, {"R-1\\TK1-1", "1"},
                                                                   {"R-1\\CDT-1", "TIMEIN"}}));
    // Two channels with IDs 3 and 4, unlike the one channel with ID 1 inside the recording.
    TmatsAttributes external{{"G\\PN", "OUTSIDE"}, {"G\\106", "07"}, {"R-1\\N", "2"}, {"R-1\\TK1-1", "3"},
                             {"R-1\\CDT-1", "TIMEIN"}, {"R-1\\TK1-2", "4"}, {"R-1\\CDT-2", "1553IN"}};
    const std::string tmats = rig.dir.File("outside.tmt");
    {
        std::ofstream out(tmats, std::ios::binary);
        // The stream closes at the end of the block, so the text is complete before the dialog
        // reads it.
        out << external.Text();
    }
    rig.Engine().runConfig.inputType = 1;
    rig.Engine().runConfig.tmatsSource = tmats;
    Shown shown = ShowDetails(rig, path);
    EXPECT_EQ(shown.programLabel, "Program Name: OUTSIDE");
    EXPECT_EQ(shown.totalLabel, "Total Number of Channels: 2");
    // The ID comes from the external file (3), not from the recording (1).
    EXPECT_EQ(shown.cells.at({1, 1}), "3");
    // Column 2 of row 2 comes from the external file's second channel type, 1553IN.
    EXPECT_EQ(shown.cells.at({2, 2}), "Bus 1553 - Fmt 1");
}

TEST(ChannelDetails, EachOpeningReadsAgainIntoANewRecord) {
    AppRig rig;
    ASSERT_TRUE(rig.Start());
    const std::string path = rig.dir.File("again.ch10");
    WriteRecording(path, ch10fix::BuildSetupPacket(GoldenTmats()));
    ShowDetails(rig, path);
    const CHAN_INFO* first = rig.Engine().TmatsInfo();
    ASSERT_NE(first, nullptr);
    Shown second = ShowDetails(rig, path);
    EXPECT_NE(rig.Engine().TmatsInfo(), nullptr);
    // A second opening of the same path leaves a record at a different address than the first.
    EXPECT_NE(rig.Engine().TmatsInfo(), first);
    EXPECT_EQ(second.totalLabel, "Total Number of Channels: 7");
}

TEST(ChannelDetails, ASourcePathLongerThanThreeHundredCharactersReads) {
    AppRig rig;
    ASSERT_TRUE(rig.Start());
    std::string dir = rig.dir.Path();
    while (dir.size() < 320) dir += "/" + std::string(40, 'd');
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/long.ch10";
    ASSERT_GT(path.size(), 300u);
    WriteRecording(path, ch10fix::BuildSetupPacket(GoldenTmats()));
    vexa::CChannelDetailsDlg dialog(rig.Engine(), path);
    // The dialog keeps the whole path, not a shortened copy.
    EXPECT_EQ(dialog.SourcePath(), path);
    Shown shown = ShowDetails(rig, path);
    EXPECT_TRUE(rig.ui.backend.Boxes().empty());
    EXPECT_EQ(shown.totalLabel, "Total Number of Channels: 7");
}

TEST(ChannelDetails, ACommentEmbeddedTmatsHasNoEnabledChannel) {
    AppRig rig;
    ASSERT_TRUE(rig.Start());
    TmatsAttributes t{{"G\\PN", "EMBEDDED"}, {"G\\106", "07"}, {"G\\DSI\\N=", "2"}, {"R-1\\N", "2"}};
    t.Add("H\\CID-1", "30").Add("G\\COM:\\ODT-1=", "PCMIN").Add("H\\CID-2", "40").Add("G\\COM:\\ODT-2=", "TIMIN");
    const std::string path = rig.dir.File("embedded.ch10");
    WriteRecording(path, ch10fix::BuildSetupPacket(t));
    // The reading succeeds with no box, yet the sheet gets no rows.
    Shown shown = ShowDetails(rig, path);
    EXPECT_TRUE(rig.ui.backend.Boxes().empty());
    EXPECT_EQ(shown.programLabel, "Program Name: EMBEDDED");
    EXPECT_EQ(shown.totalLabel, "Total Number of Channels: 0");
    EXPECT_EQ(shown.calls, std::vector<std::string>{"SetMaxRows 0"});
    ASSERT_NE(rig.Engine().TmatsInfo(), nullptr);
    // The record still holds two entries, as R-1\N gives, although the label shows 0 and the sheet
    // gets only SetMaxRows 0.
    EXPECT_EQ(rig.Engine().TmatsInfo()->ChannelCount, 2);
}

}  // namespace
