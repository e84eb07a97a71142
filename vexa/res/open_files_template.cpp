// Template 145: the Open Files dialog.
#include "platform/ui/backend.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "res/tables.h"

namespace vexa::res {
namespace {
using ui::ControlKind;
using ui::ControlTemplate;
constexpr auto S = ControlKind::Static;
constexpr auto G = ControlKind::GroupBox;
constexpr auto E = ControlKind::Edit;
constexpr auto B = ControlKind::PushButton;
constexpr auto R = ControlKind::Radio;
constexpr auto C = ControlKind::CheckBox;
constexpr auto L = ControlKind::Combo;
// DL makes a combo a drop-down list, OFF starts a control disabled, and NUM limits an edit to
// digits.
constexpr uint32_t DL = ui::kDropDownList;
constexpr uint32_t OFF = ui::kDisabled;
constexpr uint32_t NUM = ui::kDigitsOnly;

// kGroup starts a new radio group at Open Disk, Source Dir and Verbose. So Disk/RMM, Source
// Dir/Source File and Verbose/Space Delimited each allow one choice of two, and kGroup on OK
// closes the last group. The source directory, source file and TMATS combos and their "..."
// buttons start disabled. The output directory, output file and channel list start enabled. The
// bottom buttons at y 268, height 14, end at 282, inside the dialog's 290.
constexpr ControlTemplate kControls[] = {
    {R, open_files::kOpenDisk, "Open &Disk", 7, 7, 60, 10, ui::kGroup},
    {R, open_files::kOpenRmm, "Open &RMM", 72, 7, 60, 10},

    {R, open_files::kSourceDirKind, "&Source Dir:", 7, 24, 58, 10, ui::kGroup},
    {L, open_files::kSourceDir, "", 68, 22, 232, 14, DL | OFF},
    {B, open_files::kBrowseSourceDir, "...", 302, 22, 22, 14, OFF},
    {R, open_files::kSourceFileKind, "S&ource File:", 7, 40, 58, 10},
    {L, open_files::kSourceFile, "", 68, 38, 232, 14, DL | OFF},
    {B, open_files::kBrowseSourceFile, "...", 302, 38, 22, 14, OFF},
    {S, -1, "&TMATS File:", 17, 56, 48, 9},
    {L, open_files::kTmatsFile, "", 68, 54, 232, 14, DL | OFF},
    {B, open_files::kBrowseTmats, "...", 302, 54, 22, 14, OFF},
    {S, -1, "&Output Dir:", 17, 72, 48, 9},
    {L, open_files::kOutputDir, "", 68, 70, 232, 14, DL},
    {B, open_files::kBrowseOutputDir, "...", 302, 70, 22, 14},
    {S, -1, "O&utput File:", 17, 88, 48, 9},
    {E, open_files::kOutputFile, "", 68, 86, 232, 13},
    {S, -1, "&Validate:", 17, 104, 48, 9},
    {L, open_files::kChannelList, "", 68, 102, 180, 14, DL},
    {B, open_files::kDetails, "D&etails", 252, 102, 48, 13},

    {G, -1, "Packet Data Validation", 7, 122, 315, 72},
    {C, open_files::kBodyChecks, "Validate Format of &Packet Data", 14, 133, 200, 10},
    {C, open_files::kSimulatedPcm, "Validate Simulated PC&M Channels", 14, 145, 200, 10},
    {C, open_files::kSimulated1553, "Validate Simulated &1553 Bus Channels", 14, 157, 200, 10},
    {S, open_files::kMaxErrorsPerPacketLabel, "Max &Number of an Error Type per Packet:", 14, 171, 160, 9},
    {E, open_files::kMaxErrorsPerPacket, "", 176, 169, 30, 13, NUM},
    {S, open_files::kMaxErrorsPerChannelLabel, "Max Num&ber of an Error Type per Channel:", 14, 184, 160, 9},
    {E, open_files::kMaxErrorsPerChannel, "", 176, 182, 30, 13, NUM},

    {G, -1, "Time Error Tolerance (msec)", 7, 198, 150, 44},
    {S, -1, "&Intra-packet:", 14, 211, 80, 9},
    {E, open_files::kIntraPacketTolerance, "", 100, 209, 40, 13, NUM},
    {S, -1, "Time Packet &Relative:", 14, 226, 84, 9},
    {E, open_files::kTimePacketTolerance, "", 100, 224, 40, 13, NUM},

    {G, -1, "Ouput File Format", 162, 198, 160, 44},
    {C, open_files::kAllPackets, "Output &all Packets Info", 169, 209, 140, 10},
    {R, open_files::kVerbose, "&Verbose", 169, 224, 60, 10, ui::kGroup},
    {R, open_files::kSpaceDelimited, "Space &Delimited", 234, 224, 80, 10},

    {S, -1, "Max Number of the Same Error per Channel:", 7, 250, 180, 9},
    {E, open_files::kMaxSameError, "", 190, 248, 40, 13, NUM},
    {S, -1, "(0 for no limit)", 234, 250, 80, 9},

    {B, ui::kIdOk, "OK", 214, 268, 50, 14, ui::kDefault | ui::kGroup},
    {B, ui::kIdCancel, "Cancel", 272, 268, 50, 14},
};
}  // namespace

// The dialog is titled "Open Files" and is 330 by 290 in size.
const ui::DialogTemplate kOpenFilesTemplate{kIddOpenFiles, "Open Files", "MS Sans Serif", 8, 330, 290, kControls};

}  // namespace vexa::res
