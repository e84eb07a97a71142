// Template 100: the About box.
#include "platform/ui/backend.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "res/tables.h"

namespace vexa::res {
namespace {
using ui::ControlKind;
using ui::ControlTemplate;

// The fields follow ControlTemplate's order: kind, id, text, x, y, width, height, then style and
// image id. Static text that nothing addresses uses id -1. The empty user and company lines, at
// 95..235 across and 68..89 down, fit inside the group box at 90..240 and 63..93.
constexpr ControlTemplate kControls[] = {
    {ControlKind::BitmapStatic, about::kLogo, "", 7, 7, 75, 175, ui::kHidden, kIdbLogo},
    {ControlKind::Static, about::kAppName, "Talmor", 90, 7, 150, 14, ui::kHidden},
    {ControlKind::Static, -1, "Kelvane", 90, 24, 150, 9},
    {ControlKind::Static, about::kVersion, "Version 3.5", 90, 36, 150, 9},
    {ControlKind::Static, -1, "This product is licensed to:", 90, 54, 150, 9},
    {ControlKind::GroupBox, -1, "", 90, 63, 150, 30},  // the black frame round the user and company lines
    {ControlKind::Static, about::kUser, "", 95, 68, 140, 9},
    {ControlKind::Static, about::kCompany, "", 95, 80, 140, 9},
    {ControlKind::PushButton, ui::kIdOk, "OK", 248, 7, 50, 14, ui::kDefault | ui::kGroup},
    {ControlKind::PushButton, about::kSystemInfo, "System Info", 248, 26, 50, 14},
    {ControlKind::Static, -1, "Warning: this program is protected by copyright law and international treaties.",
     90, 140, 208, 20},
    {ControlKind::Static, -1, "Unauthorised copying or distribution may result in severe penalties.", 90, 162,
     208, 20},
};
}  // namespace

// The dialog is 305 wide and 200 high. The rightmost control ends at 248 + 50 = 298 and the lowest
// at 162 + 20 = 182, both inside it.
const ui::DialogTemplate kAboutTemplate{kIddAbout, "About Kelvane", "MS Sans Serif", 8, 305, 200, kControls};

}  // namespace vexa::res
