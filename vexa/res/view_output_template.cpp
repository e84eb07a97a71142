// Template 153: the chooser among a Space Delimited run's files.
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "res/tables.h"

namespace vexa::res {
namespace {
using ui::ControlKind;
using ui::ControlTemplate;

// The combo keeps its items sorted. Its height of 120 reaches past the 46-high dialog (7 + 120 =
// 127), so it sizes the dropped list, not the closed box. OK and Cancel use view_output ids rather
// than ui::kIdOk and ui::kIdCancel.
constexpr ControlTemplate kControls[] = {
    {ControlKind::Static, -1, "Output file:", 7, 9, 44, 9},
    {ControlKind::Combo, view_output::kChooser, "", 53, 7, 230, 120, ui::kSorted | ui::kGroup},
    {ControlKind::PushButton, view_output::kOpen, "OK", 290, 7, 50, 14, ui::kDefault},
    {ControlKind::PushButton, view_output::kCancel, "Cancel", 290, 25, 50, 14},
};
}  // namespace

// The dialog is 347 by 46: a single row with the Cancel button beneath OK.
const ui::DialogTemplate kViewOutputTemplate{kIddViewOutputFile, "View Output Files", "MS Sans Serif", 8, 347, 46,
                                             kControls};

}  // namespace vexa::res
