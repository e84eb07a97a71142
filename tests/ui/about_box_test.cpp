// The About box: texts and pictures from the machine hive, its enabling,
// and "System Info".
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/resource.h"
#include "support/ch10_fixture.h"
#include "tests/ui/app_rig.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "res/startup_names.h"
#include "ui/system_info.h"
#include "ui/ui_module_state.h"

namespace {
namespace about = vexa::res::about;
namespace fs = std::filesystem;
using platform::Hive;
using platform::HiveAccess;
using uitest::AppRig;
namespace res = vexa::res;

// Machine-hive key that the rows fill with USERNAME and COMPANYNAME for the box's user and company
// texts.
const std::string kUserInfo = "SOFTWARE\\Orvane\\Talmor\\UserInfo";

// A control's text as template 100 has it.
std::string TemplateText(int id) {
    // Two different sentinels tell a missing dialog resource apart from a missing control, and the
    // template test checks every addressed ID against "<no control>".
    const ui::DialogTemplate* about = res::Resources().Dialog(res::kIddAbout);
    if (about == nullptr) return "<no template>";
    for (const ui::ControlTemplate& c : about->controls)
        if (c.id == id) return std::string(c.text);
    return "<no control>";
}

// A snapshot of the About box, filled inside the modal answer while the dialog is still open; a
// text the dialog cannot give reads "?".
struct AboutSeen {
    std::string version, appName, company, user;
    bool logoShown = false, nameShown = false, nameBold = false;
    int icon = 0;
};

// The answer is registered before OnAppAbout, so it is in place when the box goes modal; the
// counter makes a box that never opens, or opens twice, fail here rather than pass with default
// fields.
AboutSeen ShowAbout(AppRig& rig) {
    AboutSeen seen;
    int shown = 0;
    rig.ui.backend.AnswerModal(res::kIddAbout, [&](ui::Dialog& d, ui::Driver& dr) {
        ++shown;
        // "?" differs from every text the rows expect, so a control without text cannot pass for
        // an empty or template text.
        seen.version = d.GetText(about::kVersion).value_or("?");
        seen.appName = d.GetText(about::kAppName).value_or("?");
        seen.company = d.GetText(about::kCompany).value_or("?");
        seen.user = d.GetText(about::kUser).value_or("?");
        seen.logoShown = d.IsVisible(about::kLogo);
        seen.nameShown = d.IsVisible(about::kAppName);
        // Find is checked first, so a missing name control reads as not bold instead of
        // dereferencing null.
        seen.nameBold = d.Find(about::kAppName) != nullptr && d.Find(about::kAppName)->bold;
        seen.icon = d.WindowIcon();
        // OK ends the box; checking the click's result makes an absent or refused OK a failure.
        EXPECT_TRUE(dr.Click(d, ui::kIdOk));
    });
    rig.app->OnAppAbout();
    EXPECT_EQ(shown, 1);
    return seen;
}

// Each row sets the error-list probe and machine-hive values, then compares the box's texts, logo
// and name visibility. For example, the first row has VERSION 4.2 but a present error list (0), so
// it expects "Version 3.9", the template texts and a hidden logo and name.
TEST(AboutBox, TextsAndPicturesFollowTheErrorListAndTheMachineHive) {
    struct Row {
        const char* what;
        int errorListMissing;
        HiveAccess machine;
        // Each entry is written under the machine hive as key, value name and text before
        // start-up.
        std::vector<std::pair<std::string, std::pair<std::string, std::string>>> values;  // key, (name, text)
        bool createKeyAfterStart;
        std::string version;
        // std::nullopt here means the expected text is the one TemplateText reads from the dialog
        // template.
        std::optional<std::string> appName, company, user;  // none: the template's text
        bool shown;
    };
    // Copied into std::string so they can sit in the rows' key fields beside kUserInfo.
    const std::string family(vexa::kFamilyKey), common(vexa::kCommonKey);
    const Row rows[] = {
        {"error list present, everything in the hive", 0, HiveAccess::Never,
         {{family, {"VERSION", "4.2"}}, {kUserInfo, {"USERNAME", "Ann"}}, {kUserInfo, {"COMPANYNAME", "Acme"}},
          {common, {"APPLICATIONNAME", "Flight"}}},
         false, "Version 3.9", std::nullopt, std::nullopt, std::nullopt, false},
        {"no family key", 1, HiveAccess::Never, {}, false, "Version 3.5", std::nullopt, std::nullopt, std::nullopt,
         false},
        {"version, user, company and name", 1, HiveAccess::Never,
         {{family, {"VERSION", "4.2"}}, {kUserInfo, {"USERNAME", "Ann"}}, {kUserInfo, {"COMPANYNAME", "Acme"}},
          {common, {"APPLICATIONNAME", "Flight"}}},
         false, "Version 4.2", "Flight", "Acme", "Ann", true},
        {"an empty version", 1, HiveAccess::Never, {{family, {"VERSION", ""}}}, false, "Version 3.9", std::nullopt,
         std::nullopt, std::nullopt, true},
        {"empty or absent values", 1, HiveAccess::Never,
         {{family, {"OTHER", "x"}}, {kUserInfo, {"USERNAME", ""}}, {common, {"APPLICATIONNAME", ""}}}, false,
         "Version 3.9", std::nullopt, std::nullopt, std::nullopt, true},
        {"a user name longer than the buffer", 1, HiveAccess::Never,
         {{family, {"VERSION", "5"}}, {kUserInfo, {"USERNAME", std::string(250, 'u')}}}, false, "Version 5",
         std::nullopt, std::nullopt, std::nullopt, true},
        {"the family key created after start-up", 1, HiveAccess::Never, {}, true, "Version ", std::nullopt,
         std::nullopt, std::nullopt, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh rig per row, so no hive value or UI answer carries over from the row before.
        AppRig rig;
        // Written before Start, so start-up already finds them.
        for (const auto& [key, value] : row.values) rig.reg.SetText(Hive::LocalMachine, key, value.first, value.second);
        vexa::StartupState probed;
        // Only the error-list probe varies between rows; every other StartupState field keeps its
        // default.
        probed.errorListMissing = row.errorListMissing;
        ASSERT_TRUE(rig.Start(probed, row.machine));
        // Written after Start; this row expects "Version " with nothing after it, not 7.7.
        if (row.createKeyAfterStart) rig.reg.SetText(Hive::LocalMachine, family, "VERSION", "7.7");
        const AboutSeen seen = ShowAbout(rig);
        EXPECT_EQ(seen.version, row.version);
        // The fallback is read from the template each time, so these checks follow the template's
        // own texts.
        EXPECT_EQ(seen.appName, row.appName.value_or(TemplateText(about::kAppName)));
        EXPECT_EQ(seen.company, row.company.value_or(TemplateText(about::kCompany)));
        EXPECT_EQ(seen.user, row.user.value_or(TemplateText(about::kUser)));
        EXPECT_EQ(seen.logoShown, row.shown);
        EXPECT_EQ(seen.nameShown, row.shown);
        // Bold is expected in every row, whether or not the name is shown.
        EXPECT_TRUE(seen.nameBold);
        // The box's window icon is the main frame's icon in every row.
        EXPECT_EQ(seen.icon, res::kIdrMainFrame);
    }
}

TEST(AboutBox, TheTemplateHoldsEveryControlTheBoxAddresses) {
    // "Version 3.5" is also what the "no family key" row expects, so that row sees the template
    // text untouched.
    EXPECT_EQ(TemplateText(about::kVersion), "Version 3.5");
    EXPECT_EQ(TemplateText(about::kAppName), "Talmor");
    // Each ID the box reads or clicks must exist in template 100; the stream adds the failing ID
    // to the message.
    for (int id :
         std::initializer_list<int>{about::kLogo, about::kCompany, about::kUser, about::kSystemInfo, ui::kIdOk})
        EXPECT_NE(TemplateText(id), "<no control>") << id;
    const ui::ImageResource* logo = res::Resources().Image(res::kIdbLogo);
    ASSERT_NE(logo, nullptr);
    ASSERT_FALSE(logo->xpm.empty());
    int width = 0, height = 0, colours = 0, chars = 0;
    // The first XPM string is the header "width height colours chars-per-pixel"; all four numbers
    // must parse.
    ASSERT_EQ(std::sscanf(logo->xpm[0], "%d %d %d %d", &width, &height, &colours, &chars), 4);
    EXPECT_EQ(width, 113);
    EXPECT_EQ(height, 285);
    // One header line, one line per colour, then one line per pixel row: 1 + colours + 285 strings
    // in all.
    ASSERT_EQ(logo->xpm.size(), static_cast<std::size_t>(1 + colours + height));
    // Each pixel row holds width × chars characters, for example 113 × chars for this logo.
    for (int y = 0; y < height; ++y)
        EXPECT_EQ(std::strlen(logo->xpm[static_cast<std::size_t>(1 + colours + y)]),
                  static_cast<std::size_t>(width * chars));
}

// Checks that the About command is enabled only when the family key exists, and that checking this
// writes nothing to the hive.
TEST(AboutBox, EnabledOnlyWhileTheFamilyKeyOpensAndTheCheckCreatesNoKey) {
    struct Row {
        const char* what;
        bool keyPresent;
        bool enabled;
    };
    for (const Row& row : {Row{"no key", false, false}, Row{"the key", true, true}}) {
        SCOPED_TRACE(row.what);
        AppRig rig;
        // Any value makes the key exist; "1" is never read back.
        if (row.keyPresent) rig.reg.SetText(Hive::LocalMachine, std::string(vexa::kFamilyKey), "VERSION", "1");
        ASSERT_TRUE(rig.Start({}, HiveAccess::Never));
        int shown = 0;
        // Counts showings, so a disabled command must open no box at all.
        rig.ui.backend.AnswerModal(res::kIddAbout, [&](ui::Dialog& d, ui::Driver& dr) {
            ++shown;
            EXPECT_TRUE(dr.Click(d, ui::kIdOk));
        });
        // The command's result must equal the key's presence, and the box opens once only when it
        // is enabled.
        EXPECT_EQ(rig.ui.driver.Command(res::kCmdAppAbout), row.enabled);
        EXPECT_EQ(shown, row.enabled ? 1 : 0);
    }
    // A writable hive: the check itself only opens.
    AppRig rig;
    // Built directly with a writable machine hive, without InitInstance, so only the update
    // handler touches the registry.
    vexa::CVexaApp app({}, vexa::StartupState{}, rig.reg.Config(HiveAccess::Always));
    ui::CmdUi cmd;
    cmd.id = res::kCmdAppAbout;
    app.OnUpdateAppAbout(cmd);
    // No key was written, so the command is disabled.
    EXPECT_FALSE(cmd.enabled);
    // A second registry over the same store, opened with its default access; NotFound shows the
    // update check created no family key even though writing was allowed.
    platform::Registry check(rig.reg.Config());
    platform::RegistryKey key;
    EXPECT_EQ(check.Open(Hive::LocalMachine, vexa::kFamilyKey, key), platform::RegStatus::NotFound);
}

// --- System Info -------------------------------------------------------------

TEST(SystemInfo, StartsWhatTheMachineHiveNamesOrSaysItIsUnavailable) {
    // Key whose PATH value names the System Info program.
    const std::string msinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
    struct Row {
        const char* what;
        std::string path;            // value PATH of the MSINFO key; "-" absent
        bool msinfoDir;              // root value MSINFO names a directory
        bool programThere;           // ... holding MSINFO32.EXE
        bool expectLaunch;
        bool launchesPathValue;      // else the directory's program
    };
    // A nonempty PATH is launched as it stands, even when no such file exists; an empty or absent
    // PATH falls back to MSINFO32.EXE in the root MSINFO directory; without that program a warning
    // box appears.
    const Row rows[] = {
        {"PATH set, even to a missing file", "/nowhere/msinfo-viewer", true, true, true, true},
        {"PATH empty, the directory holds the program", "", true, true, true, false},
        {"PATH absent, the directory holds the program", "-", true, true, true, false},
        {"the directory without the program", "", true, false, false, false},
        {"nothing", "-", false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Before the rig, whose end puts the program's launcher back.
        std::vector<std::vector<std::string>> launches;
        AppRig rig;
        const std::string dir = rig.dir.File("msinfo dir");
        fs::create_directories(dir);
        // The file holds a single byte; only whether it exists differs between rows.
        if (row.programThere) ch10fix::WriteFile(dir + "/MSINFO32.EXE", {0x7F});
        // "-" leaves PATH unwritten, so an absent value is tested apart from an empty one.
        if (row.path != "-") rig.reg.SetText(Hive::LocalMachine, msinfoKey, "PATH", row.path);
        // The empty key path writes MSINFO at the hive's root, not under the MSINFO key.
        if (row.msinfoDir) rig.reg.SetText(Hive::LocalMachine, "", "MSINFO", dir);
        // The family key makes the About command enabled, so the box can open at all.
        rig.reg.SetText(Hive::LocalMachine, std::string(vexa::kFamilyKey), "VERSION", "1");
        ASSERT_TRUE(rig.Start({}, HiveAccess::Never));
        // Set after Start, and it records each argv and reports success, so no program is run.
        vexa::UiState().launchSystemInfo = [&](const std::vector<std::string>& argv) {
            launches.push_back(argv);
            return true;
        };
        // Kept so the warning box's owner can be compared with the About dialog.
        ui::Window* about = nullptr;
        rig.ui.backend.AnswerModal(res::kIddAbout, [&](ui::Dialog& d, ui::Driver& dr) {
            about = &d;
            EXPECT_TRUE(dr.Click(d, about::kSystemInfo));
            EXPECT_FALSE(d.Ended()) << "the About box stays";
            EXPECT_TRUE(dr.Click(d, ui::kIdOk));
        });
        // The command must run, since the family key was written.
        ASSERT_TRUE(rig.ui.driver.Command(res::kCmdAppAbout));
        if (row.expectLaunch) {
            // A single argv element: the path itself, with no arguments.
            const std::string program = row.launchesPathValue ? row.path : dir + "/MSINFO32.EXE";
            EXPECT_EQ(launches, std::vector<std::vector<std::string>>{{program}});
            EXPECT_TRUE(rig.ui.backend.Boxes().empty());
        } else {
            EXPECT_TRUE(launches.empty());
            // Exactly one box, with a fixed text and caption, shown as a warning and owned by the
            // About dialog.
            ASSERT_EQ(rig.ui.backend.Boxes().size(), 1u);
            const ui::BoxRecord& box = rig.ui.backend.Boxes()[0];
            EXPECT_EQ(box.text, "System Information is Unavailable At This Time");
            EXPECT_EQ(box.caption, "Mirsk.exe");
            EXPECT_EQ(box.icon, ui::Icon::Warning);
            EXPECT_EQ(box.owner, about);
        }
    }
}

// The path is 5 + 400 + 7 = 412 characters, and it must come back unshortened.
TEST(SystemInfo, ALongPathIsUsedWhole) {
    AppRig rig;
    const std::string longPath = "/opt/" + std::string(400, 'p') + "/msinfo";
    rig.reg.SetText(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", longPath);
    platform::Registry registry(rig.reg.Config());
    EXPECT_EQ(vexa::FindSystemInfoProgram(registry, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), longPath);
}

}  // namespace
