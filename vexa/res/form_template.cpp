// Template 101: the main form.
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "res/tables.h"

namespace vexa::res {
namespace {
using ui::ControlKind;
using ui::ControlTemplate;
// One-letter aliases for the control kinds keep each row of the table on one line.
constexpr auto S = ControlKind::Static;
constexpr auto G = ControlKind::GroupBox;
constexpr auto E = ControlKind::Edit;
constexpr auto B = ControlKind::PushButton;
constexpr auto I = ControlKind::IconButton;
// Read-only style for the value boxes; on the selected-channel boxes it is ORed with ui::kHidden.
constexpr uint32_t RO = ui::kReadOnly;

// Error boxes: label above a read-only box, seven to a row.
#define ERR_BOX(col, row, label, id)                                  \
    {S, -1, label, 12 + (col) * 58, 158 + (row) * 34, 54, 9},         \
    {E, id, "", 12 + (col) * 58, 168 + (row) * 34, 54, 12, RO}

// Each row gives kind, id, text and four layout numbers (position, then size) with an optional
// style; id -1 goes on labels and group boxes. Worked through ERR_BOX, cell (6, 1) puts its box at
// x 12 + 6*58 = 360 and y 168 + 34 = 202. It ends at x 414 and y 214, inside the Error Count
// group, which spans x 6 to 424 and y 148 to 226.
constexpr ControlTemplate kControls[] = {
    {G, -1, "Configuration", 6, 4, 418, 62},
    {S, form::kSource, "Source File:", 12, 14, 406, 9},
    {S, form::kLog, "Output:", 12, 25, 406, 9},
    {S, form::kVersionInfo, "", 12, 36, 406, 9},
    {S, form::kSelectedChannel, "", 12, 49, 200, 9},
    {S, form::kDataType, "", 218, 49, 200, 9},

    {G, -1, "Progress", 6, 70, 418, 76},
    {S, -1, "IRIG Time:", 12, 82, 46, 9},
    {E, form::kIrigTime, "", 60, 80, 150, 12, RO},
    {S, -1, "Rel Time:", 218, 82, 40, 9},
    {E, form::kRelTime, "", 260, 80, 120, 12, RO},
    // The selected channel's column starts hidden, as after an all-channel Open.
    {S, -1, "All Channels:", 110, 96, 80, 9},
    {S, form::kSelectedHeading, "Selected Channel:", 260, 96, 80, 9, ui::kHidden},
    {S, -1, "Packet Count:", 12, 108, 90, 9},
    {E, form::kPacketCountAll, "", 110, 106, 120, 12, RO},
    {E, form::kPacketCountSelected, "", 260, 106, 120, 12, RO | ui::kHidden},
    {S, -1, "Packet Sequence:", 12, 120, 90, 9},
    {E, form::kPacketSeqAll, "", 110, 118, 120, 12, RO},
    {E, form::kPacketSeqSelected, "", 260, 118, 120, 12, RO | ui::kHidden},
    {S, -1, "Packet Efficiency:", 12, 132, 90, 9},
    {E, form::kEfficiencyAll, "", 110, 130, 120, 12, RO},
    {E, form::kEfficiencySelected, "", 260, 130, 120, 12, RO | ui::kHidden},

    {G, -1, "Error Count", 6, 148, 418, 78},
    ERR_BOX(0, 0, "TMATS", form::kTmatsErrors),
    ERR_BOX(1, 0, "Sync", form::kSyncErrors),
    ERR_BOX(2, 0, "Sequence", form::kSequenceErrors),
    ERR_BOX(3, 0, "Packet Len", form::kPacketLenErrors),
    ERR_BOX(4, 0, "Data Len", form::kDataLenErrors),
    ERR_BOX(5, 0, "Data Error", form::kDataErrors),
    ERR_BOX(6, 0, "Time Count", form::kTimeErrors),
    ERR_BOX(0, 1, "Data Overflow", form::kOverflowErrors),
    ERR_BOX(1, 1, "Consistency", form::kConsistencyErrors),
    ERR_BOX(2, 1, "Sim Data Err", form::kSimDataErrors),
    ERR_BOX(3, 1, "Invalid Time", form::kInvalidTimeErrors),
    ERR_BOX(4, 1, "Hdr Chksum", form::kHdrChecksumErrors),
    ERR_BOX(5, 1, "Data Chksum", form::kDataChecksumErrors),
    ERR_BOX(6, 1, "Data Version", form::kDataVersionErrors),

    {B, form::kValidate, "&Validate", 12, 232, 60, 14},
    {B, form::kStop, "&Stop", 78, 232, 60, 14},
    {B, form::kReset, "&Reset", 144, 232, 60, 14},
    // Icon buttons without the visible style: no menu, toolbar or visible control reaches them.
    {I, form::kStopRewind, "", 300, 232, 20, 14, ui::kHidden},
    {I, form::kToggleListing, "", 322, 232, 20, 14, ui::kHidden},
    {I, form::kPlay, "", 344, 232, 20, 14, ui::kHidden},
    {I, form::kPause, "", 366, 232, 20, 14, ui::kHidden},
    {I, form::kToggleScan, "", 388, 232, 20, 14, ui::kHidden},
};
#undef ERR_BOX
}  // namespace

// The caption is empty and the form is 430 by 252; the button row at y 232, height 14, ends at
// 246, inside that height.
const ui::DialogTemplate kFormTemplate{kIddForm, "", "MS Sans Serif", 8, 430, 252, kControls};

}  // namespace vexa::res
