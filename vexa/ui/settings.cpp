/*
 * Keeps per-user settings as values under kUserKey in the current-user hive. Single settings are
 * values named after their kind. Recent lists are four numbered values such as "Input1" to
 * "Input4", newest first. Reads and writes create the key when it is missing; filling a combo only
 * opens it. For source and output directories, an empty list is seeded from the machine-wide
 * recorded-data directory.
 */
#include "ui/settings.h"

#include <array>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "res/startup_names.h"

namespace vexa {
namespace {

using platform::Hive;
using platform::RegStatus;

// Indexed by SettingKind's value, so this order must follow the enum's.
constexpr std::array<std::string_view, 8> kNames = {"SourceDir", "Input",       "OutputDir", "OutputFile",
                                                    "InputType", "ExternTMATS", "UseExtern", "MaxLog"};
// Each recent list holds this many entries, numbered from 1.
constexpr int kListDepth = 4;

// For example, Input and 2 give "Input2".
std::string EntryName(SettingKind kind, int number) {
    return std::string(SettingName(kind)) + std::to_string(number);
}

// REG_SZ data: the text and its terminating NUL.
std::string SzData(std::string_view text) { return std::string(text) + '\0'; }

}  // namespace

std::string_view SettingName(SettingKind kind) { return kNames[static_cast<std::size_t>(kind)]; }

bool IsRecentList(SettingKind kind) {
    return kind == SettingKind::SourceDir || kind == SettingKind::Input || kind == SettingKind::OutputDir ||
           kind == SettingKind::ExternTMATS;
}

std::string Settings::SettingRead(SettingKind kind) {
    // Recent-list kinds have no single value, so they read as empty.
    if (IsRecentList(kind)) return {};
    platform::RegistryKey key;
    if (registry_.Create(Hive::CurrentUser, kUserKey, key) != RegStatus::Ok) return {};
    return platform::QueryText(key, SettingName(kind)).value_or("");
}

void Settings::SettingWrite(SettingKind kind, std::string_view text) {
    // Recent-list kinds and over-long texts are dropped without any write.
    if (IsRecentList(kind) || text.size() > kSettingTextMax) return;
    platform::RegistryKey key;
    if (registry_.Create(Hive::CurrentUser, kUserKey, key) != RegStatus::Ok) return;
    key.Set(SettingName(kind), platform::kRegSz, SzData(text));
}

void Settings::RecentListPush(SettingKind kind, std::string_view text) {
    // Recorder tape sources are not remembered.
    if (!IsRecentList(kind) || text.substr(0, 4) == "TAPE" || text.size() > kSettingTextMax) return;
    platform::RegistryKey key;
    if (registry_.Create(Hive::CurrentUser, kUserKey, key) != RegStatus::Ok) return;
    std::vector<std::string> entries;
    // Missing entries read as empty strings, so the vector always has four slots.
    for (int n = 1; n <= kListDepth; ++n) entries.push_back(platform::QueryText(key, EntryName(kind, n)).value_or(""));
    // The text is already newest, so nothing changes and nothing is written.
    if (entries[0] == text) return;
    // The text's earlier place is dropped, else the oldest entry.
    std::size_t drop = kListDepth - 1;
    // Only slots 1 and 2 are searched; a match in the last slot gets the default drop anyway. With
    // [A,B,C,D], pushing C gives [C,A,B,D] and pushing E gives [E,A,B,C].
    for (std::size_t i = 1; i + 1 < entries.size(); ++i)
        if (entries[i] == text) {
            drop = i;
            break;
        }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(drop));
    entries.insert(entries.begin(), std::string(text));
    std::vector<std::pair<std::string, platform::RegValueData>> values;
    for (int n = 1; n <= kListDepth; ++n)
        values.push_back({EntryName(kind, n), platform::RegValueData{platform::kRegSz, SzData(entries[n - 1])}});
    // All four values are written back in one call, including empty ones.
    key.SetMany(values);
}

void Settings::RecentListFill(SettingKind kind, RecentCombo& combo) {
    if (!IsRecentList(kind)) return;
    platform::RegistryKey key;
    // Open, not Create: without the user key the combo is left untouched, with no selection and no
    // fallback.
    if (registry_.Open(Hive::CurrentUser, kUserKey, key) != RegStatus::Ok) return;
    bool added = false;
    for (int n = 1; n <= kListDepth; ++n) {
        platform::RegValueData value;
        // One character and its NUL at least.
        if (key.Query(EntryName(kind, n), platform::kTextBufferSize, value) != RegStatus::Ok || value.data.size() < 2)
            continue;
        auto text = platform::QueryText(key, EntryName(kind, n));
        if (!text) continue;
        combo.AddString(*text);
        added = true;
    }
    // Only an empty list of these two kinds falls back to the machine-wide directory. Pushing it
    // makes it the user's first entry, so later fills find it in the user list.
    if (!added && (kind == SettingKind::SourceDir || kind == SettingKind::OutputDir)) {
        platform::RegistryKey common;
        if (registry_.Open(Hive::LocalMachine, kCommonKey, common) == RegStatus::Ok) {
            std::string dir = platform::QueryText(common, kRecordedDataDirValue).value_or("");
            if (!dir.empty()) {
                combo.AddString(dir);
                RecentListPush(kind, dir);
            }
        }
    }
    // Selects index 0 even when nothing was added.
    combo.SetCurSel(0);
}

}  // namespace vexa
