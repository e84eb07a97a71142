// "Open Files" on the headless back end: its channel list, opening rules,
// handlers and OK, against the view's controller and a registry of its own.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/open_files_rig.h"
#include "engine/stream/data_type_table.h"
#include "res/control_ids.h"
#include "ui/open_files_lists.h"

namespace {
namespace channel_details = vexa::res::channel_details;
namespace open_files = vexa::res::open_files;
namespace select_dir = vexa::res::select_dir;
using uitest::Channel;
using uitest::OpenRig;
using uitest::SetupRecord;
using vexa::COpenFilesDlg;

// Channel 3 PCM, 7 1553 and 12 time; with the "All channels" line a channel list holds 4 entries.
const std::vector<Channel> kThreeChannels = {{3, "PCMIN"}, {7, "1553IN"}, {12, "TIMEIN"}};

// Each entry gives a data type, a channel id and an enabled flag, per the inline comments and the
// FindDataTypeRow lookups.
TEST(OpenFilesDialog, ChannelEntriesListEnabledTypedChannels) {
    CHAN_ENTRY channels[] = {
        {9, 3, 1},   // PCM
        {25, 7, 1},  // 1553
        {17, 12, 1}, // time
        {9, 4, 0},   // disabled
        {0, 5, 1},   {1, 6, 1}, {55, 8, 1}, {-1, 9, 1},  // no row, or not a data channel
        {25, 100, 1},
    };
    CHAN_INFO info{};
    // ChannelCount tells ChannelEntries how many of the entries to read.
    info.ChannelCount = static_cast<int16_t>(std::size(channels));
    info.Channels = channels;
    const std::vector<std::string> entries = vexa::ChannelEntries(&info);
    // Five entries: "All channels" plus 3, 7, 12 and 100; disabled channel 4 and the types with no
    // row or no data channel are dropped.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], " All channels");
    // Channel 3 is padded with two spaces before "3) ", while 12 and 100 have none.
    EXPECT_EQ(entries[1].substr(0, 5), "  3) ");
    EXPECT_EQ(entries[2].substr(0, 5), "  7) ");
    EXPECT_EQ(entries[3].substr(0, 4), "12) ");
    EXPECT_EQ(entries[4].substr(0, 5), "100) ");
    // After the five-character prefix comes the name from the data type table's row.
    EXPECT_EQ(entries[1].substr(5), vexa::FindDataTypeRow(9)->name);
    EXPECT_EQ(entries[2].substr(5), vexa::FindDataTypeRow(25)->name);
    // With no channel info only the "All channels" line is listed.
    EXPECT_EQ(vexa::ChannelEntries(nullptr), std::vector<std::string>{" All channels"});
}

// An absent or empty value shows 5; 0 and -3 are shown as stored yet the engine keeps 5; 1 and 12
// are shown and used.
TEST(OpenFilesDialog, TolerancesAsStored) {
    struct Case {
        const char* stored;  // nullptr: no value
        const char* shown;
        int inForce;
    } cases[] = {
        {nullptr, "5", 5}, {"", "5", 5}, {"0", "0", 5}, {"12", "12", 12}, {"-3", "-3", 5}, {"1", "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        OpenRig rig;
        if (c.stored) {
            rig.SetUser(vexa::kTimePacketToleranceValue, c.stored);
            rig.SetUser(vexa::kIntraPacketToleranceValue, c.stored);
        }
        ASSERT_TRUE(rig.Start());
        rig.Run([&](COpenFilesDlg& d, ui::Driver&) {
            EXPECT_EQ(*d.GetText(open_files::kTimePacketTolerance), c.shown);
            EXPECT_EQ(*d.GetText(open_files::kIntraPacketTolerance), c.shown);
            EXPECT_EQ(rig.E().timePacketTolerance.load(), c.inForce);
            EXPECT_EQ(rig.E().intraPacketTolerance.load(), c.inForce);
        });
    }
}

// The recorder button is enabled only when the family key exists in the machine hive and no
// error-list file is in the working directory.
TEST(OpenFilesDialog, RecorderButtonRules) {
    struct Case {
        const char* what;
        bool familyKey;
        bool errorList;
        bool enabled;
    } cases[] = {
        {"family key, no error list", true, false, true},
        {"no family key", false, false, false},
        {"error list present", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenRig rig;
        if (c.familyKey) rig.SetMachine(std::string(vexa::kFamilyKey), "VERSION", "1");
        // The error list is looked for in the working directory, so each case runs in a temporary
        // one and the old directory is restored afterwards.
        ch10fix::TempDir cwd;
        char old[4096];
        ASSERT_NE(::getcwd(old, sizeof old), nullptr);
        ASSERT_EQ(::chdir(cwd.Path().c_str()), 0);
        if (c.errorList) std::ofstream(std::string(vexa::kErrorListFile)) << "list\n";
        // A machine hive that cannot be written: start-up creates no key either.
        ASSERT_TRUE(rig.Start({}, platform::HiveAccess::Never));
        rig.Run([&](COpenFilesDlg& d, ui::Driver&) { EXPECT_EQ(d.IsEnabled(open_files::kOpenRmm), c.enabled); });
        if (c.errorList) {
            // Off for the rest of the process, even once the file is gone.
            std::remove(std::string(vexa::kErrorListFile).c_str());
            // The file is already removed, yet the button stays off, and recorderButtonOff records
            // that.
            rig.Run([&](COpenFilesDlg& d, ui::Driver&) { EXPECT_FALSE(d.IsEnabled(open_files::kOpenRmm)); });
            EXPECT_TRUE(vexa::UiState().recorderButtonOff);
        }
        ASSERT_EQ(::chdir(old), 0);
        // Shows that checking for the family key created no key.
        if (!c.familyKey) {
            platform::Registry registry(rig.reg.Config());
            platform::RegistryKey key;
            EXPECT_NE(registry.Open(platform::Hive::LocalMachine, vexa::kFamilyKey, key), platform::RegStatus::Ok)
                << "the check creates nothing";
        }
    }
}

TEST(OpenFilesDialog, OpeningSetsKindSourceAndTmatsChoice) {
    struct Case {
        const char* what;
        const char* inputType;
        const char* useExtern;
        bool withArgument;
        bool fileKind;
        bool internalSelected;
    } cases[] = {
        {"directory kind", "0", "1", false, false, true},
        {"file kind", "1", "1", false, true, true},
        {"a stored 7 is a file", "7", "0", false, true, false},
        {"command-line source", "1", "1", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenRig rig;
        const std::string recording = rig.Write("r.ch10", SetupRecord(kThreeChannels));
        rig.SetUser("InputType", c.inputType);
        rig.SetUser("UseExtern", c.useExtern);
        rig.SetUser("Input1", rig.dir.File("recent.ch10"));
        rig.SetUser("ExternTMATS1", rig.dir.File("ext.tmt"));
        ASSERT_TRUE(rig.Start(c.withArgument ? std::vector<std::string>{recording} : std::vector<std::string>{}));
        rig.Run([&](COpenFilesDlg& d, ui::Driver&) {
            EXPECT_EQ(d.GetCheck(open_files::kSourceFileKind), c.fileKind);
            EXPECT_EQ(d.GetCheck(open_files::kSourceDirKind), !c.fileKind);
            EXPECT_EQ(d.IsEnabled(open_files::kSourceFile), c.fileKind);
            EXPECT_EQ(d.IsEnabled(open_files::kSourceDir), !c.fileKind);
            // The stored kind is reduced to 0 or 1: a stored 7 opens as the file kind.
            EXPECT_EQ(rig.E().runConfig.inputType, c.fileKind ? 1 : 0);
            // UseExtern "1" selects the internal TMATS entry and "0" the stored external file; the
            // combo holds both either way.
            EXPECT_EQ(*d.GetText(open_files::kTmatsFile),
                      c.internalSelected ? vexa::kUseInternalTmats : rig.dir.File("ext.tmt"));
            EXPECT_EQ(d.ComboCount(open_files::kTmatsFile), 2);
            // The command line's file goes on top and is chosen; else the first recent entry.
            EXPECT_EQ(d.ComboSelection(open_files::kSourceFile), 0);
            // A command-line file goes on top of the recent entry, so the list holds 2 entries
            // then.
            EXPECT_EQ(*d.GetText(open_files::kSourceFile), c.withArgument ? recording : rig.dir.File("recent.ch10"));
            EXPECT_EQ(d.ComboCount(open_files::kSourceFile), c.withArgument ? 2 : 1);
            // With no stored output file name the default validate.log is shown.
            EXPECT_EQ(*d.GetText(open_files::kOutputFile), "validate.log");
        });
    }
}

// The format as it stands when the dialog opens: Space Delimited turns
// "all packets" off and lists no channels; Verbose lists them.
TEST(OpenFilesDialog, OpeningFollowsTheFormat) {
    for (bool spaceDelimited : {true, false}) {
        SCOPED_TRACE(spaceDelimited ? "space delimited" : "verbose");
        OpenRig rig;
        const std::string recording = rig.Write("r.ch10", SetupRecord(kThreeChannels));
        rig.SetUser("InputType", "1");
        ASSERT_TRUE(rig.Start({recording}));
        // Set after Start and before Run, because the dialog reads the format as it opens;
        // listAllPackets is set to 1 to see it turned off.
        vexa::Engine().spaceDelimited = spaceDelimited;
        rig.E().runConfig.listAllPackets = 1;
        rig.Run([&](COpenFilesDlg& d, ui::Driver&) {
            EXPECT_EQ(d.GetCheck(open_files::kSpaceDelimited), spaceDelimited);
            EXPECT_EQ(d.GetCheck(open_files::kVerbose), !spaceDelimited);
            EXPECT_EQ(d.IsEnabled(open_files::kAllPackets), !spaceDelimited);
            EXPECT_EQ(d.GetCheck(open_files::kAllPackets), !spaceDelimited);
            EXPECT_EQ(rig.E().runConfig.listAllPackets, spaceDelimited ? 0 : 1);
            // 4 is "All channels" plus the three declared channels; Space Delimited lists none,
            // though the list stays enabled.
            EXPECT_EQ(d.ComboCount(open_files::kChannelList), spaceDelimited ? 0 : 4);
            EXPECT_TRUE(d.IsEnabled(open_files::kChannelList));
        });
        // The engine flag is global and is reset for later tests.
        vexa::Engine().spaceDelimited = false;
    }
}

// A chosen channel 7 is kept when the new source also declares 7, and falls back to 0, "All
// channels", when it does not.
TEST(OpenFilesDialog, StaleChannelIsNotKept) {
    OpenRig rig;
    const std::string withSeven = rig.Write("a.ch10", SetupRecord(kThreeChannels));
    const std::string alsoSeven = rig.Write("b.ch10", SetupRecord({{7, "1553IN"}, {3, "PCMIN"}}));
    const std::string withoutSeven = rig.Write("c.ch10", SetupRecord({{3, "PCMIN"}}));
    rig.SetUser("InputType", "1");
    ASSERT_TRUE(rig.Start({withSeven}));
    std::vector<std::string> chosen;
    // Each file dialog request takes the next queued path from chosen.
    rig.ui.backend.AnswerFileDialog([&](const ui::FileDialogRequest&) {
        std::optional<std::vector<std::string>> next = std::vector<std::string>{chosen.front()};
        chosen.erase(chosen.begin());
        return next;
    });
    rig.Run([&](COpenFilesDlg& d, ui::Driver& driver) {
        ASSERT_EQ(d.ComboCount(open_files::kChannelList), 4);
        // Channel 7 is the third entry; its index is looked up from its text before selecting it.
        const int seven = d.ComboFind(open_files::kChannelList, d.ComboEntry(open_files::kChannelList, 2));
        ASSERT_TRUE(driver.SelectCombo(d, open_files::kChannelList, seven));
        EXPECT_EQ(rig.E().runConfig.selectedChannel, 7);

        struct Step {
            std::string source;
            int selected;
            const char* shown;
        } steps[] = {{alsoSeven, 7, "  7) "}, {withoutSeven, 0, " All channels"}};
        for (const Step& s : steps) {
            SCOPED_TRACE(s.source);
            chosen = {s.source};
            ASSERT_TRUE(driver.Click(d, open_files::kBrowseSourceFile));
            driver.Pump();
            EXPECT_EQ(rig.E().runConfig.selectedChannel, s.selected);
            EXPECT_EQ(d.GetText(open_files::kChannelList)->substr(0, std::string(s.shown).size()), s.shown);
        }
        // The kind and format buttons also drop the channel.
        for (int id : {open_files::kSourceDirKind, open_files::kVerbose, open_files::kSpaceDelimited}) {
            SCOPED_TRACE(id);
            // Seeded with 3 before each button, so a reset to 0 is seen for every one of them.
            rig.E().runConfig.selectedChannel = 3;
            ASSERT_TRUE(driver.Click(d, id));
            EXPECT_EQ(rig.E().runConfig.selectedChannel, 0);
        }
    });
}

// Error limits and tolerances typed into the dialog go straight into the engine, and the
// body-check cascade enables and clears the simulated-channel options.
TEST(OpenFilesDialog, LimitsTolerancesAndOptions) {
    OpenRig rig;
    ASSERT_TRUE(rig.Start());
    rig.Run([&](COpenFilesDlg& d, ui::Driver& driver) {
        vexa::ErrorAccounting& errors = vexa::Engine().errors;
        struct Case {
            int id;
            const char* typed;
            int expected;
            bool box;
        } cases[] = {
            {open_files::kMaxErrorsPerChannel, "999", 999, false},
            {open_files::kMaxErrorsPerChannel, "1000", 999, true},
            {open_files::kMaxErrorsPerChannel, "", 0, false},
            {open_files::kMaxErrorsPerPacket, "12", 12, false},
            {open_files::kMaxErrorsPerPacket, "5000", 12, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.id) + " " + c.typed);
            // Only boxes shown after this count belong to the case.
            const std::size_t before = rig.ui.backend.Boxes().size();
            // Both are disabled until body checks are on.
            if (!d.IsEnabled(c.id)) {
                ASSERT_TRUE(driver.Click(d, open_files::kBodyChecks));
            }
            // A value over 999 shows the box and keeps the previous value (1000 leaves 999, 5000
            // leaves 12); empty text gives 0.
            ASSERT_TRUE(driver.Type(d, c.id, c.typed));
            const bool perChannel = c.id == open_files::kMaxErrorsPerChannel;
            EXPECT_EQ((perChannel ? errors.maxErrorsPerChannel : errors.maxErrorsPerPacket).load(), c.expected);
            EXPECT_EQ(rig.BoxTexts(before),
                      c.box ? std::vector<std::string>{"Please enter number from 0 to 999"} : std::vector<std::string>{});
        }
        ASSERT_TRUE(driver.Type(d, open_files::kTimePacketTolerance, "40"));
        ASSERT_TRUE(driver.Type(d, open_files::kIntraPacketTolerance, "7"));
        EXPECT_EQ(rig.E().timePacketTolerance.load(), 40);
        EXPECT_EQ(rig.E().intraPacketTolerance.load(), 7);

        // Body checks and the simulated channels: the cascade.
        vexa::CRunConfig& config = rig.E().runConfig;
        // Body checks are on from the click in the loop above.
        EXPECT_EQ(config.validateBodies, 1);
        ASSERT_TRUE(driver.Click(d, open_files::kSimulatedPcm));
        EXPECT_EQ(config.validateSimPcm, 1);
        ASSERT_TRUE(driver.Click(d, open_files::kBodyChecks));  // off: both simulated kinds go
        EXPECT_EQ(config.validateBodies, 0);
        EXPECT_EQ(config.validateSimPcm, 0);
        EXPECT_FALSE(d.GetCheck(open_files::kSimulatedPcm));
        EXPECT_FALSE(d.IsEnabled(open_files::kSimulatedPcm));
        EXPECT_FALSE(d.IsEnabled(open_files::kMaxErrorsPerPacket));
        // Turning body checks off disabled the simulated options, so the test enables this one
        // itself before clicking it.
        d.Enable(open_files::kSimulated1553, true);  // a simulated kind turns the body checks back on
        ASSERT_TRUE(driver.Click(d, open_files::kSimulated1553));
        EXPECT_EQ(config.validateBodies, 1);
        EXPECT_EQ(config.validateSim1553, 1);
        EXPECT_TRUE(d.GetCheck(open_files::kBodyChecks));
        EXPECT_TRUE(d.IsEnabled(open_files::kMaxErrorsPerPacket));

        // Space Delimited turns "all packets" off.
        ASSERT_TRUE(driver.Click(d, open_files::kAllPackets));
        EXPECT_EQ(config.listAllPackets, 1);
        ASSERT_TRUE(driver.Click(d, open_files::kSpaceDelimited));
        EXPECT_EQ(config.listAllPackets, 0);
        EXPECT_FALSE(d.GetCheck(open_files::kAllPackets));
        EXPECT_FALSE(d.IsEnabled(open_files::kAllPackets));
        EXPECT_TRUE(vexa::Engine().spaceDelimited);
        ASSERT_TRUE(driver.Click(d, open_files::kVerbose));
        EXPECT_FALSE(vexa::Engine().spaceDelimited);
        EXPECT_TRUE(d.IsEnabled(open_files::kAllPackets));
    });
    // The engine flag is global and is reset for later tests.
    vexa::Engine().spaceDelimited = false;
}

TEST(OpenFilesDialog, SourceFileDialog) {
    OpenRig rig;
    const std::string recording = rig.Write("Rec.ch10", SetupRecord(kThreeChannels));
    // Rec.ch10 and rec.ch10 differ only in case; both are real files with the same setup record.
    const std::string caseOnly = rig.Write("rec.ch10", SetupRecord(kThreeChannels));
    const std::string tmats = rig.dir.File("ext.tmt");
    std::ofstream(tmats) << "G\\PN:EXT;\n";
    rig.SetUser("InputType", "1");
    ASSERT_TRUE(rig.Start());
    std::vector<std::string> answers;
    // The answers are used in order: source, TMATS file, then source again.
    rig.ui.backend.AnswerFileDialog([&](const ui::FileDialogRequest&) {
        std::optional<std::vector<std::string>> next = std::vector<std::string>{answers.front()};
        answers.erase(answers.begin());
        return next;
    });
    rig.Run([&](COpenFilesDlg& d, ui::Driver& driver) {
        answers = {recording, tmats, caseOnly};
        ASSERT_TRUE(driver.Click(d, open_files::kBrowseSourceFile));
        driver.Pump();
        ASSERT_TRUE(driver.Click(d, open_files::kBrowseTmats));
        driver.Pump();
        EXPECT_EQ(*d.GetText(open_files::kTmatsFile), tmats);
        ASSERT_TRUE(driver.Click(d, open_files::kBrowseSourceFile));  // a source again: internal TMATS again
        driver.Pump();
        EXPECT_EQ(*d.GetText(open_files::kTmatsFile), vexa::kUseInternalTmats);
        EXPECT_EQ(d.ComboCount(open_files::kSourceFile), 2) << "a case-only difference is another file";
        // The latest chosen source is placed at the top of the list.
        EXPECT_EQ(d.ComboEntry(open_files::kSourceFile, 0), caseOnly);
    });
    const auto& requests = rig.ui.backend.FileDialogs();
    ASSERT_EQ(requests.size(), 3u);
    std::error_code ec;
    EXPECT_EQ(requests[0].title, "Select source file");
    // With no source text yet, the first request starts in the current directory.
    EXPECT_EQ(requests[0].directory, std::filesystem::current_path(ec).string()) << "no source text yet";
    using Filters = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(requests[0].filters, (Filters{{"Chapter 10 Files", "*.ch10;*.CH10"}, {"All Files", "*.*"}}));
    EXPECT_EQ(requests[1].title, "Select TMATS File");
    EXPECT_EQ(requests[1].filters, (Filters{{"TMATS Files", "*.tmt;*.TMATS"}, {"All Files", "*.*"}}));
    // The TMATS request starts in the directory of the chosen source file.
    EXPECT_EQ(requests[1].directory, rig.dir.Path()) << "the source text's directory";
}

// The failed checks of OK: the messages in order (an acquisition's own
// reason first), the last one's caption and icon, the focus; the dialog
// stays open and the settings file is untouched.
TEST(OpenFilesDialog, FailedOkKeepsTheDialogOpen) {
    // Only the start of each message is compared, since the full text goes on with the file's
    // name.
    const std::string reason = "Error reading TMATS Packet from '";
    struct Case {
        const char* what;
        int inputType;
        const char* source;  // a file name in the rig's directory, or ""
        const char* tmats;
        const char* sourceDir;  // "empty" or "bad" (folders of the rig), any other text as stored, nullptr none
        std::vector<std::string> prefixes;
        std::string caption;  // "" the program's title
        int focus;            // 0 unchanged
        const char* outputFile = nullptr;  // in the rig's directory, nullptr the stored default
    };
    const Case cases[] = {
        {"missing TMATS file", 1, "good.ch10", "missing.tmt", "empty", {"TMATS file does not exist!"}, "", 0},
        {"no channel record", 1, "garbage.ch10", nullptr, "empty", {reason, "Please select a valid source file"}, "",
         open_files::kSourceFile},
        {"empty source", 1, "", nullptr, "empty", {"Please select a valid source file"}, "", open_files::kSourceFile},
        {"unopenable source", 1, "missing.ch10", nullptr, "empty", {reason, "Please select a valid source file"}, "",
         open_files::kSourceFile},
        // The source file list is disabled for a directory source: the focus cannot go there.
        {"no recordings in the directory", 0, "", nullptr, "empty", {"Can't find source file(s)."}, "Kelvane", 0},
        {"first file without a setup record", 0, "", nullptr, "bad", {reason, "Please select a valid source file"}, "",
         open_files::kSourceDir},
        // A new user's empty text would name the root: nothing is scanned.
        {"no source directory", 0, "", nullptr, nullptr, {"Empty or Invalid Directory."}, "Kelvane",
         open_files::kSourceDir},
        {"blank source directory", 0, "", nullptr, "  ", {"Empty or Invalid Directory."}, "Kelvane",
         open_files::kSourceDir},
        {"the log would overwrite the recording", 1, "good.ch10", nullptr, "empty", {"The output file '"}, "Kelvane",
         0, "good.ch10"},
    };
    // Each case builds a fresh rig with the same files: a good recording, 4096 bytes without a
    // setup record, an empty folder and one holding only that garbage.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenRig rig;
        rig.Write("good.ch10", SetupRecord(kThreeChannels));
        const ch10fix::Bytes garbage(4096, 0x5A);
        rig.Write("garbage.ch10", garbage);
        const std::string emptyDir = rig.dir.File("empty");
        const std::string badDir = rig.dir.File("bad");
        std::filesystem::create_directories(emptyDir);
        std::filesystem::create_directories(badDir);
        ch10fix::WriteFile(badDir + "/x.ch10", garbage);
        rig.SetUser("InputType", std::to_string(c.inputType));
        if (c.sourceDir) {
            const std::string sourceDir = c.sourceDir;
            rig.SetUser("SourceDir1", sourceDir == "empty" ? emptyDir : sourceDir == "bad" ? badDir : sourceDir);
        }
        // An empty source text leaves Input1 unset, so the dialog has no file.
        if (*c.source) rig.SetUser("Input1", rig.dir.File(c.source));
        if (c.outputFile) {
            rig.SetUser("OutputDir1", rig.dir.Path());
            rig.SetUser("OutputFile", c.outputFile);
        }
        if (c.tmats) {
            rig.SetUser("ExternTMATS1", rig.dir.File(c.tmats));
            // UseExtern "0" selects the external TMATS file, which for this case does not exist.
            rig.SetUser("UseExtern", "0");
        }
        ASSERT_TRUE(rig.Start());
        // The hive is read before OK and compared at the end, so a failed OK must store nothing.
        const std::string hiveBefore = ch10fix::ReadText(rig.reg.UserFile());
        std::size_t before = 0;
        rig.Run([&](COpenFilesDlg& d, ui::Driver& driver) {
            before = rig.ui.backend.Boxes().size();
            ASSERT_TRUE(driver.Click(d, ui::kIdOk));
            driver.Pump();
            EXPECT_FALSE(d.Ended());
            EXPECT_EQ(d.Focus(), c.focus);
        });
        const auto& boxes = rig.ui.backend.Boxes();
        // The number of new boxes must match the expected messages, in order.
        ASSERT_EQ(boxes.size() - before, c.prefixes.size());
        for (std::size_t i = 0; i < c.prefixes.size(); ++i)
            EXPECT_EQ(boxes[before + i].text.substr(0, c.prefixes[i].size()), c.prefixes[i]) << i;
        if (!c.prefixes.empty()) {
            // Only the last box's caption and icon are checked; an empty expected caption means
            // the program's title.
            EXPECT_EQ(boxes.back().caption, c.caption.empty() ? std::string(vexa::kTitle) : c.caption);
            EXPECT_EQ(boxes.back().icon, ui::Icon::Warning);
        }
        EXPECT_EQ(ch10fix::ReadText(rig.reg.UserFile()), hiveBefore);
        // Even the case that names the recording as the log leaves its bytes unchanged.
        EXPECT_EQ(ch10fix::ReadFile(rig.dir.File("good.ch10")), SetupRecord(kThreeChannels));
    }
}

// The directory buttons choose through "Select Directory": the choice is
// put on top of its list, remembered, and a source directory taken.
TEST(OpenFilesDialog, DirectoryButtonsUseSelectDirectory) {
    OpenRig rig;
    const std::string src = rig.dir.File("src");
    const std::string out = rig.dir.File("out");
    std::filesystem::create_directories(src);
    std::filesystem::create_directories(out);
    rig.SetUser("InputType", "0");
    rig.SetUser("SourceDir1", rig.dir.Path());
    rig.SetUser("OutputDir1", rig.dir.Path());
    ASSERT_TRUE(rig.Start());
    std::string startedAt;
    std::string pick;
    // The answer records the start path, selects the start node's child whose text equals pick,
    // and clicks OK.
    rig.ui.backend.AnswerModal(vexa::res::kIddSelectDir, [&](ui::Dialog& d, ui::Driver& driver) {
        startedAt = *d.GetText(select_dir::kPathText);
        // The start path is open; its child is chosen by the user.
        ui::TreeHandle at = d.TreeSelection(select_dir::kTree);
        for (ui::TreeHandle h : d.TreeChildren(select_dir::kTree, at))
            if (d.TreeGet(select_dir::kTree, h)->text == pick) {
                ASSERT_TRUE(driver.SelectTree(d, select_dir::kTree, h));
            }
        ASSERT_TRUE(driver.Click(d, ui::kIdOk));
    });
    rig.Run([&](COpenFilesDlg& d, ui::Driver& driver) {
        pick = "src";
        ASSERT_TRUE(driver.Click(d, open_files::kBrowseSourceDir));
        // The start path is the stored directory with a trailing slash.
        EXPECT_EQ(startedAt, rig.dir.Path() + "/");
        EXPECT_EQ(*d.GetText(open_files::kSourceDir), src + "/");
        EXPECT_EQ(d.ComboEntry(open_files::kSourceDir, 0), src + "/");
        EXPECT_EQ(rig.E().runConfig.sourceDir, src + "/");
        pick = "out";
        ASSERT_TRUE(driver.Click(d, open_files::kBrowseOutputDir));
        EXPECT_EQ(*d.GetText(open_files::kOutputDir), out + "/");
    });
    // Both choices are stored under the user key once the dialog has closed.
    EXPECT_EQ(rig.User("SourceDir1"), src + "/");
    EXPECT_EQ(rig.User("OutputDir1"), out + "/");
}

// "Details" takes the dialog's values and shows the chosen file's channels,
// whichever file the list was last read from.
TEST(OpenFilesDialog, DetailsShowsTheChosenSourcesChannels) {
    OpenRig rig;
    const std::string first = rig.Write("first.ch10", SetupRecord(kThreeChannels, "FIRST"));
    const std::string second = rig.Write("second.ch10", SetupRecord({{25, "BUSIN"}}, "SECOND"));
    rig.SetUser("InputType", "1");
    rig.SetUser("Input1", second);
    // The command-line file goes on top and is chosen; the stored Input1 file sits below it.
    ASSERT_TRUE(rig.Start({first}));
    std::string program, total;
    std::vector<std::string> firstColumn;
    rig.ui.backend.AnswerModal(vexa::res::kIddChannelDetails, [&](ui::Dialog& d, ui::Driver& driver) {
        program = d.GetText(channel_details::kProgramName).value_or("?");
        total = d.GetText(channel_details::kChannelTotal).value_or("?");
        firstColumn.clear();
        // Grid cells are keyed by (row, column); column 0 holds the channel ids.
        if (const ui::Control* grid = d.Find(channel_details::kSheet))
            for (const auto& [at, text] : grid->cells)
                if (at.second == 0) firstColumn.push_back(text);
        EXPECT_TRUE(driver.Click(d, channel_details::kOk));
    });
    rig.Run([&](COpenFilesDlg& d, ui::Driver& driver) {
        ASSERT_TRUE(d.IsEnabled(open_files::kDetails));
        ASSERT_TRUE(driver.Click(d, open_files::kDetails));
        EXPECT_EQ(program, "Program Name: FIRST");
        EXPECT_EQ(total, "Total Number of Channels: 3");
        EXPECT_EQ(firstColumn, (std::vector<std::string>{"3", "7", "12"}));
        // A source chosen without the list being read again is the one shown.
        ASSERT_TRUE(d.ComboSelect(open_files::kSourceFile, 1));
        ASSERT_EQ(*d.GetText(open_files::kSourceFile), second);
        ASSERT_TRUE(driver.Click(d, open_files::kDetails));
        EXPECT_EQ(program, "Program Name: SECOND");
        EXPECT_EQ(total, "Total Number of Channels: 1");
        EXPECT_EQ(firstColumn, (std::vector<std::string>{"25"}));
    });
}

// A recording whose channel 3 jumps in sequence: a finding on channel 3.
ch10fix::Bytes RecordingWithJumpOnChannel3() {
    // Sequences 0, 1 and 5 make channel 3 jump from 1 to 5; the time counter steps 1000 per
    // sequence number.
    ch10fix::Bytes rec = SetupRecord(kThreeChannels);
    for (uint8_t seq : {0, 1, 5}) {
        ch10fix::PacketSpec p;
        p.channelId = 3;
        p.dataType = 0x09;
        p.sequence = seq;
        p.rtc = 1000u * seq;
        p.body.assign(64, seq);
        ch10fix::Append(rec, ch10fix::BuildPacket(p));
    }
    return rec;
}

// OK through the view's Open command: the settings are stored, the names
// built, the log opened, and Validate runs what the dialog chose.
TEST(OpenFilesDialog, OkThroughOpenStoresAndRuns) {
    OpenRig rig;
    const std::string withSeven = rig.Write("a.ch10", RecordingWithJumpOnChannel3());
    const std::string out = rig.dir.File("out");
    std::filesystem::create_directories(out);
    rig.SetUser("InputType", "1");
    // The doubled trailing slash is collapsed: the output path becomes out + "/run.log".
    rig.SetUser("OutputDir1", out + "//");
    rig.SetUser(vexa::kTimePacketToleranceValue, "12");
    ASSERT_TRUE(rig.Start({withSeven}));
    rig.ui.backend.AnswerModal(vexa::res::kIddOpenFiles, [&](ui::Dialog& d, ui::Driver& driver) {
        // Channel 7 chosen, then the format buttons drop it: all channels run.
        ASSERT_TRUE(driver.SelectCombo(d, open_files::kChannelList, 2));
        ASSERT_EQ(rig.E().runConfig.selectedChannel, 7);
        ASSERT_TRUE(driver.Click(d, open_files::kVerbose));
        ASSERT_TRUE(driver.Type(d, open_files::kMaxSameError, "7"));
        ASSERT_TRUE(driver.Type(d, open_files::kOutputFile, "run.log"));
        // Set on the engine directly, bypassing the text field; it is stored as 0.
        rig.E().intraPacketTolerance = -3;
        ASSERT_TRUE(driver.Click(d, ui::kIdOk));
        EXPECT_TRUE(d.Ended());
    });
    ASSERT_TRUE(rig.ui.driver.Command(vexa::res::kCmdOpenFiles));
    vexa::ValidationEngine& e = rig.E();
    EXPECT_EQ(e.runConfig.outputPath, out + "/run.log");
    // The summary path is the output path with ".summary.txt" appended.
    EXPECT_EQ(e.runConfig.summaryPath, out + "/run.log.summary.txt");
    EXPECT_TRUE(e.Outputs().outputHandle.IsOpen());
    EXPECT_GT(e.runConfig.inputHandle.load(), 0);
    EXPECT_EQ(vexa::Engine().errors.maxSameErrorPerChannel.load(), 7);
    EXPECT_EQ(rig.User("InputType"), "1");
    EXPECT_EQ(rig.User("OutputFile"), "run.log");
    EXPECT_EQ(rig.User("UseExtern"), "1");
    EXPECT_EQ(rig.User("Input1"), withSeven);
    EXPECT_EQ(rig.User("ExternTMATS1"), "<none>") << "only an external file is kept";
    EXPECT_EQ(rig.User(vexa::kTimePacketToleranceValue), "12");
    EXPECT_EQ(rig.User(vexa::kIntraPacketToleranceValue), "0") << "a negative tolerance is stored as 0";
    // Open is disabled while files are open; once the run has ended it is enabled again.
    EXPECT_FALSE(rig.app->MainFrame()->UpdateCommand(vexa::res::kCmdOpenFiles).enabled);

    ASSERT_TRUE(rig.ui.driver.Command(vexa::res::kCmdValidate));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!rig.View().LastRunEnd() && std::chrono::steady_clock::now() < until)
        rig.ui.driver.PumpWait(std::chrono::milliseconds(20));
    ASSERT_TRUE(rig.View().LastRunEnd());
    EXPECT_TRUE(rig.View().LastRunEnd()->completed);
    const std::string log = ch10fix::ReadText(out + "/run.log");
    // The finding appears after the channel 3 heading.
    const std::size_t at = log.find("Channel 3, of Data Type");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("Error ", at), std::string::npos) << log;
    EXPECT_TRUE(rig.app->MainFrame()->UpdateCommand(vexa::res::kCmdOpenFiles).enabled);
}

// Cancel: nothing is opened and Open stays available.
TEST(OpenFilesDialog, CancelOpensNothing) {
    OpenRig rig;
    const std::string recording = rig.Write("a.ch10", RecordingWithJumpOnChannel3());
    rig.SetUser("InputType", "1");
    ASSERT_TRUE(rig.Start({recording}));
    rig.ui.backend.AnswerModal(vexa::res::kIddOpenFiles,
                               [&](ui::Dialog& d, ui::Driver& driver) { ASSERT_TRUE(driver.Click(d, ui::kIdCancel)); });
    ASSERT_TRUE(rig.ui.driver.Command(vexa::res::kCmdOpenFiles));
    // After Cancel the engine stays idle and Validate stays disabled.
    EXPECT_EQ(rig.E().State(), vexa::RunState::Idle);
    EXPECT_FALSE(rig.app->MainFrame()->UpdateCommand(vexa::res::kCmdValidate).enabled);
    EXPECT_TRUE(rig.app->MainFrame()->UpdateCommand(vexa::res::kCmdOpenFiles).enabled);
    EXPECT_EQ(rig.User("Input1"), "<none>");
}

}  // namespace
