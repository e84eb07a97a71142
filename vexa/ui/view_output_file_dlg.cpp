/*
 * A dialog for picking one listing name from the shared RunOutputs and opening it in the text
 * viewer. The combo box is refilled from outputs_.listingNames when the dialog starts and again
 * each time the list drops down. Typing in the box or picking an entry updates chosenName_, and
 * the Open button reads only that field. The names array is read only as a copy taken while
 * namesLock is held.
 */
#include "ui/view_output_file_dlg.h"

#include <array>
#include <mutex>

#include "platform/ui/services.h"
#include "engine/output/run_outputs.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "ui/text_viewer.h"

namespace vexa {
namespace view_output = res::view_output;

CViewOutputFileDlg::CViewOutputFileDlg(ui::Window* parent, const RunOutputs& outputs)
    : ui::Dialog(res::kIddViewOutputFile, parent), outputs_(outputs) {
    const int combo = view_output::kChooser;
    OnNotify(ui::Notify::DropDown, combo, [this] { FillNames(); });
    for (ui::Notify typed : {ui::Notify::EditChange, ui::Notify::EditUpdate})
        OnNotify(typed, combo, [this] {
            UpdateData(true);
            chosenName_ = comboText_;
        });
    OnNotify(ui::Notify::SelChange, combo, [this] { OnSelChange(); });
    OnNotify(ui::Notify::Clicked, view_output::kOpen, [this] { OnOpenChosen(); });
}

bool CViewOutputFileDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    FillNames();
    CenterWindow();
    return true;
}

void CViewOutputFileDlg::DoDataExchange(ui::DataExchange& dx) { dx.ComboText(view_output::kChooser, comboText_); }

void CViewOutputFileDlg::ButtonClicked(int id) {
    // Cancel closes through OnOK rather than through the base dialog's cancel handling.
    if (id == view_output::kCancel)
        OnOK();
    else
        ui::Dialog::ButtonClicked(id);
}

void CViewOutputFileDlg::FillNames() {
    // One copy under the lock: the processor names listings as it opens them.
    std::array<std::string, kListingSlots + 1> names;
    {
        std::lock_guard lock(outputs_.namesLock);
        names = outputs_.listingNames;
    }
    const int combo = view_output::kChooser;
    ComboReset(combo);
    // Empty slots are skipped, so combo indices need not match slot positions, and selecting index
    // 0 picks the first non-empty name.
    for (const std::string& name : names)
        if (!name.empty()) ComboAdd(combo, name);
    ComboSelect(combo, 0);
    // If every slot is empty, this can leave chosenName_ empty.
    chosenName_ = GetText(combo).value_or("");
}

void CViewOutputFileDlg::OnSelChange() {
    const int combo = view_output::kChooser;
    UpdateData(true);
    chosenName_ = comboText_;
    // The window text may still be the old one here: the entry tells.
    comboText_ = GetText(combo).value_or("");
    const int selected = ComboSelection(combo);
    // A negative selection means no entry is picked, so the exchanged text stays as the chosen
    // name.
    if (selected >= 0) {
        std::string entry = ComboEntry(combo, selected);
        if (!entry.empty()) chosenName_ = entry;
    }
}

void CViewOutputFileDlg::OnOpenChosen() {
    // The name is empty when no listing was offered and nothing was typed.
    if (chosenName_.empty()) {
        ui::AppMessageBox("Error opening output log file");
        return;
    }
    ShowTextFile(chosenName_);
}

}  // namespace vexa
