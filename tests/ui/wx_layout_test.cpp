// Every dialog template of the program and its form, opened under the wx
// back end as a user sees them: no control allotted less than the toolkit's
// natural size for its text, none outside its window, no toolkit warning
// while a window opens, and a picture of each under the build folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/display.h>
#include <wx/grid.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include "platform/ui/wx.h"
#include "platform/ui/wx/src/wx_impl.h"
#include "support/ch10_fixture.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "tests/ui/wx_settled_rig.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"

namespace {
namespace open_files = vexa::res::open_files;
namespace select_dir = vexa::res::select_dir;
namespace view_output = vexa::res::view_output;

class ResourcesApp : public ui::App {
public:
    ResourcesApp() : ui::App(vexa::res::Resources(), {}) {}
    ui::InitResult InitInstance() override { return ui::InitResult::Ok; }
};

// A template's dialog with no program behind it, checked once drawn.
class LaidOutDialog : public ui::Dialog {
public:
    LaidOutDialog(int tmpl, std::function<void(ui::Dialog&, ui::WxWindow&)> check)
        : ui::Dialog(tmpl), settled_(*this, [this, check](ui::WxWindow& w) { check(*this, w); }) {}
    bool OnInitDialog() override {
        ui::Dialog::OnInitDialog();
        settled_.Start();
        return true;
    }
    bool Ran() const { return settled_.ran; }

private:
    uitest::SettledCheck settled_;
};

// What the process writes to its standard error while alive, kept in a file.
class StderrCapture {
public:
    StderrCapture() : saved_(dup(2)) {
        std::fflush(stderr);
        int fd = open(file_.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture() { Restore(); }
    std::string Text() {
        Restore();
        return ch10fix::ReadText(file_);
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    ch10fix::TempDir dir_;
    std::string file_ = dir_.File("stderr");
    int saved_;
};

// Lines the toolkit logs as warnings or worse.
std::string ToolkitWarnings(const std::string& err) {
    std::istringstream in(err);
    std::string line, found;
    for (; std::getline(in, line);)
        if (line.find("-WARNING") != std::string::npos || line.find("-CRITICAL") != std::string::npos)
            found += line + "\n";
    return found;
}

bool HasText(ui::ControlKind k) {
    using K = ui::ControlKind;
    return k == K::Static || k == K::PushButton || k == K::CheckBox || k == K::Radio || k == K::Edit ||
           k == K::Combo;
}

bool NeedsTextWidth(ui::ControlKind k) {
    using K = ui::ControlKind;
    return k == K::Static || k == K::PushButton || k == K::CheckBox || k == K::Radio;
}

// Every control: inside the window, and at least as large as its text needs.
void ExpectLaidOut(ui::Window& d, ui::WxWindow& w) {
    wxSize client = w.top->GetClientSize();
    for (const auto& [id, c] : d.Controls()) {
        SCOPED_TRACE("control " + std::to_string(id) + " \"" + c.text + "\"");
        ASSERT_EQ(w.controls.count(id), 1u);
        wxWindow* ctl = w.controls.at(id);
        wxRect at = ctl->GetRect();
        EXPECT_GE(at.x, 0);
        EXPECT_GE(at.y, 0);
        EXPECT_LE(at.GetRight() + 1, client.x) << "window " << client.x << "x" << client.y;
        EXPECT_LE(at.GetBottom() + 1, client.y) << "window " << client.x << "x" << client.y;
        if (!HasText(c.kind)) continue;
        wxSize natural = ctl->GetBestSize();
        EXPECT_GE(at.height, natural.y) << "natural height";
        if (NeedsTextWidth(c.kind)) {
            EXPECT_GE(at.width, natural.x) << "natural width";
        }
    }
}

// The window inside the work area of its display, and every column of each
// grid reachable by its scroll bar inside the window.
void ExpectOnScreen(ui::WxWindow& w) {
    wxRect area = wxDisplay(0u).GetClientArea();
    wxRect outer = w.top->GetScreenRect();
    EXPECT_TRUE(area.Contains(outer)) << "window " << outer.x << "," << outer.y << " " << outer.width << "x"
                                      << outer.height;
    wxRect client(w.top->ClientToScreen(wxPoint(0, 0)), w.top->GetClientSize());
    for (const auto& [id, ctl] : w.controls) {
        auto* grid = dynamic_cast<wxGrid*>(ctl);
        if (grid == nullptr || grid->GetNumberCols() == 0) continue;
        SCOPED_TRACE("grid " + std::to_string(id));
        int colsRight = 0;
        for (int col = 0; col < grid->GetNumberCols(); ++col) colsRight += grid->GetColSize(col);
        int unitX = 0, unitY = 0;
        grid->GetScrollPixelsPerUnit(&unitX, &unitY);
        grid->Scroll(colsRight / std::max(1, unitX), -1);
        int startX = 0, startY = 0;
        grid->GetViewStart(&startX, &startY);
        wxWindow* cells = grid->GetGridWindow();
        EXPECT_GE(startX * unitX + cells->GetClientSize().x, colsRight) << "the last column";
        wxRect shown(cells->ClientToScreen(wxPoint(0, 0)), cells->GetClientSize());
        EXPECT_TRUE(client.Contains(shown)) << "cells " << shown.x << "," << shown.y << " " << shown.width << "x"
                                            << shown.height;
        EXPECT_TRUE(client.Contains(grid->GetScreenRect())) << "the grid and its scroll bars";
        grid->Scroll(0, -1);
    }
}

void TakePicture(const std::string& title, const std::string& name) {
    uitest::TakePicture(WINDOW_SHOT, title, std::string(UI_SMOKE_DIR) + "/" + name + ".png");
}

class UiLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') return;
        static int argc = 1;
        static char name[] = "wx_layout_tests";
        static char* argv[] = {name, nullptr};
        toolkit_ = ui::WxToolkit::Start(argc, argv);
    }
    // The toolkit ends with the suite, freeing what it holds.
    static void TearDownTestSuite() { toolkit_.reset(); }
    void SetUp() override {
        if (toolkit_ == nullptr) GTEST_SKIP() << "no X display";
        backend_ = std::make_unique<ui::WxBackend>();
        app_ = std::make_unique<ResourcesApp>();
    }
    void TearDown() override {
        app_.reset();
        backend_.reset();
    }
    // Opens the template as a dialog, checks it, and gives back what the
    // toolkit wrote while it was open.
    std::string Open(int tmpl, const std::function<void(ui::Dialog&, ui::WxWindow&)>& check) {
        StderrCapture err;
        LaidOutDialog d(tmpl, check);
        d.DoModal();
        EXPECT_TRUE(d.Ran()) << "template " << tmpl << " was never drawn";
        return err.Text();
    }

    static std::unique_ptr<ui::WxToolkit> toolkit_;
    std::unique_ptr<ui::WxBackend> backend_;
    std::unique_ptr<ResourcesApp> app_;
};
std::unique_ptr<ui::WxToolkit> UiLayout::toolkit_;

TEST_F(UiLayout, EveryTemplateGivesEachControlItsNaturalSizeInsideTheWindowWithoutWarnings) {
    for (const ui::DialogTemplate* t : vexa::res::Resources().dialogs) {
        std::string title(t->title.empty() ? "form" : t->title);
        SCOPED_TRACE("template " + std::to_string(t->id) + " " + title);
        std::string picture = title;
        for (char& ch : picture) ch = ch == ' ' ? '-' : static_cast<char>(std::tolower(ch));
        std::string err = Open(t->id, [&](ui::Dialog& d, ui::WxWindow& w) {
            ExpectLaidOut(d, w);
            wxSize size = w.top->GetSize();
            std::printf("window %d %s: %dx%d\n", t->id, title.c_str(), size.x, size.y);
            EXPECT_LE(size.x, 1280);
            EXPECT_LE(size.y, 1024);
            ExpectOnScreen(w);
            if (!t->title.empty()) TakePicture(title, "layout-" + picture);
        });
        EXPECT_EQ(ToolkitWarnings(err), "");
    }
}

TEST_F(UiLayout, TheOutputChoosersClosedComboIsNaturalAndInsideTheDialog) {
    Open(vexa::res::kIddViewOutputFile, [](ui::Dialog&, ui::WxWindow& w) {
        wxWindow* combo = w.controls.at(view_output::kChooser);
        wxRect at = combo->GetRect();
        EXPECT_EQ(at.height, combo->GetBestSize().y);
        EXPECT_LE(at.GetBottom() + 1, w.top->GetClientSize().y);
        // The text field: where the user types, seen inside the dialog.
        wxPoint text = w.top->ScreenToClient(combo->ClientToScreen(wxPoint(4, at.height / 2)));
        EXPECT_GT(text.y, 0);
        EXPECT_LT(text.y, w.top->GetClientSize().y);
    });
}

// Lets the toolkit handle what the X server has queued.
void Settle() {
    for (int i = 0; i < 10; ++i) {
        wxYield();
        wxMilliSleep(20);
    }
}

// The directory tree shows bitmap 141's images: drives by their type,
// folders closed and open, the network's.
TEST_F(UiLayout, TheDirectoryTreeShowsEachItemsImages) {
    static constexpr int kTree = select_dir::kTree;
    Open(vexa::res::kIddSelectDir, [](ui::Dialog& d, ui::WxWindow& w) {
        d.TreeSetImageList(kTree, vexa::res::kIdbDirTree);
        struct Item {
            const char* text;
            int image, selected;
        };
        const Item items[] = {{"A:", 2, 2}, {"C:", 3, 3}, {"D:", 5, 5}, {"Network Neighborhood", 7, 7}};
        std::vector<ui::TreeHandle> roots;
        for (const Item& it : items)
            roots.push_back(d.TreeInsert(kTree, ui::kTreeRoot, it.text, it.image, it.selected, true, 0));
        ui::TreeHandle folder = d.TreeInsert(kTree, roots[1], "flights", 0, 1, false, 0);
        d.TreeExpand(kTree, roots[1]);
        d.TreeSelect(kTree, folder);
        auto* tree = static_cast<wxTreeCtrl*>(w.controls.at(kTree));
        ASSERT_NE(tree->GetImageList(), nullptr);
        EXPECT_EQ(tree->GetImageList()->GetImageCount(), 15);
        int width = 0, height = 0;
        tree->GetImageList()->GetSize(0, width, height);
        EXPECT_EQ(width, 17);
        EXPECT_EQ(height, 16);
        for (const auto& [h, item] : w.treeItems.at(kTree)) {
            const ui::TreeItem* m = d.TreeGet(kTree, h);
            SCOPED_TRACE(m->text);
            EXPECT_EQ(tree->GetItemImage(item, wxTreeItemIcon_Normal), m->image);
            EXPECT_EQ(tree->GetItemImage(item, wxTreeItemIcon_Selected), m->selectedImage);
        }
        Settle();
        TakePicture("Select Directory", "select-directory-images");
    });
}

// The View menu's item `text`, as the user sees it once the menu opens.
bool ShownChecked(wxFrame* f, const char* text) {
    wxMenuEvent opened(wxEVT_MENU_OPEN);
    opened.SetEventObject(f);
    f->ProcessWindowEvent(opened);
    int id = f->GetMenuBar()->FindMenuItem("View", text);
    wxMenuItem* item = id == wxNOT_FOUND ? nullptr : f->GetMenuBar()->FindItem(id);
    EXPECT_NE(item, nullptr) << text;
    return item != nullptr && item->IsCheckable() && item->IsChecked();
}

// The main frame with the form, its bars and the program's menu, as the
// program makes them; checked once it has been drawn.
TEST_F(UiLayout, TheFormGivesEachControlItsNaturalSizeAndTheFrameFitsTheScreen) {
    StderrCapture err;
    ui::Frame frame;
    frame.SetMenu(vexa::res::kIdrMainFrame);
    frame.SetStyle(ui::kCaption | ui::kSysMenu | ui::kMinimizeBox);
    // As the program's frame: the screen's size at its bottom-right corner,
    // shrunk to the form where the form is smaller, then centred.
    wxSize screen = wxGetDisplaySize();
    frame.Bounds() = ui::Rect{screen.x, screen.y, screen.x, screen.y};
    frame.SetTitle("Kelvane layout");
    frame.MarkCreated();
    ASSERT_TRUE(frame.CreateToolbar(vexa::res::kIdrToolbar));
    ASSERT_TRUE(frame.CreateStatusBar({"", "CAP", "NUM", "SCRL"}));
    ui::FormView view(vexa::res::kIddForm);
    view.SetParentFrame(&frame);
    frame.SetView(&view);
    view.CreateControls(*vexa::res::Resources().Dialog(vexa::res::kIddForm));
    view.ResizeParentToFit(true);
    frame.CenterWindow();
    ui::WxBackendImpl& impl = backend_->Impl();
    wxFrame* f = impl.MainWxFrame();
    ASSERT_NE(f, nullptr);
    f->Show();
    for (int i = 0; i < 250 && !impl.Ready(*impl.Find(&frame)); ++i) Settle();
    Settle();
    ui::WxWindow& w = *impl.Find(&view);
    ExpectLaidOut(view, w);
    wxRect client(wxPoint(0, 0), f->GetClientSize());
    EXPECT_TRUE(client.Contains(w.top->GetRect())) << "the form " << w.top->GetSize().x << "x" << w.top->GetSize().y
                                                   << " in the frame's " << client.width << "x" << client.height;
    wxSize outer = f->GetSize();
    std::printf("frame: %dx%d, form %dx%d\n", outer.x, outer.y, w.top->GetClientSize().x, w.top->GetClientSize().y);
    EXPECT_LE(outer.x, 1280);
    EXPECT_LE(outer.y, 1024);
    EXPECT_TRUE(wxDisplay(0u).GetClientArea().Contains(f->GetScreenRect()));
    TakePicture("Kelvane layout", "layout-form");
    // The framework's bar commands show a check while their bar shows.
    EXPECT_TRUE(ShownChecked(f, "Toolbar"));
    EXPECT_TRUE(ShownChecked(f, "Status Bar"));
    frame.DispatchCommand(ui::kIdViewToolbar);
    EXPECT_FALSE(ShownChecked(f, "Toolbar"));
    EXPECT_TRUE(ShownChecked(f, "Status Bar"));
    view.Destroy();
    frame.Destroy();
    Settle();
    EXPECT_EQ(ToolkitWarnings(err.Text()), "");
}

TEST_F(UiLayout, NumberEditsRefuseWhatIsNotDigitsTypedOrPasted) {
    bool simulated = true;
    bool pasted = true;
    Open(vexa::res::kIddOpenFiles, [&](ui::Dialog& d, ui::WxWindow& w) {
        for (int id :
             {open_files::kMaxErrorsPerPacket, open_files::kMaxErrorsPerChannel, open_files::kTimePacketTolerance,
              open_files::kIntraPacketTolerance, open_files::kMaxSameError}) {
            SCOPED_TRACE("edit " + std::to_string(id));
            auto* edit = static_cast<wxTextCtrl*>(w.controls.at(id));
            d.SetText(id, "5");
            edit->SetFocus();
            edit->SetInsertionPointEnd();
            Settle();
            wxUIActionSimulator sim;
            // Keys arrive in order: the last digit shows once the refused
            // keys before it have been handled.
            simulated = simulated && sim.Text("a-9x1");
            if (simulated) {
                EXPECT_TRUE(uitest::YieldUntil([&] { return d.GetText(id) == "591"; })) << d.GetText(id).value_or("(none)");
                EXPECT_EQ(ui::Utf8(edit->GetValue()), "591");
            }
            // A paste, from the clipboard as the user's Ctrl+V takes it.
            for (const char* clip : {"x7", "12"}) {
                if (!wxTheClipboard->Open()) {
                    pasted = false;
                    continue;
                }
                wxTheClipboard->SetData(new wxTextDataObject(clip));
                wxTheClipboard->Close();
                edit->SetInsertionPointEnd();
                edit->Paste();
                Settle();
            }
            if (!pasted) continue;
            // The refused paste went before the accepted one.
            std::string expected = simulated ? "59112" : "512";
            EXPECT_TRUE(uitest::YieldUntil([&] { return d.GetText(id) == expected; })) << d.GetText(id).value_or("(none)");
            EXPECT_EQ(d.GetText(id), expected);
            EXPECT_EQ(ui::Utf8(edit->GetValue()), expected);
        }
    });
    if (!simulated && !pasted) GTEST_SKIP() << "the X server takes no simulated input";
}

// Typed over a selected "5": refused keys leave the selection, so the digit
// after them replaces it, as in any digits-only edit.
TEST_F(UiLayout, NumberEditsKeepTheSelectionOverRefusedKeys) {
    struct Case {
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {{"x7", "7"}, {"a-9x1", "91"}};
    bool simulated = true;
    Open(vexa::res::kIddOpenFiles, [&](ui::Dialog& d, ui::WxWindow& w) {
        for (int id : {open_files::kMaxErrorsPerPacket, open_files::kMaxErrorsPerChannel,
                       open_files::kTimePacketTolerance, open_files::kIntraPacketTolerance, open_files::kMaxSameError})
            for (const Case& c : cases) {
                SCOPED_TRACE("edit " + std::to_string(id) + " typed " + c.typed);
                auto* edit = static_cast<wxTextCtrl*>(w.controls.at(id));
                d.SetText(id, "5");
                edit->SetFocus();
                edit->SelectAll();
                Settle();
                wxUIActionSimulator sim;
                simulated = simulated && sim.Text(c.typed);
                if (!simulated) return;
                // The keys arrive in order: once the last digit shows, all have.
                std::string last(1, c.typed[std::string_view(c.typed).size() - 1]);
                EXPECT_TRUE(uitest::YieldUntil([&] { return d.GetText(id).value_or("").ends_with(last); },
                                               std::chrono::seconds(5)));
                EXPECT_EQ(d.GetText(id).value_or("(none)"), c.expected);
                EXPECT_EQ(ui::Utf8(edit->GetValue()), c.expected);
            }
    });
    if (!simulated) GTEST_SKIP() << "the X server takes no simulated input";
}

// Num Lock pressed while the program waits for the user: "NUM" follows the
// key at once, not at the next menu or run.
TEST_F(UiLayout, TheNumLockIndicatorFollowsTheKeyWhileIdle) {
    ui::Frame frame;
    frame.SetStyle(ui::kCaption | ui::kSysMenu | ui::kMinimizeBox);
    frame.Bounds() = ui::Rect{100, 100, 400, 200};
    frame.SetTitle("Kelvane indicators");
    frame.MarkCreated();
    ASSERT_TRUE(frame.CreateStatusBar({"", "CAP", "NUM", "SCRL"}));
    ui::WxBackendImpl& impl = backend_->Impl();
    wxFrame* f = impl.MainWxFrame();
    ASSERT_NE(f, nullptr);
    f->Show();
    ASSERT_TRUE(uitest::YieldUntil([&] { return impl.Ready(*impl.Find(&frame)); }));
    Settle();
    wxStatusBar* bar = f->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    // Twice: on and off again, whichever the server starts with.
    for (int press = 0; press < 2; ++press) {
        std::string expected = ui::Utf8(bar->GetStatusText(2)) == "NUM" ? "" : "NUM";
        wxUIActionSimulator sim;
        if (!sim.Char(WXK_NUMLOCK)) GTEST_SKIP() << "the X server takes no simulated input";
        EXPECT_TRUE(uitest::YieldUntil([&] { return ui::Utf8(bar->GetStatusText(2)) == expected; },
                                       std::chrono::seconds(1)))
            << "press " << press << ": \"" << ui::Utf8(bar->GetStatusText(2)) << "\"";
    }
    frame.Destroy();
    Settle();
}

// A control's rectangle as laid out, by the layer's id.
wxRect At(ui::WxWindow& w, int id) { return w.controls.at(id)->GetRect(); }

// Every template: a button beside a field on the field's row, "..." no wider
// than the template or its text asks, buttons of one column one width, and
// each group box round all that starts inside it, with bordered controls
// never touching.
TEST_F(UiLayout, ButtonsSitOnTheirRowsAndBoxesHoldTheirContents) {
    using K = ui::ControlKind;
    auto bordered = [](K k) { return k == K::Edit || k == K::Combo || k == K::PushButton; };
    for (const ui::DialogTemplate* t : vexa::res::Resources().dialogs) {
        SCOPED_TRACE("template " + std::to_string(t->id));
        Open(t->id, [&](ui::Dialog& d, ui::WxWindow& w) {
            std::map<std::pair<int, int>, int> columnWidth;
            for (const auto& [id, c] : d.Controls()) {
                if (c.kind != K::PushButton || !c.visible) continue;
                SCOPED_TRACE("button " + std::to_string(id) + " " + c.text);
                wxRect at = At(w, id);
                if (c.text == "...") {
                    int text = w.controls.at(id)->GetTextExtent("...").x;
                    EXPECT_LE(at.width, std::max(c.cx, text + 32));
                }
                auto [mate, fresh] = columnWidth.try_emplace({c.x, c.cx}, at.width);
                EXPECT_EQ(at.width, mate->second) << "a button above or below it";
                for (const auto& [fid, f] : d.Controls()) {
                    int fieldRow = f.kind == K::Combo ? std::min(f.cy, w.controls.at(fid)->GetBestSize().y) : f.cy;
                    if ((f.kind != K::Edit && f.kind != K::Combo) || f.y + fieldRow <= c.y || f.y >= c.y + c.cy)
                        continue;
                    wxRect field = At(w, fid);
                    EXPECT_NEAR(at.y + at.height / 2.0, field.y + field.height / 2.0, 1) << "field " << fid;
                }
            }
            for (const auto& [bid, box] : d.Controls()) {
                if (box.kind != K::GroupBox) continue;
                wxRect frame = At(w, bid);
                for (const auto& [id, c] : d.Controls())
                    if (id != bid && c.visible && c.y > box.y && c.y < box.y + box.cy && c.x > box.x &&
                        c.x < box.x + box.cx) {
                        SCOPED_TRACE("box " + box.text + ", control " + std::to_string(id));
                        EXPECT_LT(At(w, id).GetBottom() + 1, frame.GetBottom()) << "inside the box's edge";
                    }
            }
            for (const auto& [a, ca] : d.Controls())
                for (const auto& [b, cb] : d.Controls()) {
                    if (!bordered(ca.kind) || !bordered(cb.kind) || !ca.visible || !cb.visible || ca.y >= cb.y)
                        continue;
                    wxRect upper = At(w, a), lower = At(w, b);
                    if (upper.GetRight() < lower.x || lower.GetRight() < upper.x) continue;
                    EXPECT_GT(lower.y, upper.GetBottom() + 1) << "controls " << a << " over " << b;
                }
        });
    }
}

}  // namespace
