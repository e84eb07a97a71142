// The string table and toolbar 154.
#include "res/resource_ids.h"
#include "res/startup_names.h"
#include "res/tables.h"

namespace vexa::res {
namespace {
// Command strings: the status prompt, then after "\n" the tooltip.
constexpr ui::StringEntry kStrings[] = {
    {kIdrMainFrame, "Kelvane"},
    {kIdsUserKey, kUserKey},
    {kIdsAppTitle, "Kelvane"},
    {kIdsIdle, "Ready"},
    {kIdsSystemInfoKey, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"},
    {kCmdOpenFiles, "Open Files\nOpen Source and Output Files"},
    {kCmdCloseFiles, "Close Files\nClose Source and Output Files"},
    {kCmdViewOutputFile, "View Output File\nView the Output File"},
    {kCmdViewSummaryFile, "View Summary File\nView the Summary File"},
    {kCmdViewErrorList, "View Error List\nView the Error List"},
    {kCmdValidate, "Validate\nValidate the Source Files"},
    {kCmdStop, "Stop\nStop the Validation"},
    {kCmdResetCounters, "Reset Counters\nReset the Error Counters"},
    {kCmdAppAbout, "About Kelvane\nShow the Program's Version"},
    {kCmdAppExit, "Exit\nQuit the Application"},
    {kCmdViewToolbar, "Toolbar\nShow or Hide the Toolbar"},
    {kCmdViewStatusBar, "Status Bar\nShow or Hide the Status Bar"},
};

// Of the ten entries, two are separators, leaving eight command buttons. Each of their commands
// has an entry in kStrings giving its status prompt and tooltip.
constexpr int kButtons[] = {
    kCmdOpenFiles,   kCmdCloseFiles,     ui::kToolbarSeparator, kCmdValidate,      kCmdStop,
    kCmdResetCounters, ui::kToolbarSeparator, kCmdViewOutputFile, kCmdViewSummaryFile, kCmdViewErrorList,
};
}  // namespace

// The span views kStrings, which has static storage, so it stays valid for the program's life.
const std::span<const ui::StringEntry> kStringTable{kStrings};
// The 16 and 15 match the size of the toolbar's per-button images, which start at
// kToolbarImageBase.
const ui::ToolbarTemplate kMainToolbar{kIdrToolbar, 16, 15, kButtons, kToolbarImageBase};

}  // namespace vexa::res
