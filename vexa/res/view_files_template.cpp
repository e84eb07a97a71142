// Template 158: the list of a directory run's output or summary files.
#include "platform/ui/backend.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "res/tables.h"

namespace vexa::res {
namespace {
using ui::ControlKind;
using ui::ControlTemplate;

// The report list allows several files to be selected at once; the View, OK and Cancel buttons
// stack in a column to its right.
constexpr ControlTemplate kControls[] = {
    {ControlKind::ReportList, view_files::kFileList, "", 7, 7, 330, 150, ui::kMultiSelect | ui::kGroup},
    {ControlKind::PushButton, view_files::kView, "&View", 344, 7, 50, 14},
    {ControlKind::PushButton, ui::kIdOk, "OK", 344, 25, 50, 14, ui::kDefault},
    {ControlKind::PushButton, ui::kIdCancel, "Cancel", 344, 43, 50, 14},
};
}  // namespace

// The dialog is 401 by 164, wide enough for the 330-wide list and the button column at x 344.
const ui::DialogTemplate kViewFilesTemplate{kIddViewFiles, "View Files", "MS Sans Serif", 8, 401, 164, kControls};

}  // namespace vexa::res
