// Template 156: the Select Directory dialog.
#include "platform/ui/backend.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "res/tables.h"

namespace vexa::res {
namespace {
using ui::ControlKind;
using ui::ControlTemplate;

// OK starts as the default button but disabled; Cancel is enabled from the start.
constexpr ControlTemplate kControls[] = {
    {ControlKind::Static, select_dir::kPathText, "Blar blar blar...", 7, 7, 206, 18},
    {ControlKind::Tree, select_dir::kTree, "", 7, 28, 206, 150},
    {ControlKind::PushButton, ui::kIdOk, "OK", 106, 184, 50, 14, ui::kDefault | ui::kDisabled | ui::kGroup},
    {ControlKind::PushButton, ui::kIdCancel, "Cancel", 163, 184, 50, 14},
};
}  // namespace

// The dialog is 220 by 205; the buttons at y 184 sit below the tree, which ends at 28 + 150 = 178.
const ui::DialogTemplate kSelectDirTemplate{kIddSelectDir, "Select Directory", "MS Sans Serif", 8, 220, 205, kControls};

}  // namespace vexa::res
