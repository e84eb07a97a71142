// The main frame: menu bar, toolbar and status bar mirrored from the model,
// commands routed back to it.
#include <algorithm>

#include <wx/toolbar.h>
#include <wx/utils.h>

#include "platform/ui/app.h"
#include "wx_impl.h"

namespace ui {
namespace {

// Maps the model's style bits to wx styles one by one. wxCLIP_CHILDREN is always set, and the
// system menu brings the close box with it: kCaption|kThickFrame gives
// wxCLIP_CHILDREN|wxCAPTION|wxRESIZE_BORDER, with no close box.
long WxFrameStyle(uint32_t s) {
    long style = wxCLIP_CHILDREN;
    if (s & kCaption) style |= wxCAPTION;
    if (s & kSysMenu) style |= wxSYSTEM_MENU | wxCLOSE_BOX;
    if (s & kMinimizeBox) style |= wxMINIMIZE_BOX;
    if (s & kMaximizeBox) style |= wxMAXIMIZE_BOX;
    if (s & kThickFrame) style |= wxRESIZE_BORDER;
    return style;
}

}  // namespace

wxString MenuText(std::string_view text) { return Wx(text); }

// Stores the frame in frame_ and wxFrame_, which the bar, sync and destroy methods below read, and
// registers it in windows_ so Find reaches it. Each menu item gets a fresh wx id, kept both ways
// in menuToLayer_ and menuToWx_; FillToolbar reuses these ids.
void WxBackendImpl::CreateFrame(Frame& frame) {
    const Rect& b = frame.Bounds();
    auto* f = new wxFrame(nullptr, wxID_ANY, Wx(frame.Title()), wxDefaultPosition, wxSize(b.cx, b.cy),
                          WxFrameStyle(frame.Style()));
    frame_ = &frame;
    wxFrame_ = f;
    WxWindow& w = windows_[&frame];
    w.model = &frame;
    w.top = f;
    TrackPaint(w);
    const MenuTemplate* menu = CurrentResources().Menu(frame.MenuId());
    if (menu != nullptr) {
        auto* bar = new wxMenuBar;
        for (const MenuItem& top : menu->bar) {
            auto* popup = new wxMenu;
            for (const MenuItem& item : top.popup) {
                if (item.id == 0) {
                    popup->AppendSeparator();
                    continue;
                }
                int wxId = wxWindow::NewControlId();
                menuToLayer_[wxId] = item.id;
                menuToWx_[item.id] = wxId;
                // The framework's bar commands show their bar's state.
                bool bar = item.id == kIdViewToolbar || item.id == kIdViewStatusBar;
                popup->Append(wxId, MenuText(item.text), wxString(), bar ? wxITEM_CHECK : wxITEM_NORMAL);
            }
            bar->Append(popup, MenuText(top.text));
        }
        f->SetMenuBar(bar);
    }
    // frame_ is tested because DestroyFrame sets it to null.
    f->Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        auto it = menuToLayer_.find(e.GetId());
        if (it != menuToLayer_.end() && frame_ != nullptr) frame_->DispatchCommand(it->second);
    });
    // Menus show their update handlers' state when opened.
    f->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& e) {
        e.Skip();
        if (frame_ == nullptr || wxFrame_->GetMenuBar() == nullptr) return;
        // The map also holds toolbar-only commands; FindItem returns null for them, and they are
        // skipped.
        for (auto [wxId, id] : menuToLayer_) {
            wxMenuItem* item = wxFrame_->GetMenuBar()->FindItem(wxId);
            if (item == nullptr) continue;
            CmdUi ui = frame_->UpdateCommand(id);
            item->Enable(ui.enabled);
            if (item->IsCheckable()) item->Check(ui.checked);
        }
    });
    f->Bind(wxEVT_MENU_HIGHLIGHT, [this](wxMenuEvent& e) {
        auto it = menuToLayer_.find(e.GetMenuId());
        if (it != menuToLayer_.end() && frame_ != nullptr) frame_->ShowPrompt(it->second);
    });
    f->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        // The model decides; it destroys the real window when it closes.
        if (e.CanVeto()) e.Veto();
        if (frame_ != nullptr) frame_->Close();
    });
    f->Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        e.Skip();
        if (frame_ == nullptr) return;
        frame_->OnIdle();
        // A lock key's change comes with the events that end in idle, as a
        // desktop framework's indicators follow it.
        SyncIndicators(*frame_);
        if (WxWindow* fw = Find(frame_); fw != nullptr && fw->painted) fw->idleAfterPaint = true;
    });
}

// Only the main frame gets bars. Of the four status fields, the first stretches (-1) and the other
// three are 60 pixels wide for the lock-key texts that SyncIndicators sets.
bool WxBackendImpl::CreateBar(Frame& frame, BarKind kind) {
    if (&frame != frame_ || wxFrame_ == nullptr) return false;
    if (kind == BarKind::StatusBar) {
        wxStatusBar* sb = wxFrame_->CreateStatusBar(4);
        int widths[4] = {-1, 60, 60, 60};
        sb->SetStatusWidths(4, widths);
        return sb != nullptr;
    }
    // Its tools are added once the model has its buttons (SyncBars).
    return wxFrame_->CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT) != nullptr;
}

namespace {

// Compares button ids position by position, separators (id 0) included. The first template that
// matches wins, and null means none matches.
const ToolbarTemplate* MatchingToolbar(const Toolbar& bar) {
    for (const ToolbarTemplate* t : CurrentResources().toolbars) {
        if (t->buttons.size() != bar.buttons.size()) continue;
        bool same = true;
        for (size_t i = 0; i < bar.buttons.size(); ++i) same = same && t->buttons[i] == bar.buttons[i].id;
        if (same) return t;
    }
    return nullptr;
}

// The tooltip (after "\n") and the prompt (before it) of a command's string.
std::pair<std::string_view, std::string_view> CommandTexts(int id) {
    std::string_view s = CurrentResources().String(id);
    size_t nl = s.find('\n');
    // Without a newline, the whole string is the prompt and the tooltip is empty.
    if (nl == std::string_view::npos) return {s, {}};
    return {s.substr(0, nl), s.substr(nl + 1)};
}

// Only non-separators take an image: a button, a separator and then a button get firstImage and
// firstImage+1. A command already on the menu keeps its menu id, so the tool's click arrives as
// the wxEVT_MENU that CreateFrame's handler dispatches.
void FillToolbar(wxToolBar* tb, const Toolbar& bar, std::map<int, int>& toLayer, std::map<int, int>& toWx) {
    const ToolbarTemplate* tmpl = MatchingToolbar(bar);
    int image = tmpl != nullptr ? tmpl->firstImage : 0;
    for (const BarButton& b : bar.buttons) {
        if (b.id == 0) {
            tb->AddSeparator();
            continue;
        }
        int wxId = toWx.count(b.id) ? toWx[b.id] : wxWindow::NewControlId();
        toLayer[wxId] = b.id;
        toWx[b.id] = wxId;
        auto [prompt, tip] = CommandTexts(b.id);
        wxBitmap bmp = ImageBitmap(image++);
        // A missing image leaves a blank 16 by 15 bitmap, so the tool is still added.
        if (!bmp.IsOk()) bmp = wxBitmap(16, 15);
        tb->AddTool(wxId, wxString(), bmp, Wx(tip), wxITEM_NORMAL);
        tb->SetToolLongHelp(wxId, Wx(prompt));
    }
    tb->Realize();
}

}  // namespace

// The toolbar is filled once, on the first sync that finds it empty while the model has buttons.
// Later syncs only enable tools and show or hide bars. Only status pane 0 takes text here.
void WxBackendImpl::SyncBars(Frame& frame) {
    if (wxFrame_ == nullptr) return;
    Quiet q(quiet);
    if (wxToolBar* tb = wxFrame_->GetToolBar()) {
        const Toolbar& bar = frame.GetToolbar();
        if (tb->GetToolsCount() == 0 && !bar.buttons.empty()) FillToolbar(tb, bar, menuToLayer_, menuToWx_);
        for (const BarButton& b : bar.buttons)
            if (b.id != 0 && menuToWx_.count(b.id)) tb->EnableTool(menuToWx_[b.id], b.enabled);
        if (tb->IsShown() != bar.visible) tb->Show(bar.visible);
    }
    if (wxStatusBar* sb = wxFrame_->GetStatusBar()) {
        StatusBar& st = frame.GetStatusBar();
        if (!st.panes.empty() && Utf8(sb->GetStatusText(0)) != st.panes[0]) sb->SetStatusText(Wx(st.panes[0]), 0);
        SyncIndicators(frame);
        if (sb->IsShown() != st.visible) sb->Show(st.visible);
    }
}

// Fields 1 to 3 show the model's pane texts for caps, num and scroll lock while each key is on,
// and are blank otherwise. The loop stops at the three keys, the model's panes less one, or the
// bar's fields less one. With two model panes, only field 1 is synced.
void WxBackendImpl::SyncIndicators(Frame& frame) {
    wxStatusBar* sb = wxFrame_ != nullptr ? wxFrame_->GetStatusBar() : nullptr;
    if (sb == nullptr) return;
    const StatusBar& st = frame.GetStatusBar();
    // Key states are best effort: the toolkit may not know them.
    static const wxKeyCode keys[3] = {WXK_CAPITAL, WXK_NUMLOCK, WXK_SCROLL};
    for (int i = 0; i < 3 && i + 1 < static_cast<int>(st.panes.size()) && i + 1 < sb->GetFieldsCount(); ++i) {
        bool on = wxGetKeyState(keys[i]);
        wxString text = on ? Wx(st.panes[static_cast<size_t>(i) + 1]) : wxString();
        if (sb->GetStatusText(i + 1) != text) sb->SetStatusText(text, i + 1);
    }
}

// Title, icon and bars are synced on each call. The move and resize run only when the bounds
// differ from placedAt_ or placed_ is false, which CreateView and DestroyFrame reset.
void WxBackendImpl::SyncFrame(Frame& frame) {
    if (wxFrame_ == nullptr) return;
    Quiet q(quiet);
    if (Utf8(wxFrame_->GetTitle()) != frame.Title()) wxFrame_->SetTitle(Wx(frame.Title()));
    if (frame.WindowIcon() != 0) {
        wxBitmap bmp = ImageBitmap(frame.WindowIcon());
        if (bmp.IsOk()) {
            wxIcon icon;
            icon.CopyFromBitmap(bmp);
            wxFrame_->SetIcon(icon);
        }
    }
    SyncBars(frame);
    // The model's bounds are the view's area; the real frame adds its bars
    // and keeps the same centre.
    const Rect& b = frame.Bounds();
    // Placed only when the model moves it: a user's move stays.
    if (b.cx <= 0 || b.cy <= 0 || (placed_ && b.x == placedAt_.x && b.y == placedAt_.y && b.cx == placedAt_.cx &&
                                   b.cy == placedAt_.cy))
        return;
    placed_ = true;
    placedAt_ = b;
    // Limits left by an earlier fixed-size placement are cleared, so the new client size is not
    // held to them.
    wxFrame_->SetMinSize(wxDefaultSize);
    wxFrame_->SetMaxSize(wxDefaultSize);
    // Bounds the program kept to the screen (a form larger than it) and a
    // form fitted to the screen give up nothing twice.
    auto client = [](int bound, int growth, int laidOut) { return std::max(bound + growth, std::min(bound, laidOut)); };
    wxFrame_->SetClientSize(client(b.cx, formGrowth_.cx, formLaidOut_.cx), client(b.cy, formGrowth_.cy, formLaidOut_.cy));
    // The outer size, bars and border included, is read after the client size is set, so the
    // centring below uses the final size.
    wxSize outer = wxFrame_->GetSize();
    wxFrame_->Move(OnScreen(wxFrame_, wxPoint(b.x + b.cx / 2 - outer.x / 2, b.y + b.cy / 2 - outer.y / 2)));
    // A frame without a resizable border is pinned to this outer size.
    if (!(frame.Style() & kThickFrame)) {
        wxFrame_->SetMinSize(outer);
        wxFrame_->SetMaxSize(outer);
    }
    wxFrame_->Layout();
}

// frame_ and placed_ are cleared, and the main loop that RunLoop started is ended, even when no wx
// frame exists.
void WxBackendImpl::DestroyFrame() {
    if (wxFrame_ != nullptr) {
        windows_.erase(frame_);
        wxFrame_->Destroy();
    }
    wxFrame_ = nullptr;
    frame_ = nullptr;
    placed_ = false;
    if (wxTheApp != nullptr) wxTheApp->ExitMainLoop();
}

}  // namespace ui
