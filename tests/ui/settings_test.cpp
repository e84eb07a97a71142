// Per-user settings: the recent-list rules, filling a combo box, and the
// single values.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/numbers.h"
#include "platform/registry.h"
#include "tests/ui/registry_fixture.h"
#include "ui/settings.h"

namespace {

namespace fs = std::filesystem;
using platform::Hive;
using platform::HiveAccess;
using platform::Registry;
using uitest::TempRegistry;
using vexa::Settings;
using vexa::SettingKind;

// The per-user key holds the single values and the numbered recent entries such as Input1 to
// Input4; the machine-hive Common key holds RECORDEDDATADIR, which the fill cases use as the
// default directory.
const std::string kUserKey = "SOFTWARE\\Orvane\\Kelvane";
const std::string kCommonKey = "SOFTWARE\\Orvane\\Talmor\\Common";

// Reads the whole file as raw bytes, so comparing the result before and after an action shows
// whether a hive file changed; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives 0 when stat fails; comparing inodes catches a file replaced by a new copy even when its
// bytes came out the same.
ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The stored data of a value ("<missing>" without it), through a fresh registry.
std::string Stored(const TempRegistry& reg, Hive hive, const std::string& key, const std::string& name) {
    // A new Registry on the same configuration reads what reached the hive file rather than
    // anything held by the Registry under test.
    Registry registry(reg.Config());
    platform::RegistryKey k;
    platform::RegValueData v;
    // The 1 << 20 (1,048,576 byte) limit is far above the largest value these tests store (5,000
    // bytes).
    if (registry.Open(hive, key, k) != platform::RegStatus::Ok ||
        k.Query(name, 1 << 20, v) != platform::RegStatus::Ok)
        return "<missing>";
    return v.data;
}

std::vector<std::string> StoredList(const TempRegistry& reg, const std::string& kind) {
    std::vector<std::string> out;
    for (int n = 1; n <= 4; ++n) out.push_back(Stored(reg, Hive::CurrentUser, kUserKey, kind + std::to_string(n)));
    return out;
}

// Stored string data ends in a NUL, so expectations are built with Sz: Sz("ab") is the 3 bytes a,
// b, NUL.
std::string Sz(const std::string& text) { return text + '\0'; }

// Records every AddString text and every SetCurSel index in call order, so a test checks both what
// the fill added and whether it selected anything.
struct VectorCombo : vexa::RecentCombo {
    std::vector<std::string> items;
    std::vector<int> selections;
    void AddString(const std::string& text) override { items.push_back(text); }
    void SetCurSel(int index) override { selections.push_back(index); }
};

TEST(Settings, RecentListPush) {
    struct Case {
        const char* what;
        bool start;  // the list A,B,C,D, else no key at all
        std::string push;
        std::vector<std::string> result;  // texts; empty: nothing may be written
    };
    // 4,096 bytes, one past the 4,095-byte limit; its substr(1) is exactly 4,095 bytes and is
    // stored.
    const std::string longText(4096, 'L');
    // Pushing the text already in entry 1 writes nothing; matching is case-sensitive, so "a" and
    // "Tape0:" are new entries while "TAPE0:" itself is never recorded. A moved entry closes its
    // gap: pushing C onto A,B,C,D gives C,A,B,D.
    const Case cases[] = {
        {"entry 2 moves up", true, "B", {"B", "A", "C", "D"}},
        {"entry 3 moves up", true, "C", {"C", "A", "B", "D"}},
        {"entry 4 moves up", true, "D", {"D", "A", "B", "C"}},
        {"new text drops entry 4", true, "E", {"E", "A", "B", "C"}},
        {"entry 1 again", true, "A", {}},
        {"other case is another entry", true, "a", {"a", "A", "B", "C"}},
        {"no key", false, "X", {"X", "", "", ""}},
        {"recorder tape", true, "TAPE0:", {}},
        {"tape in other case", true, "Tape0:", {"Tape0:", "A", "B", "C"}},
        {"longer than 4,095 bytes", true, longText, {}},
        {"4,095 bytes", true, longText.substr(1), {longText.substr(1), "A", "B", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempRegistry reg;
        // char('A' + n - 1) gives 'A' for n = 1 up to 'D' for n = 4.
        if (c.start)
            for (int n = 1; n <= 4; ++n)
                reg.SetText(Hive::CurrentUser, kUserKey, "Input" + std::to_string(n), std::string(1, char('A' + n - 1)));
        // Bytes and inode are both captured, so a case that must write nothing fails on a changed
        // file or on a rewritten copy with equal contents.
        const std::string before = Slurp(reg.UserFile());
        const ino_t inode = Inode(reg.UserFile());

        Registry registry(reg.Config());
        Settings(registry).RecentListPush(SettingKind::Input, c.push);
        if (c.result.empty()) {
            EXPECT_EQ(Slurp(reg.UserFile()), before);
            EXPECT_EQ(Inode(reg.UserFile()), inode);
            continue;
        }
        std::vector<std::string> expected;
        for (const auto& text : c.result) expected.push_back(Sz(text));  // "" as 1 byte
        EXPECT_EQ(StoredList(reg, "Input"), expected);
    }
}

TEST(Settings, RecentListFill) {
    struct Case {
        const char* what;
        SettingKind kind;
        bool userKey;
        std::vector<std::optional<std::string>> entries;  // raw data of entries 1-4; nullopt: missing
        std::optional<std::string> recordedDataDir;       // nullopt: no "Common" key
        HiveAccess machine;
        std::vector<std::string> items;
        bool selected;
        std::string entry1After;  // "<missing>" when none
    };
    // 5,000 bytes, beyond the 4,095-byte limit, so entry 4 in the second case is passed over and
    // only a and b appear.
    const std::string tooLong(5000, 'z');
    // When no entry gives an item, SourceDir and OutputDir take RECORDEDDATADIR, add it and store
    // it as entry 1; Input, an empty directory, a missing user key or a missing Common key get no
    // default. In the first case entry 1 keeps its 0-byte data, hence entry1After "".
    const Case cases[] = {
        {"skips 0-byte, empty and missing entries", SettingKind::Input, true,
         {std::string(), Sz(""), std::nullopt, Sz("x"), }, "/rec", HiveAccess::Always, {"x"}, true, ""},
        {"entries in order", SettingKind::OutputDir, true, {Sz("a"), Sz("b"), std::nullopt, Sz(tooLong)}, "/rec",
         HiveAccess::Always, {"a", "b"}, true, Sz("a")},
        {"empty SourceDir takes the recorded-data directory", SettingKind::SourceDir, true, {}, "/rec",
         HiveAccess::Never, {"/rec"}, true, Sz("/rec")},
        {"empty OutputDir takes it too", SettingKind::OutputDir, true, {Sz("")}, "/rec", HiveAccess::Never,
         {"/rec"}, true, Sz("/rec")},
        {"empty Input has no default", SettingKind::Input, true, {}, "/rec", HiveAccess::Always, {}, true,
         "<missing>"},
        {"empty recorded-data directory", SettingKind::SourceDir, true, {}, "", HiveAccess::Always, {}, true,
         "<missing>"},
        {"no user key: combo unchanged, no default", SettingKind::SourceDir, false, {}, "/rec", HiveAccess::Always,
         {}, false, "<missing>"},
        {"read-only machine hive without Common", SettingKind::SourceDir, true, {}, std::nullopt, HiveAccess::Never,
         {}, true, "<missing>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempRegistry reg;
        const std::string name(vexa::SettingName(c.kind));
        if (c.userKey) {
            // The Other value makes the user key exist even in cases with no entries, which
            // separates an empty list from a missing key.
            reg.Set(Hive::CurrentUser, kUserKey, "Other", Sz("1"));
            for (std::size_t i = 0; i < c.entries.size(); ++i)
                if (c.entries[i]) reg.Set(Hive::CurrentUser, kUserKey, name + std::to_string(i + 1), *c.entries[i]);
        }
        if (c.recordedDataDir) reg.SetText(Hive::LocalMachine, kCommonKey, "RECORDEDDATADIR", *c.recordedDataDir);
        const std::string machineBefore = Slurp(reg.MachineFile());

        // With HiveAccess::Never a missing Common key stays missing, as the last case checks.
        Registry registry(reg.Config(c.machine));
        VectorCombo combo;
        Settings(registry).RecentListFill(c.kind, combo);
        EXPECT_EQ(combo.items, c.items);
        // Index 0 is selected once whenever the user key exists, even with no items; without the
        // user key SetCurSel is never called.
        EXPECT_EQ(combo.selections, c.selected ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(Stored(reg, Hive::CurrentUser, kUserKey, name + "1"), c.entry1After);
        // Filling never creates the user hive file and never changes the machine hive file.
        EXPECT_EQ(fs::exists(reg.UserFile()), c.userKey);
        EXPECT_EQ(Slurp(reg.MachineFile()), machineBefore);
    }
}

TEST(Settings, SingleValues) {
    TempRegistry reg;
    Registry registry(reg.Config());
    Settings settings(registry);
    // Reading a single value creates the user key when it is absent, which the next check finds in
    // the hive file's text.
    EXPECT_EQ(settings.SettingRead(SettingKind::MaxLog), "");
    EXPECT_NE(Slurp(reg.UserFile()).find("[SOFTWARE\\Orvane\\Kelvane]\n"), std::string::npos);  // key created

    struct Case {
        const char* text;
        int value;
    } maxLogs[] = {{"7", 7}, {"abc", 0}, {"-3", -3}, {"7x", 7}};
    for (const auto& c : maxLogs) {
        SCOPED_TRACE(c.text);
        settings.SettingWrite(SettingKind::MaxLog, c.text);
        EXPECT_EQ(Stored(reg, Hive::CurrentUser, kUserKey, "MaxLog"), Sz(c.text));
        EXPECT_EQ(platform::DecimalToInt(settings.SettingRead(SettingKind::MaxLog)), c.value);
    }

    // Only the single kinds; list kinds are neither read nor written here.
    settings.SettingWrite(SettingKind::SourceDir, "/x");
    // A list kind is neither written nor read under its bare name, even when a value of that name
    // exists.
    EXPECT_EQ(Stored(reg, Hive::CurrentUser, kUserKey, "SourceDir"), "<missing>");
    reg.SetText(Hive::CurrentUser, kUserKey, "Input", "stray");
    EXPECT_EQ(settings.SettingRead(SettingKind::Input), "");

    // 4,095 bytes are stored; a longer text stores nothing.
    const std::string limit(4095, 'p');
    settings.SettingWrite(SettingKind::OutputFile, limit);
    EXPECT_EQ(settings.SettingRead(SettingKind::OutputFile), limit);
    // A 4,096-byte write leaves the earlier 4,095-byte value in place.
    settings.SettingWrite(SettingKind::OutputFile, limit + "q");
    EXPECT_EQ(settings.SettingRead(SettingKind::OutputFile), limit);
    // Longer data stored by someone else reads as missing.
    reg.SetText(Hive::CurrentUser, kUserKey, "OutputFile", limit + "q");
    EXPECT_EQ(settings.SettingRead(SettingKind::OutputFile), "");
}

// The scope closes the writing Registry before fork and the child builds its own, so it sees only
// what reached the hive file; _exit skips atexit handlers and stream flushing, and status 0 means
// it read "1".
TEST(Settings, AnotherProcessSeesAWriteAtOnce) {
    TempRegistry reg;
    {
        Registry registry(reg.Config());
        Settings(registry).SettingWrite(SettingKind::UseExtern, "1");
    }
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Registry registry(reg.Config());
        ::_exit(Settings(registry).SettingRead(SettingKind::UseExtern) == "1" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// With the user hive set to Never, nothing is stored, the read gives "" and no user hive file
// appears.
TEST(Settings, UnwritableUserHiveStoresNothingAndReadsEmpty) {
    TempRegistry reg;
    platform::RegistryConfig config = reg.Config();
    config.user.access = HiveAccess::Never;
    Registry registry(config);
    Settings settings(registry);
    settings.SettingWrite(SettingKind::MaxLog, "5");
    settings.RecentListPush(SettingKind::Input, "a.ch10");
    EXPECT_EQ(settings.SettingRead(SettingKind::MaxLog), "");
    EXPECT_FALSE(fs::exists(reg.UserFile()));
}

}  // namespace
