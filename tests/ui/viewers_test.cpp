// The output and summary viewers: which one each command shows, the
// chooser of a Space Delimited run and the file list of a directory run.
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ch10_fixture.h"
#include "tests/ui/app_rig.h"
#include "tools/sample_recording.h"
#include "engine/run/engine_state.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "ui/view_files_dlg.h"
#include "ui/view_output_file_dlg.h"

namespace {
namespace view_files = vexa::res::view_files;
namespace view_output = vexa::res::view_output;
namespace fs = std::filesystem;
using uitest::AppRig;
namespace res = vexa::res;

// What one viewer command did.
struct Outcome {
    enum Kind { Files, Chooser, Launch, Box, Nothing };
    Kind kind = Nothing;
    std::string detail;  // title of View Files, launched path or box text
    int mode = -1;       // View Files' mode
    bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "{" << o.kind << ", \"" << o.detail << "\", " << o.mode << "}";
}

Outcome RunViewer(AppRig& rig, void (vexa::CVexaView::*command)()) {
    Outcome o;
    int shown = 0;
    // The answerer stands in for the View Files dialog: it records the title and the mode read
    // through CViewFilesDlg, then presses Cancel so the command returns at once.
    rig.ui.backend.AnswerModal(res::kIddViewFiles, [&](ui::Dialog& d, ui::Driver& driver) {
        ++shown;
        o = {Outcome::Files, d.Title(), static_cast<vexa::CViewFilesDlg&>(d).ViewMode()};
        EXPECT_TRUE(driver.Click(d, ui::kIdCancel));
    });
    // The chooser has no mode to report, so it is recorded with -1 and left through Escape.
    rig.ui.backend.AnswerModal(res::kIddViewOutputFile, [&](ui::Dialog& d, ui::Driver& driver) {
        ++shown;
        o = {Outcome::Chooser, d.Title(), -1};
        driver.Escape(static_cast<ui::Dialog&>(d));
    });
    // The box count is taken before the command and the launch list is emptied, so only boxes and
    // launches from this one command are counted below.
    const std::size_t boxes = rig.ui.backend.Boxes().size();
    rig.launched.clear();
    (rig.View().*command)();
    const std::size_t newBoxes = rig.ui.backend.Boxes().size() - boxes;
    // A dialog, a launch and a box are meant to exclude each other. If a command both showed a
    // dialog and launched a file, the sum would be 2 and this check fails.
    EXPECT_LE(shown + rig.launched.size() + newBoxes, 1u) << "one outcome per command";
    // The detail is the last element of the most recent launch entry. A launch replaces any dialog
    // outcome recorded above, and a box below replaces both.
    if (!rig.launched.empty()) o = {Outcome::Launch, rig.launched.back().back(), -1};
    if (newBoxes != 0) {
        const ui::BoxRecord& box = rig.ui.backend.Boxes().back();
        // Every message box a viewer shows is expected to carry the caption "Kelvane".
        EXPECT_EQ(box.caption, "Kelvane");
        o = {Outcome::Box, box.text, -1};
    }
    return o;
}

// Kind 0 always leads to View Files, in mode 0 for output and mode 1 for summary, even with empty
// names. Kind 1 launches the path, but a Space Delimited output shows the chooser instead. Empty
// names give a box rather than a launch. Kind 2 acts like kind 1.
TEST(Viewers, EachCommandFollowsTheConfirmedKindAndFormat) {
    const std::string log = "/runs/validate.log", summary = "/runs/validate.log.summary.txt";
    const Outcome filesOut{Outcome::Files, "View Output Files", 0};
    const Outcome filesSum{Outcome::Files, "View Summary Files", 1};
    const Outcome chooser{Outcome::Chooser, "View Output Files", -1};
    struct Row {
        const char* what;
        int kind;
        bool spaceDelimited;
        std::string outputPath, summaryPath;
        Outcome output, summary;
    };
    const Row rows[] = {
        {"directory, Verbose", 0, false, log, summary, filesOut, filesSum},
        {"directory, Space Delimited", 0, true, log, summary, filesOut, filesSum},
        {"directory with no names yet", 0, false, "", "", filesOut, filesSum},
        {"single, Verbose", 1, false, log, summary, {Outcome::Launch, log}, {Outcome::Launch, summary}},
        {"single, Space Delimited", 1, true, log, summary, chooser, {Outcome::Launch, summary}},
        {"single, no names", 1, false, "", "", {Outcome::Box, "No output file available"},
         {Outcome::Box, "No summary file available"}},
        {"single, Space Delimited, no names", 1, true, "", "", {Outcome::Box, "No output file available"},
         {Outcome::Box, "No summary file available"}},
        {"another kind is a single file", 2, false, log, summary, {Outcome::Launch, log}, {Outcome::Launch, summary}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts a fresh rig, so no boxes or launches from an earlier row are present.
        AppRig rig;
        ASSERT_TRUE(rig.Start());
        vexa::CRunConfig& config = rig.Engine().runConfig;
        config.confirmedInputType = row.kind;
        config.confirmedSpaceDelimited = row.spaceDelimited;
        // The live choices say otherwise: only the confirmed ones count.
        config.inputType = row.kind == 0 ? 1 : 0;
        vexa::Engine().spaceDelimited = !row.spaceDelimited;
        config.outputPath = row.outputPath;
        config.summaryPath = row.summaryPath;
        EXPECT_EQ(RunViewer(rig, &vexa::CVexaView::OnViewOutputFile), row.output);
        EXPECT_EQ(RunViewer(rig, &vexa::CVexaView::OnViewSummaryFile), row.summary);
        // The paths must be unchanged after both commands, including in the rows that show a "No
        // ... file available" box.
        EXPECT_EQ(config.outputPath, row.outputPath) << "no box changes the state";
        EXPECT_EQ(config.summaryPath, row.summaryPath);
        // The state reached through vexa::Engine() was changed by this row, so it is reset before
        // the next rig starts.
        vexa::Engine().ResetForTests();
    }
}

// A finished single-file Verbose run keeps its confirmed settings even after another Open Files is
// begun with a directory source and Space Delimited. Because that second open is never confirmed,
// View Output must still launch the first run's log.
TEST(Viewers, AVerboseRunStillOpensItsLogAfterACancelledSwitch) {
    AppRig rig;
    ASSERT_TRUE(rig.Start());
    const std::string recording = rig.dir.File("sample.ch10");
    ASSERT_TRUE(ch10fix::WriteFile(recording, ch10gen::SampleRecording()));
    vexa::ValidationEngine& e = rig.Engine();
    e.runConfig.inputType = 1;
    vexa::OpenFilesTexts texts;
    texts.sourceFile = recording;
    texts.outputDir = rig.dir.Path();
    // With inputType 1 and a source file, opening fills runConfig.outputPath. That path is what
    // View Output is expected to launch later.
    ASSERT_TRUE(e.OpenFiles(texts));
    const std::string log = e.runConfig.outputPath;
    ASSERT_FALSE(log.empty());
    // The run closed, then Open Files again: "&Source Dir:" and Space
    // Delimited chosen, then Cancel.
    e.CloseFiles();
    // Closing may finish only later. The loop pumps the UI every 20 ms for at most 60 seconds
    // until the engine reports Idle.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (e.State() != vexa::RunState::Idle && std::chrono::steady_clock::now() < until)
        rig.ui.driver.PumpWait(std::chrono::milliseconds(20));
    // BeginOpen stands for an Open Files dialog that is showing. The two live values set next are
    // its unconfirmed choices.
    ASSERT_TRUE(e.BeginOpen());
    e.runConfig.inputType = 0;
    vexa::Engine().spaceDelimited = true;
    // The command goes through the driver, the same path a menu or toolbar click takes. It returns
    // false if the command is not handled.
    ASSERT_TRUE(rig.ui.driver.Command(res::kCmdViewOutputFile));
    EXPECT_EQ(rig.LaunchedPaths(), std::vector<std::string>{log});
    vexa::Engine().ResetForTests();
}

// --- the chooser -------------------------------------------------------------

struct ChooserCase {
    const char* what;
    std::function<void(ui::Dialog&, ui::Driver&)> script;
    std::vector<std::string> launches;
    std::vector<std::string> boxes;
    int endCode;  // 0: still open after the script
};

// Slots 3 and 12 and the TMATS slot are filled directly. The expected list puts _chan12 before
// _chan3, so the entries are in text order, where '1' comes before '3', not in slot-number order.
// The TMATS name comes last.
TEST(Viewers, ChooserListsTheNamesAndOpensTheChosenOne) {
    AppRig rig;
    ASSERT_TRUE(rig.Start());
    const std::string p = rig.dir.File("validate.log");
    const std::string chan3 = p + "_chan3", chan12 = p + "_chan12", tmats = p + "TMATS";
    vexa::RunOutputs& outputs = rig.Engine().Outputs();
    {
        // The names are written while namesLock is held, the lock that goes with listingNames.
        std::lock_guard lock(outputs.namesLock);
        outputs.listingNames[3] = chan3;
        outputs.listingNames[12] = chan12;
        outputs.listingNames[vexa::kListingSlots] = tmats;
    }
    const std::vector<std::string> sorted = {chan12, chan3, tmats};
    const ChooserCase cases[] = {
        {"OK opens entry 0 and stays open",
         [&](ui::Dialog& d, ui::Driver& dr) {
             // Opening the chooser fills it with the sorted names and selects entry 0. Open then
             // launches the selection without ending the dialog, so two clicks give two launches.
             EXPECT_EQ(d.Find(view_output::kChooser)->entries, sorted);
             EXPECT_EQ(d.ComboSelection(view_output::kChooser), 0);
             EXPECT_TRUE(dr.Click(d, view_output::kOpen));
             EXPECT_TRUE(dr.Click(d, view_output::kOpen));
         },
         {chan12, chan12}, {}, 0},
        {"entry 2 selected", [](ui::Dialog& d, ui::Driver& dr) {
             EXPECT_TRUE(dr.SelectCombo(d, view_output::kChooser, 2));
             EXPECT_TRUE(dr.Click(d, view_output::kOpen));
         }, {tmats}, {}, 0},
        {"a typed path opens as typed", [](ui::Dialog& d, ui::Driver& dr) {
             EXPECT_TRUE(dr.Type(d, view_output::kChooser, "/elsewhere/typed.log"));
             EXPECT_TRUE(dr.Click(d, view_output::kOpen));
         }, {"/elsewhere/typed.log"}, {}, 0},
        {"a cleared text gives the box", [](ui::Dialog& d, ui::Driver& dr) {
             // An empty text opens nothing and shows the error box, and the dialog stays open.
             EXPECT_TRUE(dr.Type(d, view_output::kChooser, ""));
             EXPECT_TRUE(dr.Click(d, view_output::kOpen));
         }, {}, {"Error opening output log file"}, 0},
        {"a drop-down after typing fills again and chooses entry 0",
         [&](ui::Dialog& d, ui::Driver& dr) {
             EXPECT_TRUE(dr.Type(d, view_output::kChooser, "/elsewhere/typed.log"));
             // Dropping the list down refills it and selects entry 0, which replaces the typed
             // text with the first name.
             EXPECT_TRUE(dr.DropDown(d, view_output::kChooser));
             EXPECT_EQ(d.Find(view_output::kChooser)->entries, sorted);
             EXPECT_EQ(d.GetText(view_output::kChooser), chan12);
             EXPECT_TRUE(dr.Click(d, view_output::kOpen));
         },
         {chan12}, {}, 0},
        {"Cancel ends the dialog through OK",
         [](ui::Dialog& d, ui::Driver& dr) { EXPECT_TRUE(dr.Click(d, view_output::kCancel)); }, {}, {},
         ui::kIdOk},
        {"Escape ends it", [](ui::Dialog& d, ui::Driver& dr) { dr.Escape(d); }, {}, {}, ui::kIdCancel},
    };
    for (const ChooserCase& c : cases) {
        SCOPED_TRACE(c.what);
        rig.launched.clear();
        const std::size_t boxes = rig.ui.backend.Boxes().size();
        // The value -5 stays only if the answerer never runs, so a chooser that never showed fails
        // the end-code check.
        int endCode = -5;
        rig.ui.backend.AnswerModal(res::kIddViewOutputFile, [&](ui::Dialog& d, ui::Driver& dr) {
            c.script(d, dr);
            // A dialog still open after the script is recorded as 0, then closed with Escape so
            // that DoModal returns.
            endCode = d.Ended() ? d.EndCode() : 0;
            if (!d.Ended()) dr.Escape(d);
        });
        // The chooser is built directly over the outputs with a null parent, without going through
        // a view command.
        vexa::CViewOutputFileDlg chooser(nullptr, outputs);
        chooser.DoModal();
        EXPECT_EQ(endCode, c.endCode);
        EXPECT_EQ(rig.LaunchedPaths(), c.launches);
        // Only boxes added during this case are compared, because boxes accumulate on the one rig
        // across cases.
        std::vector<std::string> texts;
        for (std::size_t i = boxes; i < rig.ui.backend.Boxes().size(); ++i)
            texts.push_back(rig.ui.backend.Boxes()[i].text);
        EXPECT_EQ(texts, c.boxes);
    }
}

// With no names the list is empty and nothing is chosen. Open then gives exactly one error box,
// launches nothing, and leaves the dialog open until Escape.
TEST(Viewers, ChooserWithNoNamesChoosesNothing) {
    AppRig rig;
    ASSERT_TRUE(rig.Start());
    rig.ui.backend.AnswerModal(res::kIddViewOutputFile, [&](ui::Dialog& d, ui::Driver& dr) {
        EXPECT_EQ(d.ComboCount(view_output::kChooser), 0);
        EXPECT_TRUE(static_cast<vexa::CViewOutputFileDlg&>(d).ChosenName().empty());
        EXPECT_TRUE(dr.Click(d, view_output::kOpen));
        dr.Escape(d);
    });
    vexa::CViewOutputFileDlg chooser(nullptr, rig.Engine().Outputs());
    chooser.DoModal();
    EXPECT_TRUE(rig.launched.empty());
    ASSERT_EQ(rig.ui.backend.Boxes().size(), 1u);
    EXPECT_EQ(rig.ui.backend.Boxes()[0].text, "Error opening output log file");
}

// --- View Files over a finished directory run -----------------------------

// Three sources validated into one output directory, through the view's engine.
bool RunDirectory(AppRig& rig, const std::string& sourceDir, const std::string& outputDir) {
    fs::create_directories(sourceDir);
    fs::create_directories(outputDir);
    for (const char* name : {"a.ch10", "b.ch10", "c.ch10"})
        if (!ch10fix::WriteFile(sourceDir + "/" + name, ch10gen::SampleRecording())) return false;
    vexa::ValidationEngine& e = rig.Engine();
    e.runConfig.inputType = 0;
    vexa::OpenFilesTexts texts;
    texts.sourceDir = sourceDir;
    texts.outputDir = outputDir;
    if (!e.OpenFiles(texts)) return false;
    e.Validate();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!rig.View().LastRunEnd() && std::chrono::steady_clock::now() < until)
        rig.ui.driver.PumpWait(std::chrono::milliseconds(20));
    return rig.View().LastRunEnd().has_value() && rig.View().LastRunEnd()->completed;
}

// FillFileList(0) gives one output log per source. The second log is deleted so that the size
// column of a missing file can be checked, while its row stays listed.
TEST(Viewers, ViewFilesListsEverySourcesFileAndOpensTheSelectedOnes) {
    AppRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(RunDirectory(rig, rig.dir.File("src"), rig.dir.File("out")));
    const std::vector<vexa::FileListRow> logs = rig.Engine().runConfig.FillFileList(0);
    ASSERT_EQ(logs.size(), 3u);
    for (const auto& row : logs) EXPECT_TRUE(fs::exists(row.name)) << row.name;
    ASSERT_TRUE(fs::remove(logs[1].name));  // one output missing
    const std::vector<std::string> names = {logs[0].name, logs[1].name, logs[2].name};

    struct Case {
        const char* what;
        std::function<void(ui::Dialog&, ui::Driver&)> script;
        std::vector<std::string> launches;
        std::vector<std::string> boxes;
        int endCode;  // 0: still open after the script
    };
    const Case cases[] = {
        {"the rows, their sizes and the columns",
         [&](ui::Dialog& d, ui::Driver&) {
             const ui::Control* list = d.Find(view_files::kFileList);
             ASSERT_NE(list, nullptr);
             EXPECT_EQ(list->columns, (std::vector<std::string>{"Filename", "Size"}));
             EXPECT_EQ(list->columnAlign, (std::vector<ui::ColumnAlign>{ui::ColumnAlign::Left, ui::ColumnAlign::Right}));
             // The Filename column is 1000 wide and the Size column is 65 wide.
             EXPECT_EQ(list->columnWidth, (std::vector<int>{1000, 65}));
             ASSERT_EQ(d.ListCount(view_files::kFileList), 3);
             for (int r = 0; r < 3; ++r) {
                 EXPECT_EQ(d.ListItem(view_files::kFileList, r, 0), names[static_cast<std::size_t>(r)]);
                 const std::string size = d.ListItem(view_files::kFileList, r, 1);
                 if (r == 1) {
                     EXPECT_EQ(size, "") << "the missing file";
                 } else {
                     // An existing file's size text must equal FormatFileSize of its path. The
                     // check below also requires that text to be non-empty.
                     EXPECT_EQ(size, vexa::FormatFileSize(names[static_cast<std::size_t>(r)]));
                 }
                 if (r != 1) { EXPECT_FALSE(size.empty()); }
             }
             EXPECT_EQ(d.Title(), "View Output Files");
         },
         {}, {}, 0},
        {"View with three selected opens three in list order and stays",
         [](ui::Dialog& d, ui::Driver& dr) {
             // Rows are picked in the order 2, 0, 1, with the last two added to the selection. The
             // launches must still follow list order 0, 1, 2, and include names[1] even though
             // that file was deleted.
             EXPECT_TRUE(dr.SelectListRow(d, view_files::kFileList, 2));
             EXPECT_TRUE(dr.SelectListRow(d, view_files::kFileList, 0, true));
             EXPECT_TRUE(dr.SelectListRow(d, view_files::kFileList, 1, true));
             EXPECT_TRUE(dr.Click(d, view_files::kView));
         },
         names, {}, 0},
        {"View with none selected",
         [](ui::Dialog& d, ui::Driver& dr) { EXPECT_TRUE(dr.Click(d, view_files::kView)); }, {},
         {"No files were selected!"}, 0},
        {"OK with two selected opens them and closes",
         [](ui::Dialog& d, ui::Driver& dr) {
             EXPECT_TRUE(dr.SelectListRow(d, view_files::kFileList, 2));
             EXPECT_TRUE(dr.SelectListRow(d, view_files::kFileList, 0, true));
             // OK launches the selected rows in list order, 0 then 2, and ends the dialog.
             EXPECT_TRUE(dr.Click(d, ui::kIdOk));
         },
         {names[0], names[2]}, {}, ui::kIdOk},
        {"OK with none closes silently", [](ui::Dialog& d, ui::Driver& dr) { EXPECT_TRUE(dr.Click(d, ui::kIdOk)); },
         {}, {}, ui::kIdOk},
        {"Cancel opens nothing",
         [](ui::Dialog& d, ui::Driver& dr) {
             EXPECT_TRUE(dr.SelectListRow(d, view_files::kFileList, 0));
             // Cancel discards the selection and launches nothing.
             EXPECT_TRUE(dr.Click(d, ui::kIdCancel));
         },
         {}, {}, ui::kIdCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.launched.clear();
        const std::size_t boxes = rig.ui.backend.Boxes().size();
        int endCode = -5;
        rig.ui.backend.AnswerModal(res::kIddViewFiles, [&](ui::Dialog& d, ui::Driver& dr) {
            c.script(d, dr);
            endCode = d.Ended() ? d.EndCode() : 0;
            if (!d.Ended()) { EXPECT_TRUE(dr.Click(d, ui::kIdCancel)); }
        });
        // After RunDirectory the confirmed kind is a directory run, so this command shows View
        // Files.
        ASSERT_TRUE(rig.ui.driver.Command(res::kCmdViewOutputFile));
        EXPECT_EQ(endCode, c.endCode);
        EXPECT_EQ(rig.LaunchedPaths(), c.launches);
        std::vector<std::string> texts;
        for (std::size_t i = boxes; i < rig.ui.backend.Boxes().size(); ++i)
            texts.push_back(rig.ui.backend.Boxes()[i].text);
        EXPECT_EQ(texts, c.boxes);
    }
}

// Each summary row must sit in the same folder as the log at the same index and end in
// ".summary.txt". It must differ from that log and from every earlier row, and show a size only
// when the file exists.
TEST(Viewers, ViewSummaryFilesListsOneSummaryPerSource) {
    AppRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(RunDirectory(rig, rig.dir.File("src"), rig.dir.File("out")));
    std::vector<std::string> rows;
    std::string title;
    rig.ui.backend.AnswerModal(res::kIddViewFiles, [&](ui::Dialog& d, ui::Driver& dr) {
        title = d.Title();
        for (int r = 0; r < d.ListCount(view_files::kFileList); ++r) {
            rows.push_back(d.ListItem(view_files::kFileList, r, 0));
            // A size exactly for the summaries that are there.
            EXPECT_EQ(d.ListItem(view_files::kFileList, r, 1).empty(), !fs::exists(rows.back())) << rows.back();
        }
        EXPECT_TRUE(dr.Click(d, ui::kIdCancel));
    });
    ASSERT_TRUE(rig.ui.driver.Command(res::kCmdViewSummaryFile));
    EXPECT_EQ(title, "View Summary Files");
    ASSERT_EQ(rows.size(), 3u);
    // The logs serve as the reference order. Row i is compared with log i, so both lists must
    // follow the same source order.
    const std::vector<vexa::FileListRow> logs = rig.Engine().runConfig.FillFileList(0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(fs::path(rows[i]).parent_path(), fs::path(logs[i].name).parent_path());
        EXPECT_TRUE(rows[i].ends_with(".summary.txt")) << rows[i];
        EXPECT_NE(rows[i], logs[i].name);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(rows[i], rows[j]);
    }
}

}  // namespace
