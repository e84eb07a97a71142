/*
 * A dialog that lists the files from the run configuration and opens each selected one in the text
 * viewer. OnInitDialog fills a two-column list of names and sizes from
 * config_.FillFileList(viewMode_). Both the View button and OK go through OpenSelected, which also
 * reports whether any row was selected.
 */
#include "ui/view_files_dlg.h"

#include "platform/ui/services.h"
#include "engine/run/run_config.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "ui/text_viewer.h"

namespace vexa {
namespace view_files = res::view_files;

CViewFilesDlg::CViewFilesDlg(int mode, ui::Window* parent, const CRunConfig& config)
    : ui::Dialog(res::kIddViewFiles, parent), viewMode_(mode), config_(config) {
    OnNotify(ui::Notify::Clicked, view_files::kView, [this] {
        // View leaves the dialog open and warns when the selection is empty.
        if (!OpenSelected()) ui::AppMessageBox("No files were selected!");
    });
}

bool CViewFilesDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    const int list = view_files::kFileList;
    ListInsertColumn(list, 0, "Filename", ui::ColumnAlign::Left, 1000);
    ListInsertColumn(list, 1, "Size", ui::ColumnAlign::Right, 65);
    // Any other mode keeps the dialog resource's own title.
    if (viewMode_ == 0) SetTitle("View Output Files");
    else if (viewMode_ == 1) SetTitle("View Summary Files");
    for (const FileListRow& row : config_.FillFileList(viewMode_)) {
        int at = ListInsert(list, ListCount(list), row.name);
        ListSetItem(list, at, 1, row.size);
    }
    return true;
}

void CViewFilesDlg::OnOK() {
    // Unlike View, OK gives no warning on an empty selection and closes either way.
    OpenSelected();
    ui::Dialog::OnOK();
}

bool CViewFilesDlg::OpenSelected() {
    const int list = view_files::kFileList;
    std::vector<int> rows = ListSelection(list);
    for (int row : rows) ShowTextFile(ListItem(list, row, 0));
    return !rows.empty();
}

}  // namespace vexa
