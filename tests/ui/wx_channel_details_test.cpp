// Channel Details under the wx back end in this process: the real wxGrid
// holds the captions and the cells the hand-written call log leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/ui/app.h"
#include "platform/ui/post_queue.h"
#include "platform/ui/wx.h"
#include "platform/ui/wx/src/wx_impl.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "tests/ui/channel_details_golden.h"
#include "tests/ui/wx_settled_rig.h"
#include "engine/run/queue_host.h"
#include "engine/run/validation_engine.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "ui/channel_details_dlg.h"

#include <wx/grid.h>
#include <wx/timer.h>

namespace {
namespace channel_details = vexa::res::channel_details;
using namespace uitest::details;

class ResourcesApp : public ui::App {
public:
    ResourcesApp() : ui::App(vexa::res::Resources(), {}) {}
    ui::InitResult InitInstance() override { return ui::InitResult::Ok; }
};

// The dialog, checked once it has been drawn, then ended through Escape.
class CheckedDetails : public vexa::CChannelDetailsDlg {
public:
    CheckedDetails(vexa::ValidationEngine& engine, const std::string& path, std::function<void(ui::WxWindow&)> check)
        : vexa::CChannelDetailsDlg(engine, path), settled_(*this, std::move(check)) {}
    bool OnInitDialog() override {
        vexa::CChannelDetailsDlg::OnInitDialog();
        // Runs the base set-up first, then posts the start of the settled check to the UI thread
        // from a second thread; the join only waits for that post, and the check itself runs
        // later, inside the modal loop that DoModal starts.
        std::thread([this] { ui::PostToUi(this, [this] { settled_.Start(); }); }).join();
        return true;
    }
    // Reports the SettledCheck's ran flag; the test reads it after DoModal has returned.
    bool Ran() const { return settled_.ran; }

private:
    uitest::SettledCheck settled_;
};

TEST(UiWxChannelDetails, TheGridHoldsTheCellsOfTheHandWrittenLog) {
    const char* display = std::getenv("DISPLAY");
    // An unset or empty DISPLAY skips the test before any toolkit is started.
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    // Static, so the arguments stay valid for as long as the toolkit may refer to them.
    static int argc = 1;
    static char name[] = "wx_channel_details_tests";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<ui::WxToolkit> toolkit = ui::WxToolkit::Start(argc, argv);
    ASSERT_NE(toolkit, nullptr);
    {
        // Everything in this block is destroyed before the toolkit, which is declared outside it.
        ui::WxBackend backend;
        ResourcesApp app;
        ch10fix::TempDir dir;
        const std::string path = dir.File("golden.ch10");
        // The recording holds only a setup packet built from the golden TMATS text.
        WriteRecording(path, ch10fix::BuildSetupPacket(GoldenTmats()));
        // Replaying the hand-written call log gives the expected row count and the expected cells.
        const ReplayedSheet expected = Replay(GoldenCalls());
        // Guards against a replay with no rows, which would let the cell loop pass without
        // checking anything.
        ASSERT_GT(expected.rows, 0);
        vexa::QueueHost host;
        vexa::ValidationEngine engine(host);
        int checkedCells = 0;
        CheckedDetails dialog(engine, path, [&](ui::WxWindow& w) {
            auto it = w.controls.find(channel_details::kSheet);
            ASSERT_NE(it, w.controls.end());
            auto* grid = dynamic_cast<wxGrid*>(it->second);
            ASSERT_NE(grid, nullptr);
            EXPECT_FALSE(grid->IsEditable());
            ASSERT_EQ(grid->GetNumberCols(), static_cast<int>(kCaptions.size()));
            for (int c = 0; c < grid->GetNumberCols(); ++c)
                EXPECT_EQ(ui::Utf8(grid->GetColLabelValue(c)), kCaptions[static_cast<std::size_t>(c)]);
            ASSERT_EQ(grid->GetNumberRows(), expected.rows);
            for (int r = 0; r < grid->GetNumberRows(); ++r)
                for (int c = 0; c < grid->GetNumberCols(); ++c) {
                    // The replayed cells are keyed 1-based as (row, column) and the grid is
                    // 0-based; grid cell (0, 2) is looked up as {1, 3}, and a missing key means
                    // the cell should be blank.
                    auto cell = expected.cells.find({r + 1, c + 1});
                    EXPECT_EQ(ui::Utf8(grid->GetCellValue(r, c)), cell == expected.cells.end() ? "" : cell->second)
                        << "row " << r + 1 << ", column " << c + 1;
                    ++checkedCells;
                }
            uitest::TakePicture(WINDOW_SHOT, "Channel Details", std::string(UI_SMOKE_DIR) + "/channel-details.png");
        });
        dialog.DoModal();
        EXPECT_TRUE(dialog.Ran());
        // Equals rows times eleven only if the check ran over every row with eleven columns in
        // each.
        EXPECT_EQ(checkedCells, expected.rows * 11);
    }
}

}  // namespace
