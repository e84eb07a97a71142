// The test template under the wx back end in this process: real controls
// mirror the model, programmatic changes raise nothing while a toolkit event
// raises one notification, Escape goes through the model, and work posted
// from another thread runs inside a modal loop.
#include <gtest/gtest.h>

#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <wx/listctrl.h>

#include "platform/ui/post_queue.h"
#include "platform/ui/wx.h"
#include "platform/ui/wx/src/wx_impl.h"
#include "tests/ui/ui_fixture.h"
#include "tests/ui/wx_settled_rig.h"
#include "res/control_ids.h"

namespace {
namespace open_files = vexa::res::open_files;

// A dialog that runs its steps once its modal loop runs, the first from a
// post made by another thread and each next one from a later post (so the
// toolkit's queued work of a step is done before the next), then ends
// through Escape as a user would.
class CheckedDialog : public ui::Dialog {
public:
    using Step = std::function<void(CheckedDialog&)>;
    // Wraps a single check as the only step.
    CheckedDialog(int tmpl, Step check) : ui::Dialog(tmpl), steps_{std::move(check)} {}
    CheckedDialog(int tmpl, std::vector<Step> steps) : ui::Dialog(tmpl), steps_(std::move(steps)) {}
    bool OnInitDialog() override {
        ui::Dialog::OnInitDialog();
        // The step chain starts from a post made on another thread, so the first step runs inside
        // the modal loop and not during set-up.
        std::thread([this] { ui::PostToUi(this, [this] { Run(); }); }).join();
        return true;
    }
    // Each call runs one step and then either posts itself again or ends the dialog, so the
    // toolkit's queued work from one step is done before the next starts; with no steps it goes
    // straight to the end.
    void Run() {
        ranInLoop = true;
        if (next_ < steps_.size()) steps_[next_++](*this);
        // A step that ended the dialog stops the chain, and nothing more is posted.
        if (Ended()) return;
        // A failed ASSERT returns only from its step's lambda, so a fatal failure stops the later
        // steps here and ends the dialog even when keepOpen is set.
        bool failed = ::testing::Test::HasFatalFailure();
        if (next_ < steps_.size() && !failed)
            ui::PostToUi(this, [this] { Run(); });
        else if (!keepOpen || failed)
            PressEscapeThroughToolkit();
    }
    // Ends the dialog as a key press would: a wxEVT_CHAR_HOOK for WXK_ESCAPE is sent to the
    // dialog's top-level toolkit window and handled at once, so the end goes through the back
    // end's own key handling.
    void PressEscapeThroughToolkit() {
        auto& impl = static_cast<ui::WxBackend*>(ui::CurrentBackend())->Impl();
        ui::WxWindow* w = impl.Find(this);
        // Inside this void function a failure here returns from the function only.
        ASSERT_NE(w, nullptr);
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(w->top);
        w->top->ProcessWindowEvent(key);
    }
    // Set by Run, so tests can show that the posted work really ran inside DoModal.
    bool ranInLoop = false;
    bool keepOpen = false;  // after the last step: something else ends it

private:
    std::vector<Step> steps_;
    // Index of the next step to run; it only ever grows.
    size_t next_ = 0;
};

// A control's text as one string, from the model and from the toolkit in the
// same form, so that one comparison covers labels, values, entries, rows,
// columns, tree items with their open and selected marks, and grid cells.
void ModelTreeItems(const ui::Control& c, const std::vector<ui::TreeHandle>& items, int depth, std::ostream& o) {
    // Each item becomes one line, indented two spaces per depth. " +" means the item is marked as
    // having children or has some, " open" needs both expanded and at least one child, and " *"
    // marks the selection; children follow their parent. For example, an expanded "Drive 0" with a
    // selected child prints "Drive 0 + open" and then "  file.ch10 *".
    for (ui::TreeHandle h : items) {
        const ui::TreeItem& item = c.tree.at(h);
        o << std::string(static_cast<size_t>(depth) * 2, ' ') << item.text;
        if (item.hasChildren || !item.children.empty()) o << " +";
        if (item.expanded && !item.children.empty()) o << " open";
        if (c.treeSelection == h) o << " *";
        o << "\n";
        ModelTreeItems(c, item.children, depth + 1, o);
    }
}

// Builds the model's side of the comparison, in exactly the form WxText reads from the toolkit.
// For example, a combo with entries a and b and entry 1 selected gives "a|b| #1 = b", and with no
// selection it gives " #-1 = " followed by the text.
std::string ModelText(const ui::Control& c) {
    std::ostringstream o;
    switch (c.kind) {
        case ui::ControlKind::CheckBox:
        case ui::ControlKind::Radio:
            o << c.text << (c.checked ? " [x]" : " [ ]");
            break;
        case ui::ControlKind::Combo:
            for (const std::string& e : c.entries) o << e << "|";
            o << " #" << c.selection << " = " << c.text;
            break;
        case ui::ControlKind::ReportList:
            for (const std::string& col : c.columns) o << col << "|";
            o << "\n";
            for (size_t r = 0; r < c.rows.size(); ++r) {
                // At least one cell per row even when the list has no columns, matching WxText's
                // max(1, GetColumnCount()).
                for (size_t col = 0; col < std::max<size_t>(1, c.columns.size()); ++col)
                    o << (col < c.rows[r].size() ? c.rows[r][col] : "") << "|";
                o << (c.rowSelected[r] ? " *" : "") << "\n";
            }
            break;
        case ui::ControlKind::Tree:
            ModelTreeItems(c, c.treeRoots, 0, o);
            break;
        case ui::ControlKind::Grid:
            // The layer's cell (r, c) is the toolkit's.
            for (int r = 0; r < c.gridRows; ++r) {
                for (int col = 0; col < static_cast<int>(c.columns.size()); ++col) {
                    auto it = c.cells.find({r, col});
                    o << (it == c.cells.end() ? "" : it->second) << "|";
                }
                o << "\n";
            }
            break;
        case ui::ControlKind::BitmapStatic:
        // Image controls add nothing to the text, so only their shown and enabled state are
        // compared.
        case ui::ControlKind::IconStatic:
        case ui::ControlKind::IconButton:
            break;
        default:
            o << c.text;
    }
    return o.str();
}

// Mirrors ModelTreeItems, walking each item's children with the toolkit's cookie iteration.
void WxTreeItems(wxTreeCtrl* tree, const wxTreeItemId& parent, int depth, std::ostream& o) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk(); item = tree->GetNextChild(parent, cookie)) {
        o << std::string(static_cast<size_t>(depth) * 2, ' ') << ui::Utf8(tree->GetItemText(item));
        if (tree->ItemHasChildren(item)) o << " +";
        // Counts direct children only, as the model's children list does.
        if (tree->IsExpanded(item) && tree->GetChildrenCount(item, false) > 0) o << " open";
        if (tree->GetSelection() == item) o << " *";
        o << "\n";
        WxTreeItems(tree, item, depth + 1, o);
    }
}

// Reads a real control in the same form as ModelText; the static casts rely on the control's kind
// matching its toolkit class.
std::string WxText(wxWindow* w, const ui::Control& c) {
    std::ostringstream o;
    switch (c.kind) {
        case ui::ControlKind::CheckBox:
            o << ui::Utf8(w->GetLabel()) << (static_cast<wxCheckBox*>(w)->GetValue() ? " [x]" : " [ ]");
            break;
        case ui::ControlKind::Radio:
            o << ui::Utf8(w->GetLabel()) << (static_cast<wxRadioButton*>(w)->GetValue() ? " [x]" : " [ ]");
            break;
        case ui::ControlKind::Edit:
            o << ui::Utf8(static_cast<wxTextCtrl*>(w)->GetValue());
            break;
        case ui::ControlKind::Combo: {
            // Both the drop list and the editable combo are item containers; the text comes from
            // the combo's value, or from the selected string when the control is not a wxComboBox.
            auto* items = dynamic_cast<wxItemContainer*>(w);
            for (unsigned i = 0; i < items->GetCount(); ++i) o << ui::Utf8(items->GetString(i)) << "|";
            o << " #" << items->GetSelection() << " = ";
            if (auto* combo = dynamic_cast<wxComboBox*>(w))
                o << ui::Utf8(combo->GetValue());
            else
                o << ui::Utf8(items->GetStringSelection());
            break;
        }
        case ui::ControlKind::ReportList: {
            auto* list = static_cast<wxListCtrl*>(w);
            for (int col = 0; col < list->GetColumnCount(); ++col) {
                wxListItem item;
                item.SetMask(wxLIST_MASK_TEXT);
                list->GetColumn(col, item);
                o << ui::Utf8(item.GetText()) << "|";
            }
            o << "\n";
            for (long r = 0; r < list->GetItemCount(); ++r) {
                for (int col = 0; col < std::max(1, list->GetColumnCount()); ++col)
                    o << ui::Utf8(list->GetItemText(r, col)) << "|";
                o << (list->GetItemState(r, wxLIST_STATE_SELECTED) ? " *" : "") << "\n";
            }
            break;
        }
        case ui::ControlKind::Tree: {
            auto* tree = static_cast<wxTreeCtrl*>(w);
            // The toolkit's root item itself is never printed, so the layer's roots line up with
            // its children; a tree without a root prints nothing.
            if (tree->GetRootItem().IsOk()) WxTreeItems(tree, tree->GetRootItem(), 0, o);
            break;
        }
        case ui::ControlKind::Grid: {
            auto* grid = static_cast<wxGrid*>(w);
            for (int r = 0; r < grid->GetNumberRows(); ++r) {
                for (int col = 0; col < grid->GetNumberCols(); ++col) o << ui::Utf8(grid->GetCellValue(r, col)) << "|";
                o << "\n";
            }
            break;
        }
        case ui::ControlKind::BitmapStatic:
        case ui::ControlKind::IconStatic:
        case ui::ControlKind::IconButton:
            break;
        default:
            // Any other kind is compared by its label.
            o << ui::Utf8(w->GetLabel());
    }
    return o.str();
}

// Ends a dialog through Escape when what should end it has not within the
// limit, so that a fault shows as a failure rather than a hang.
class Watchdog {
public:
    // The thread starts at construction. It waits up to the limit, returns at once if the
    // destructor wakes it, and otherwise sets fired and posts the model's PressEscape to the
    // dialog. thread_ is declared last, so the mutex, the condition and the flag all exist before
    // the thread uses them.
    Watchdog(ui::Dialog& d, std::chrono::seconds limit)
        : thread_([this, &d, limit] {
              std::unique_lock<std::mutex> lock(m_);
              // The predicate covers spurious wake-ups, and also a destructor that sets done_
              // before this thread begins to wait.
              if (cv_.wait_for(lock, limit, [this] { return done_; })) return;
              fired = true;
              ui::PostToUi(&d, [&d] { d.PressEscape(); });
          }) {}
    // Sets done_ under the lock, wakes the thread and joins it, so the thread never outlives the
    // object.
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    // Atomic because the watchdog thread writes it and the test thread reads it.
    std::atomic<bool> fired{false};

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// Counts every notification a window raises, by code and control.
struct Raised {
    // Registers, for each control present now, a counter for each of six notification codes,
    // whatever the control's kind. It also adds an expanding handler that counts every request,
    // refuses the handles in refuse without calling onExpanding, and otherwise calls onExpanding
    // and allows the expansion.
    void Watch(ui::Window& w) {
        for (const auto& [id, c] : w.Controls()) {
            for (ui::Notify code : {ui::Notify::Clicked, ui::Notify::EditChange, ui::Notify::EditUpdate,
                                    ui::Notify::SelChange, ui::Notify::DropDown, ui::Notify::TreeSelChanged})
                w.OnNotify(code, id, [this, code, id = id] { ++count[{static_cast<int>(code), id}]; });
            w.OnTreeExpanding(id, [this, id = id](ui::TreeHandle h) {
                ++expanding[{id, h}];
                if (refuse.count(h) != 0) return false;
                if (onExpanding) onExpanding(id, h);
                return true;
            });
        }
    }
    // Sums both maps; tests take the difference around one action to count what that action
    // raised.
    int Total() const {
        int n = 0;
        for (const auto& [k, v] : count) n += v;
        for (const auto& [k, v] : expanding) n += v;
        return n;
    }
    // Uses operator[], so it inserts a zero entry for a key not yet seen and cannot be const.
    int Of(ui::Notify code, int id) { return count[{static_cast<int>(code), id}]; }
    std::map<std::pair<int, int>, int> count;
    std::map<std::pair<int, ui::TreeHandle>, int> expanding;
    std::set<ui::TreeHandle> refuse;
    std::function<void(int, ui::TreeHandle)> onExpanding;  // fills the item
};

// The toolkit is started once for the whole suite and released, so it stays for the life of the
// process; each test gets a fresh back end and app, and TearDown destroys the app before the back
// end.
class UiWxGallery : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        // With no display the toolkit stays null and SetUp skips every test.
        if (display == nullptr || *display == '\0') return;
        static int argc = 1;
        static char name[] = "wx_gallery_tests";
        static char* argv[] = {name, nullptr};
        toolkit_ = ui::WxToolkit::Start(argc, argv).release();
    }
    void SetUp() override {
        if (toolkit_ == nullptr) GTEST_SKIP() << "no X display";
        backend_ = std::make_unique<ui::WxBackend>();
        app_ = std::make_unique<uitest::TestApp>();
    }
    void TearDown() override {
        app_.reset();
        backend_.reset();
    }
    // Dereferences Find's result without a check, so call it only for a window the back end knows,
    // as the steps do inside DoModal.
    ui::WxWindow& Wx(ui::Window& w) { return *backend_->Impl().Find(&w); }

    static ui::WxToolkit* toolkit_;
    std::unique_ptr<ui::WxBackend> backend_;
    std::unique_ptr<uitest::TestApp> app_;
};
ui::WxToolkit* UiWxGallery::toolkit_ = nullptr;

TEST_F(UiWxGallery, EveryControlShowsTheModelsState) {
    int checked = 0;
    CheckedDialog d(uitest::kTestTemplate, [&](CheckedDialog& self) {
        ui::WxWindow& w = Wx(self);
        for (const auto& [id, c] : self.Controls()) {
            // A failed ASSERT here returns from the step, and Run then ends the dialog.
            ASSERT_EQ(w.controls.count(id), 1u) << id;
            wxWindow* ctl = w.controls[id];
            EXPECT_EQ(ctl->IsShown(), c.visible) << id;
            EXPECT_EQ(ctl->IsEnabled(), c.enabled) << id;
            if (c.kind == ui::ControlKind::Static || c.kind == ui::ControlKind::PushButton ||
                c.kind == ui::ControlKind::CheckBox) {
                EXPECT_EQ(ui::Utf8(ctl->GetLabel()), c.text) << id;
            }
            if (c.kind == ui::ControlKind::Edit) {
                EXPECT_EQ(ui::Utf8(static_cast<wxTextCtrl*>(ctl)->GetValue()), c.text) << id;
            }
            // The toolkit's own id is small and maps back to the layer's.
            EXPECT_LE(ctl->GetId(), 32767) << id;
            // The toolkit id maps back to the layer's id through toLayer.
            EXPECT_EQ(w.toLayer[ctl->GetId()], id);
            ++checked;
        }
    });
    // The step chain ends through the Escape key, which gives kIdCancel.
    EXPECT_EQ(d.DoModal(), ui::kIdCancel);
    EXPECT_TRUE(d.ranInLoop);
    EXPECT_GT(checked, 0);
}

TEST_F(UiWxGallery, ProgrammaticChangesRaiseNothingAndAToolkitEventOne) {
    int edits = 0, selections = 0;
    CheckedDialog d(uitest::kTestTemplate, [&](CheckedDialog& self) {
        // The handlers are registered before the program's changes, so any notification those
        // changes raised would be counted.
        self.OnNotify(ui::Notify::EditChange, uitest::kEdit, [&] { ++edits; });
        self.OnNotify(ui::Notify::SelChange, uitest::kDropList, [&] { ++selections; });
        self.SetText(uitest::kEdit, "typed by the program");
        self.ComboAdd(uitest::kDropList, "a");
        self.ComboAdd(uitest::kDropList, "b");
        self.ComboSelect(uitest::kDropList, 1);
        EXPECT_EQ(edits, 0);
        EXPECT_EQ(selections, 0);
        ui::WxWindow& w = Wx(self);
        auto* edit = static_cast<wxTextCtrl*>(w.controls[uitest::kEdit]);
        EXPECT_EQ(ui::Utf8(edit->GetValue()), "typed by the program");
        // As typing does: the control's text changes, then the event comes.
        edit->ChangeValue("by the user");
        EXPECT_EQ(edits, 0);
        wxCommandEvent typed(wxEVT_TEXT, edit->GetId());
        typed.SetEventObject(edit);
        edit->ProcessWindowEvent(typed);
        EXPECT_EQ(edits, 1);
        // The model takes its text from the toolkit when the event is handled.
        EXPECT_EQ(self.GetText(uitest::kEdit), "by the user");
    });
    d.DoModal();
    EXPECT_TRUE(d.ranInLoop);
}

TEST_F(UiWxGallery, EscapeWithoutButtonTwoEndsThroughTheModel) {
    // The template has no button with id 2, and Escape still ends the dialog with kIdCancel.
    CheckedDialog d(uitest::kNoCancelTemplate, [](CheckedDialog&) {});
    EXPECT_EQ(d.DoModal(), ui::kIdCancel);
    EXPECT_TRUE(d.ranInLoop);
    EXPECT_TRUE(d.Ended());
}


// Compares every control of `w` with the toolkit: text, enabled, visible.
void ExpectToolkitShowsModel(ui::WxWindow& wx, const ui::Window& w, const std::string& when) {
    // A missing control fails the ASSERT and returns from the whole function, leaving the later
    // controls unchecked.
    for (const auto& [id, c] : w.Controls()) {
        SCOPED_TRACE(when + ", control " + std::to_string(id));
        ASSERT_EQ(wx.controls.count(id), 1u);
        wxWindow* ctl = wx.controls.at(id);
        EXPECT_EQ(WxText(ctl, c), ModelText(c));
        EXPECT_EQ(ctl->IsShown(), c.visible);
        EXPECT_EQ(ctl->IsEnabled(), c.enabled);
    }
}

// The cases run in order within one step, each on the state left by the ones before it. Only the
// tree raises anything: the program's first expansion of an item asks the expanding handler once,
// and selecting a different item raises one TreeSelChanged.
TEST_F(UiWxGallery, EveryControlsTextFollowsTheModelAndProgramChangesRaiseOnlyTheTreesOwn) {
    using namespace uitest;
    struct Case {
        const char* what;
        std::function<void(ui::Window&)> change;
        int notifications;  // the tree's own, raised by the layer
    };
    // Filled in by earlier cases and used by later ones, so the order of the cases matters.
    ui::TreeHandle lazy = 0, leaf = 0;
    Raised raised;
    const Case cases[] = {
        {"as the template makes it", [](ui::Window&) {}, 0},
        {"texts",
         [](ui::Window& w) {
             w.SetText(kStatic, "Static now");
             w.SetText(kGroup, "Box");
             w.SetText(kButton, "Press");
             w.SetText(kCheck, "Tick");
             w.SetText(kEdit, "typed by the program");
             w.SetText(kReadOnly, "read only");
         },
         0},
        {"checks", [](ui::Window& w) { w.SetCheck(kCheck, true), w.SetCheck(kRadio, true); }, 0},
        {"combo entries and selections",
         [](ui::Window& w) {
             // Three entries; selecting entry 1 then shows "Validate.a".
             for (const char* e : {"validate.log_chan3", "Validate.a", "validate.logTMATS"}) w.ComboAdd(kDropList, e);
             w.ComboSelect(kDropList, 1);
             w.ComboAdd(kEditCombo, "first");
             w.ComboAdd(kEditCombo, "second");
             // Selecting by text selects entry 1, "second".
             w.ComboSelectText(kEditCombo, "second");
         },
         0},
        {"combo selection taken away",
         [](ui::Window& w) {
             // A selection of -1 leaves none selected on both sides, which prints as " #-1 = ".
             w.ComboSelect(kDropList, -1);
             w.ComboSelect(kEditCombo, -1);
         },
         0},
        {"combo emptied", [](ui::Window& w) { w.ComboReset(kEditCombo); }, 0},
        {"list rows and selection",
         [](ui::Window& w) {
             for (const char* name : {"c.ch10", "a.ch10", "b.ch10"}) {
                 // Inserting at ListCount appends, and the returned row receives the second
                 // column's text.
                 int row = w.ListInsert(kList, w.ListCount(kList), name);
                 w.ListSetItem(kList, row, 1, std::string(name) + " size");
             }
             // Rows 0 and 2 are both selected, so the list must keep more than one selection.
             w.ListSelect(kList, 0, true);
             w.ListSelect(kList, 2, true);
         },
         0},
        {"list column inserted before others",
         [](ui::Window& w) { w.ListInsertColumn(kList, 1, "Kind", ui::ColumnAlign::Right, 40); }, 0},
        {"list selection changed", [](ui::Window& w) { w.ListSelect(kList, 0, false); }, 0},
        {"list filled while frozen",
         [](ui::Window& w) {
             // Rows inserted while the list is frozen must still show once it is thawed.
             w.ListFreeze(kList, true);
             w.ListInsert(kList, 0, "d.ch10");
             w.ListFreeze(kList, false);
         },
         0},
        {"tree items", [&](ui::Window& w) {
             // Kept as the item the next cases expand.
             lazy = w.TreeInsert(kTree, ui::kTreeRoot, "Drive 0", 0, 0, true, 0);
             w.TreeInsert(kTree, ui::kTreeRoot, "Drive 1", 0, 0, true, 0);
         }, 0},
        {"tree expanded by the program, first time",
         [&](ui::Window& w) {
             // Set before the expansion so that the layer's request fills the item. It stays set
             // afterwards, so a second request in "expanded again" would insert another leaf, and
             // that case's zero count shows none came.
             raised.onExpanding = [&w, &leaf](int id, ui::TreeHandle h) {
                 leaf = w.TreeInsert(id, h, "file.ch10", 0, 0, false, 0);
             };
             w.TreeExpand(kTree, lazy);
         },
         1},
        {"tree expanded again", [&](ui::Window& w) { w.TreeExpand(kTree, lazy); }, 0},
        {"tree selection", [&](ui::Window& w) { w.TreeSelect(kTree, leaf); }, 1},
        {"tree selection unchanged", [&](ui::Window& w) { w.TreeSelect(kTree, leaf); }, 0},
        {"tree emptied and filled", [&](ui::Window& w) {
             // Emptying the tree leaves the old handles, lazy and leaf, unused from here on.
             w.TreeDeleteAll(kTree);
             w.TreeInsert(kTree, ui::kTreeRoot, "Drive 2", 0, 0, false, 0);
         }, 0},
        {"grid cells",
         [](ui::Window& w) {
             // Three rows with only (0, 0) and (2, 1) filled; every other cell compares as empty.
             w.GridSetRows(kGrid, 3);
             w.GridSetCell(kGrid, 0, 0, "10");
             w.GridSetCell(kGrid, 2, 1, "PCM");
             // Moving the current cell is a program change and raises nothing.
             w.GridSetCurrent(kGrid, 2, 1);
         },
         0},
        {"grid rows taken away", [](ui::Window& w) { w.GridSetRows(kGrid, 2); }, 0},
        {"hidden and disabled",
         [](ui::Window& w) {
             // Flips the shown and enabled states both ways, including the template's hidden and
             // disabled buttons.
             w.Show(kButton, false);
             w.Enable(kEdit, false);
             w.Show(kHiddenButton, true);
             w.Enable(kDisabledButton, true);
         },
         0},
    };
    CheckedDialog d(kTestTemplate, [&](CheckedDialog& self) {
        // Registered before the first case, so each difference covers that case's change alone.
        raised.Watch(self);
        for (const Case& c : cases) {
            int before = raised.Total();
            c.change(self);
            EXPECT_EQ(raised.Total() - before, c.notifications) << c.what;
            ExpectToolkitShowsModel(Wx(self), self, c.what);
        }
    });
    d.DoModal();
    EXPECT_TRUE(d.ranInLoop);
}

TEST_F(UiWxGallery, TimersFireIntoTheModelOnTheUiThreadUntilKilled) {
    // kRefresh is killed from its own third firing, kKilledAtOnce never runs, kSetTwice is reset
    // to a period far longer than the test, and kEnd ends the dialog.
    constexpr int kRefresh = 995, kEnd = 996, kKilledAtOnce = 997, kSetTwice = 998;
    std::map<int, int> fired;
    bool offThread = false;
    ui::WxBackendImpl* impl = &backend_->Impl();
    const std::thread::id uiThread = std::this_thread::get_id();
    CheckedDialog d(uitest::kTestTemplate, [&](CheckedDialog& self) {
        self.OnTimer([&, self = &self](int id) {
            // Records whether any firing ran on a thread other than the one that ran the test.
            offThread = offThread || std::this_thread::get_id() != uiThread;
            ++fired[id];
            // Killed at its third firing; a later one would show it still runs.
            if (id == kRefresh && fired[id] == 3) self->KillTimer(kRefresh);
            // The model's PressEscape is the only thing that ends this dialog, since keepOpen
            // stops Run from closing it.
            if (id == kEnd) self->PressEscape();
        });
        // SetTimer returns the id it was given.
        EXPECT_EQ(self.SetTimer(kRefresh, 20), kRefresh);
        EXPECT_EQ(self.SetTimer(kKilledAtOnce, 20), kKilledAtOnce);
        EXPECT_TRUE(self.KillTimer(kKilledAtOnce));
        // A second kill of a timer that is no longer running reports false.
        EXPECT_FALSE(self.KillTimer(kKilledAtOnce));
        // Set again: the later period holds, ending the dialog well after
        // the refresh timer was killed.
        self.SetTimer(kSetTwice, 10);
        self.SetTimer(kSetTwice, 100000);
        self.SetTimer(kEnd, 400);
        EXPECT_TRUE(impl->TimerRunning(&self, kRefresh));
        EXPECT_FALSE(impl->TimerRunning(&self, kKilledAtOnce));
    });
    // Without this, Run would close the dialog after the single step and the timers could not
    // fire.
    d.keepOpen = true;  // the end timer ends it
    {
        // If the end timer never fires, the watchdog ends the dialog after 20 seconds, so the test
        // fails rather than hangs.
        Watchdog watchdog(d, std::chrono::seconds(20));
        EXPECT_EQ(d.DoModal(), ui::kIdCancel);
        EXPECT_FALSE(watchdog.fired) << "the end timer never fired";
    }
    EXPECT_TRUE(d.ranInLoop);
    EXPECT_EQ(fired[kRefresh], 3);
    EXPECT_EQ(fired[kEnd], 1);
    EXPECT_EQ(fired[kKilledAtOnce], 0);
    EXPECT_EQ(fired[kSetTwice], 0);
    EXPECT_FALSE(offThread);
    // Once DoModal has returned, none of the dialog's timers is still running.
    for (int id : {kRefresh, kEnd, kSetTwice}) EXPECT_FALSE(impl->TimerRunning(&d, id)) << id << " outlived its window";
}

// A window that was never shown still owns its timers, and destroying it stops them.
TEST_F(UiWxGallery, TimerOfAWindowNeverShownStopsWithIt) {
    ui::WxBackendImpl& impl = backend_->Impl();
    auto w = std::make_unique<ui::Window>();
    // Kept so the timer can be queried after the window is gone.
    ui::Window* where = w.get();
    EXPECT_EQ(w->SetTimer(1, 10), 1);
    EXPECT_TRUE(impl.TimerRunning(where, 1));
    w.reset();
    EXPECT_FALSE(impl.TimerRunning(where, 1));
}

// Each action calls the wxTreeCtrl directly, as a click would, and then checks the count of
// notifications, the model and the toolkit.
TEST_F(UiWxGallery, UsersTreeActionsReachTheModelWithOneNotificationEach) {
    using uitest::kTree;
    struct Case {
        const char* what;
        std::function<void(wxTreeCtrl*)> act;  // as the toolkit does for a click
        int notifications;
        std::function<void(ui::Window&)> check;
    };
    ui::TreeHandle drive0 = 0, drive1 = 0;
    Raised raised;
    CheckedDialog d(uitest::kTestTemplate, [&](CheckedDialog& self) {
        raised.Watch(self);
        raised.onExpanding = [&self](int id, ui::TreeHandle h) {
            // Fills an item only while it is empty, so a second expansion does not add the two
            // files again.
            if (!self.TreeChildren(id, h).empty()) return;
            for (const char* name : {"a.ch10", "b.ch10"}) self.TreeInsert(id, h, name, 0, 0, false, 0);
        };
        drive0 = self.TreeInsert(kTree, ui::kTreeRoot, "Drive 0", 0, 0, true, 0);
        drive1 = self.TreeInsert(kTree, ui::kTreeRoot, "Drive 1", 0, 0, true, 0);
        // Drive 1's expansion requests are refused.
        raised.refuse.insert(drive1);
        auto* tree = static_cast<wxTreeCtrl*>(Wx(self).controls.at(kTree));
        // Maps a layer handle to its toolkit item, and throws for a handle the toolkit does not
        // hold.
        auto item = [&](ui::TreeHandle h) { return Wx(self).treeItems[kTree].at(h); };
        // Valid only after the first case has filled Drive 0.
        auto child = [&](int n) { return self.TreeChildren(kTree, drive0).at(static_cast<size_t>(n)); };
        const Case cases[] = {
            {"expand: asked, filled while expanding, shown open", [&](wxTreeCtrl* t) { t->Expand(item(drive0)); }, 1,
             [&](ui::Window& w) {
                 EXPECT_TRUE(w.TreeGet(kTree, drive0)->expanded);
                 EXPECT_EQ(w.TreeChildren(kTree, drive0).size(), 2u);
                 EXPECT_TRUE(tree->IsExpanded(item(drive0)));
             }},
            {"collapse: nothing raised, the model knows", [&](wxTreeCtrl* t) { t->Collapse(item(drive0)); }, 0,
             [&](ui::Window& w) { EXPECT_FALSE(w.TreeGet(kTree, drive0)->expanded); }},
            {"expand again: asked again, not filled twice", [&](wxTreeCtrl* t) { t->Expand(item(drive0)); }, 1,
             [&](ui::Window& w) {
                 EXPECT_EQ(w.TreeChildren(kTree, drive0).size(), 2u);
                 // The extra parentheses keep the braced key's comma from splitting the macro's
                 // arguments.
                 EXPECT_EQ((raised.expanding[{kTree, drive0}]), 2);
             }},
            {"expand refused", [&](wxTreeCtrl* t) { t->Expand(item(drive1)); }, 1,
             [&](ui::Window& w) {
                 // A refused expansion leaves the item closed in both the model and the toolkit.
                 EXPECT_FALSE(w.TreeGet(kTree, drive1)->expanded);
                 EXPECT_FALSE(tree->IsExpanded(item(drive1)));
             }},
            {"select a file", [&](wxTreeCtrl* t) { t->SelectItem(item(child(0))); }, 1,
             [&](ui::Window& w) {
                 EXPECT_EQ(w.TreeSelection(kTree), child(0));
                 EXPECT_EQ(raised.Of(ui::Notify::TreeSelChanged, kTree), 1);
             }},
            {"select another", [&](wxTreeCtrl* t) { t->SelectItem(item(child(1))); }, 1,
             [&](ui::Window& w) { EXPECT_EQ(w.TreeSelection(kTree), child(1)); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            int before = raised.Total();
            c.act(tree);
            EXPECT_EQ(raised.Total() - before, c.notifications);
            c.check(self);
            ExpectToolkitShowsModel(Wx(self), self, c.what);
        }
    });
    d.DoModal();
    EXPECT_TRUE(d.ranInLoop);
}

TEST_F(UiWxGallery, UsersListGridAndComboActionsReachTheModelWithOneNotificationEach) {
    using uitest::kGrid;
    using uitest::kList;
    // One toolkit list event, with the row it concerns.
    struct Event {
        wxEventType type;
        long row;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;  // the toolkit's events of one user action
        std::vector<int> selection;
    };
    // The selection in each case follows from the one left by the case before, starting from row 0
    // selected.
    const std::vector<Case> cases = {
        {"click on a row: the old one deselected, the new selected",
         {{wxEVT_LIST_ITEM_DESELECTED, 0}, {wxEVT_LIST_ITEM_SELECTED, 2}},
         {2}},
        {"control-click adds a row", {{wxEVT_LIST_ITEM_SELECTED, 0}}, {0, 2}},
        {"control-click takes one away", {{wxEVT_LIST_ITEM_DESELECTED, 2}}, {0}},
        {"shift-click selects a range", {{wxEVT_LIST_ITEM_SELECTED, 1}, {wxEVT_LIST_ITEM_SELECTED, 2}}, {0, 1, 2}},
    };
    Raised raised;
    // Each list case is its own posted step: step i checks case i - 1 after the toolkit's queued
    // work and then performs case i, so the loop runs cases.size() + 1 times and the last step
    // only checks.
    std::vector<CheckedDialog::Step> steps;
    steps.push_back([&](CheckedDialog& self) {
        raised.Watch(self);
        for (const char* name : {"a.ch10", "b.ch10", "c.ch10"}) self.ListInsert(kList, self.ListCount(kList), name);
        // The program's own selection of row 0 raises nothing.
        self.ListSelect(kList, 0, true);
        EXPECT_EQ(raised.Total(), 0);
    });
    for (size_t i = 0; i <= cases.size(); ++i)
        steps.push_back([&, i](CheckedDialog& self) {
            auto* list = static_cast<wxListCtrl*>(Wx(self).controls.at(kList));
            if (i > 0) {
                const Case& done = cases[i - 1];
                SCOPED_TRACE(done.what);
                // One SelChange for each action done so far; after case 0 the count is 1.
                EXPECT_EQ(raised.Of(ui::Notify::SelChange, kList), static_cast<int>(i)) << "one per action";
                EXPECT_EQ(self.ListSelection(kList), done.selection);
                ExpectToolkitShowsModel(Wx(self), self, done.what);
            }
            if (i == cases.size()) return;
            const Case& c = cases[i];
            {
                // The toolkit shows the user's choice before it tells.
                ui::Quiet q(backend_->Impl().quiet);
                for (const Event& e : c.events)
                    list->SetItemState(e.row, e.type == wxEVT_LIST_ITEM_SELECTED ? wxLIST_STATE_SELECTED : 0,
                                       wxLIST_STATE_SELECTED);
            }
            for (const Event& e : c.events) {
                wxListEvent event(e.type, list->GetId());
                event.SetEventObject(list);
                // The event's item index names the row it concerns.
                event.m_itemIndex = e.row;
                list->ProcessWindowEvent(event);
            }
            // Still i after every event has been handled, so the notification for this action
            // comes only later, when the whole action is in.
            EXPECT_EQ(raised.Of(ui::Notify::SelChange, kList), static_cast<int>(i)) << "reported once it is whole";
        });
    // Grid cursor moves made by the toolkit and by the program.
    steps.push_back([&](CheckedDialog& self) {
        auto* grid = static_cast<wxGrid*>(Wx(self).controls.at(kGrid));
        self.GridSetRows(kGrid, 3);
        // Moving to a cell, as the arrow keys do.
        grid->SetGridCursor(1, 1);
        EXPECT_EQ(raised.Of(ui::Notify::SelChange, kGrid), 1);
        EXPECT_EQ(self.Find(kGrid)->gridCurrentRow, 1);
        EXPECT_EQ(self.Find(kGrid)->gridCurrentColumn, 1);
        // The program's move shows and raises nothing.
        self.GridSetCurrent(kGrid, 0, 0);
        self.GridSetCell(kGrid, 0, 0, "10");
        EXPECT_EQ(raised.Of(ui::Notify::SelChange, kGrid), 1);
        // The program's move is shown by the toolkit's cursor.
        EXPECT_EQ(grid->GetGridCursorRow(), 0);
        EXPECT_EQ(grid->GetGridCursorCol(), 0);
    });
    steps.push_back([&](CheckedDialog& self) {
        wxWindow* combo = Wx(self).controls.at(uitest::kEditCombo);
        wxCommandEvent opened(wxEVT_COMBOBOX_DROPDOWN, combo->GetId());
        opened.SetEventObject(combo);
        // Sent outside the guard, this event counts as the user's and raises one DropDown.
        combo->ProcessWindowEvent(opened);
        EXPECT_EQ(raised.Of(ui::Notify::DropDown, uitest::kEditCombo), 1) << "the user opened the list";
        {
            ui::Quiet q(backend_->Impl().quiet);
            // The same event inside the guard raises nothing.
            combo->ProcessWindowEvent(opened);
        }
        EXPECT_EQ(raised.Of(ui::Notify::DropDown, uitest::kEditCombo), 1) << "the program's change";
    });
    steps.push_back([&](CheckedDialog& self) {
        using uitest::kEditCombo;
        for (const char* e : {"first", "second"}) self.ComboAdd(kEditCombo, e);
        auto* combo = static_cast<wxComboBox*>(Wx(self).controls.at(kEditCombo));
        // Sends a command event with the given text and index to the combo, as the toolkit does
        // for a user action.
        auto tell = [combo](wxEventType type, const wxString& text, int index) {
            wxCommandEvent e(type, combo->GetId());
            e.SetEventObject(combo);
            e.SetString(text);
            e.SetInt(index);
            combo->ProcessWindowEvent(e);
        };
        {
            ui::Quiet q(backend_->Impl().quiet);
            // The toolkit shows the new selection first, quietly, and only then tells.
            combo->SetSelection(1);
        }
        // A choice from the list: the toolkit tells of the new text, then of
        // the choice; one action, one notification.
        tell(wxEVT_TEXT, "second", 1);
        tell(wxEVT_COMBOBOX, "second", 1);
        EXPECT_EQ(raised.Of(ui::Notify::SelChange, kEditCombo), 1);
        EXPECT_EQ(raised.Of(ui::Notify::EditChange, kEditCombo), 0);
        EXPECT_EQ(self.ComboSelection(kEditCombo), 1);
        EXPECT_EQ(self.GetText(kEditCombo), "second");
        // Typing an entry's text selects it in the model, as typing does there.
        {
            ui::Quiet q(backend_->Impl().quiet);
            // The toolkit state after typing: no entry selected and the text equal to entry 0's.
            combo->SetSelection(wxNOT_FOUND);
            combo->ChangeValue("first");
        }
        tell(wxEVT_TEXT, "first", 0);
        EXPECT_EQ(raised.Of(ui::Notify::EditChange, kEditCombo), 1);
        EXPECT_EQ(raised.Of(ui::Notify::SelChange, kEditCombo), 1);
        // Typing an entry's exact text selects that entry in the model without raising SelChange.
        EXPECT_EQ(self.ComboSelection(kEditCombo), 0);
        EXPECT_EQ(self.GetText(kEditCombo), "first");
    });
    CheckedDialog d(uitest::kTestTemplate, steps);
    d.DoModal();
    EXPECT_TRUE(d.ranInLoop);
}

// Radio groups as a template writes them, their ids in no order: a group
// starts at a radio marked as one, and the model may check none of a group.
namespace radios {
// The layer ids of the program's open_files controls, reused for this template.
enum : int {
    kDisk = open_files::kOpenDisk,
    kRmm = open_files::kOpenRmm,
    kDir = open_files::kSourceDirKind,
    kFile = open_files::kSourceFileKind
};
// kDisk starts the first group and kDir the second; the OK button, itself marked as a group,
// closes the second group of radios.
constexpr ui::ControlTemplate kControls[] = {
    {ui::ControlKind::Radio, kDisk, "Open &Disk", 7, 7, 60, 10, ui::kGroup},
    {ui::ControlKind::Radio, kRmm, "Open &RMM", 72, 7, 60, 10},
    {ui::ControlKind::Radio, kDir, "&Source Dir:", 7, 24, 58, 10, ui::kGroup},
    {ui::ControlKind::Radio, kFile, "S&ource File:", 7, 40, 58, 10},
    {ui::ControlKind::PushButton, 1, "OK", 80, 60, 50, 14, ui::kDefault | ui::kGroup},
    {ui::ControlKind::PushButton, 2, "Cancel", 140, 60, 50, 14},
};
// Template id 903 is the one CheckedDialog is given below.
constexpr ui::DialogTemplate kDialog{903, "Radios", "MS Sans Serif", 8, 200, 80, kControls};
const ui::DialogTemplate* const kDialogs[] = {&kDialog};
// A resource set holding only this dialog.
const ui::ResourceSet kResources{kDialogs, {}, {}, {}, {}, {}};
struct App : ui::App {
    App() : ui::App(kResources, {}) {}
    ui::InitResult InitInstance() override { return ui::InitResult::Ok; }
};
}  // namespace radios

TEST_F(UiWxGallery, RadioGroupsFollowTheTemplateAndAUsersClickClearsOnlyItsOwnGroup) {
    using namespace radios;
    // The fixture's TestApp is destroyed first, and this App takes its place for the test.
    app_.reset();
    App app;
    struct Case {
        const char* what;
        int click;     // by the user; 0: none
        int program;   // checked by the program; 0: none
        std::map<int, bool> checked;
    };
    // The cases build on one another: clicking kFile clears only kDir, and clicking kDisk clears
    // kRmm but leaves kFile checked.
    const Case cases[] = {
        {"none checked at first", 0, 0, {{kDisk, false}, {kRmm, false}, {kDir, false}, {kFile, false}}},
        {"a click in the first group", kRmm, 0, {{kDisk, false}, {kRmm, true}, {kDir, false}, {kFile, false}}},
        {"the program checks in the second", 0, kDir, {{kDisk, false}, {kRmm, true}, {kDir, true}, {kFile, false}}},
        {"a click in the second", kFile, 0, {{kDisk, false}, {kRmm, true}, {kDir, false}, {kFile, true}}},
        {"a click back in the first", kDisk, 0, {{kDisk, true}, {kRmm, false}, {kDir, false}, {kFile, true}}},
    };
    CheckedDialog d(kDialog.id, [&](CheckedDialog& self) {
        Raised raised;
        raised.Watch(self);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            if (c.program != 0) self.SetCheck(c.program, true);
            if (c.click != 0) {
                // The toolkit checks the button, clearing its group, then tells.
                auto* rb = static_cast<wxRadioButton*>(Wx(self).controls.at(c.click));
                {
                    ui::Quiet q(backend_->Impl().quiet);
                    // Setting a radio button on in the toolkit clears the others of its group, as
                    // a click does.
                    rb->SetValue(true);
                }
                wxCommandEvent click(wxEVT_RADIOBUTTON, rb->GetId());
                click.SetEventObject(rb);
                click.SetInt(1);
                rb->ProcessWindowEvent(click);
                // Each case clicks a different radio, so each count is exactly one.
                EXPECT_EQ(raised.Of(ui::Notify::Clicked, c.click), 1);
            }
            // Compares the model's checks with those the case expects.
            for (auto [id, on] : c.checked) EXPECT_EQ(self.GetCheck(id), on) << id;
            ExpectToolkitShowsModel(Wx(self), self, c.what);
        }
    });
    d.DoModal();
    EXPECT_TRUE(d.ranInLoop);
}

// A real pointer on the X server (the XTest extension): the toolkit's own
// events of a click reach the model once, and the model ends up as the
// toolkit shows it.
TEST_F(UiWxGallery, RealClicksOnAListAndATreeReachTheModelOnce) {
    using uitest::kList;
    using uitest::kTree;
    Raised raised;
    ui::TreeHandle second = 0;
    bool simulated = true;
    // Clicks at a point of a control and lets the toolkit handle it until
    // the click's notification has come, and a while after it, when a
    // second one would come.
    auto click = [&simulated](wxWindow* ctl, wxPoint at, const std::function<bool()>& arrived) {
        // Moves the real pointer to the point given in the control's coordinates and yields so the
        // move is handled before clicking. Once simulation has failed, simulated stays false and
        // later clicks are skipped; after the notification arrives, about 200 ms of yielding give
        // a duplicate time to show.
        wxUIActionSimulator sim;
        simulated = simulated && sim.MouseMove(ctl->ClientToScreen(at));
        wxYield();
        simulated = simulated && sim.MouseClick();
        if (simulated) {
            EXPECT_TRUE(uitest::YieldUntil(arrived)) << "no notification of the click";
        }
        for (int i = 0; i < 10; ++i) {
            wxYield();
            wxMilliSleep(20);
        }
    };
    std::vector<CheckedDialog::Step> steps;
    steps.push_back([&](CheckedDialog& self) {
        raised.Watch(self);
        for (const char* name : {"a.ch10", "b.ch10", "c.ch10"}) self.ListInsert(kList, self.ListCount(kList), name);
        self.TreeInsert(kTree, ui::kTreeRoot, "Drive 0", 0, 0, true, 0);
        second = self.TreeInsert(kTree, ui::kTreeRoot, "Drive 1", 0, 0, false, 0);
    });
    steps.push_back([&](CheckedDialog& self) {
        auto* list = static_cast<wxListCtrl*>(Wx(self).controls.at(kList));
        wxRect row;
        // Row 1 is clicked ten pixels from its left edge, halfway down.
        ASSERT_TRUE(list->GetItemRect(1, row));
        click(list, wxPoint(row.x + 10, row.y + row.height / 2),
              [&] { return raised.Of(ui::Notify::SelChange, kList) > 0; });
    });
    steps.push_back([&](CheckedDialog& self) {
        // With no simulated input there is nothing to check; the test is skipped once the dialog
        // has ended.
        if (!simulated) return;
        EXPECT_EQ(raised.Of(ui::Notify::SelChange, kList), 1);
        std::vector<int> selection = self.ListSelection(kList);
        // Row 1 must be among the selected rows.
        EXPECT_NE(std::find(selection.begin(), selection.end(), 1), selection.end());
        ExpectToolkitShowsModel(Wx(self), self, "a click on a row");
        auto* tree = static_cast<wxTreeCtrl*>(Wx(self).controls.at(kTree));
        wxRect item;
        // Bounding the label only, so the click lands on the item's text.
        ASSERT_TRUE(tree->GetBoundingRect(Wx(self).treeItems[kTree].at(second), item, true));
        click(tree, wxPoint(item.x + 5, item.y + item.height / 2),
              [&] { return raised.Of(ui::Notify::TreeSelChanged, kTree) > 0; });
    });
    steps.push_back([&](CheckedDialog& self) {
        if (!simulated) return;
        EXPECT_EQ(raised.Of(ui::Notify::TreeSelChanged, kTree), 1);
        EXPECT_EQ(self.TreeSelection(kTree), second);
        ExpectToolkitShowsModel(Wx(self), self, "a click on an item");
    });
    CheckedDialog d(uitest::kTestTemplate, steps);
    d.DoModal();
    EXPECT_TRUE(d.ranInLoop);
    // Skipped only after DoModal, so the dialog has still ended normally.
    if (!simulated) GTEST_SKIP() << "the X server takes no simulated input";
}

}  // namespace
