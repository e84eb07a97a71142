/*
 * Shows one source recording's program name, enabled-channel total and a grid with one row per
 * enabled channel. On init both labels first get their bare prefixes, then the engine reads the
 * channel details under a wait cursor. If the read fails, the engine's message goes to a box and
 * the dialog keeps the bare labels. On success the labels get their values and are shown, and a
 * GridSheet passes the shared sheet filler's row, column and text calls to the grid control.
 */
#include "ui/channel_details_dlg.h"

#include <cstring>
#include <utility>

#include "platform/format.h"
#include "platform/ui/services.h"
#include "engine/run/validation_engine.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "ui/channel_sheet.h"

namespace vexa {
namespace channel_details = res::channel_details;
namespace {

constexpr const char* kProgramLabel = "Program Name: ";
constexpr const char* kTotalLabel = "Total Number of Channels: ";

// The sheet's calls on the dialog's grid.
class GridSheet : public SheetCalls {
public:
    GridSheet(ui::Window& window, int id) : window_(window), id_(id) {}
    void SetMaxRows(int rows) override { window_.SheetSetMaxRows(id_, rows); }
    void SetRow(int row) override { window_.SheetSetRow(id_, row); }
    void SetCol(int column) override { window_.SheetSetCol(id_, column); }
    void SetText(const std::string& text) override { window_.SheetSetText(id_, text); }

private:
    ui::Window& window_;
    int id_;
};

}  // namespace

CChannelDetailsDlg::CChannelDetailsDlg(ValidationEngine& engine, std::string sourcePath, ui::Window* parent)
    : ui::Dialog(res::kIddChannelDetails, parent), engine_(engine), sourcePath_(std::move(sourcePath)) {}

bool CChannelDetailsDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    SetText(channel_details::kProgramName, kProgramLabel);
    SetText(channel_details::kChannelTotal, kTotalLabel);
    std::string message;
    const CHAN_INFO* info = nullptr;
    {
        // The wait cursor is scoped to the read alone, so it ends before any message box appears.
        ui::WaitCursor wait;
        info = engine_.ReadChannelDetails(sourcePath_, &message);
    }
    if (info == nullptr) {
        ui::AppMessageBox(message);
        // Init returns true on both paths, so a failed read still opens the dialog with only the
        // label prefixes.
        return true;
    }
    // ProgramName may fill its whole field with no NUL, so strnlen stops at the array's size.
    const std::string name(info->ProgramName, strnlen(info->ProgramName, sizeof info->ProgramName));
    SetText(channel_details::kProgramName, kProgramLabel + name);
    SetText(channel_details::kChannelTotal, platform::Format("%s%d", kTotalLabel, EnabledChannelCount(info)));
    Show(channel_details::kProgramName);
    Show(channel_details::kChannelTotal);
    // The adapter holds a reference to this dialog and is used only during FillChannelSheet.
    GridSheet sheet(*this, channel_details::kSheet);
    FillChannelSheet(info, sheet);
    return true;
}

}  // namespace vexa
