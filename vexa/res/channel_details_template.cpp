// Template 149: Channel Details, with the sheet's column captions as the
// sheet's own data.
#include <string_view>

#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "res/tables.h"

namespace vexa::res {
namespace {
using ui::ControlKind;
using ui::ControlTemplate;

// The captions, in column order, are handed to the grid control below.
constexpr std::string_view kSheetColumns[] = {
    "Channel ID",     "Data Type",      "Data Source ID", "Bit Rate",
    "Polarity",       "Clock Polarity", "Word Length",    "Data Alignment",
    "# Minor Frames", "Words per Minor Frame", "Data Mode",
};
// Ties the caption count (eleven) to kChannelSheetColumns, so a caption added without changing
// that constant fails to compile.
static_assert(std::size(kSheetColumns) == kChannelSheetColumns);

// The grid spans 7..473 across and 33..213 down. The five hidden labels carry empty text.
constexpr ControlTemplate kControls[] = {
    {ControlKind::Static, channel_details::kProgramName, "Program Name: ", 7, 7, 200, 9},
    {ControlKind::Static, channel_details::kChannelTotal, "Total Number of Channels: ", 7, 19, 200, 9},
    {ControlKind::Static, channel_details::kHiddenLabel1, "", 215, 7, 60, 9, ui::kHidden},
    {ControlKind::Static, channel_details::kHiddenLabel2, "", 215, 19, 60, 9, ui::kHidden},
    {ControlKind::Static, channel_details::kHiddenLabel3, "", 280, 7, 60, 9, ui::kHidden},
    {ControlKind::Static, channel_details::kHiddenLabel4, "", 280, 19, 60, 9, ui::kHidden},
    {ControlKind::Static, channel_details::kHiddenLabel5, "", 345, 7, 60, 9, ui::kHidden},
    {ControlKind::Grid, channel_details::kSheet, "", 7, 33, 466, 180, 0, 0, kSheetColumns},
    {ControlKind::PushButton, channel_details::kOk, "OK", 211, 220, 58, 14, ui::kDefault | ui::kGroup},
};
}  // namespace

// In a dialog 480 wide, the grid leaves a margin of 7 on each side, and the OK button is centred:
// 211 + 58 / 2 = 240. Its bottom edge, 220 + 14 = 234, sits inside the height of 241.
const ui::DialogTemplate kChannelDetailsTemplate{kIddChannelDetails, "Channel Details", "MS Sans Serif", 8, 480,
                                                 241, kControls};

}  // namespace vexa::res
