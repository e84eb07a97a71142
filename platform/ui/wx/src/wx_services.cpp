// Boxes, the file dialog, the busy cursor, screen size, places on it and
// dialog units.
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "platform/ui/app.h"
#include "platform/ui/services.h"
#include "platform/ui/wx.h"
#include "wx_impl.h"
#include "wx_state.h"

namespace ui {

// Looks the id up in the current resources and builds the bitmap from its XPM lines; a missing
// resource or one with no XPM lines gives an empty bitmap.
wxBitmap ImageBitmap(int id) {
    const ImageResource* img = CurrentResources().Image(id);
    if (img == nullptr || img->xpm.empty()) return wxBitmap();
    return wxBitmap(img->xpm.data());
}

namespace {

// The button set gives the base flags and the icon is ORed onto them.
long BoxStyle(Icon icon, Buttons buttons) {
    long style = 0;
    switch (buttons) {
        case Buttons::Ok: style = wxOK; break;
        case Buttons::OkCancel: style = wxOK | wxCANCEL; break;
        case Buttons::YesNo: style = wxYES_NO; break;
        case Buttons::YesNoCancel: style = wxYES_NO | wxCANCEL; break;
    }
    switch (icon) {
        case Icon::None: style |= wxICON_NONE; break;
        case Icon::Information: style |= wxICON_INFORMATION; break;
        case Icon::Warning: style |= wxICON_WARNING; break;
        case Icon::Error: style |= wxICON_ERROR; break;
        case Icon::Question: style |= wxICON_QUESTION; break;
    }
    return style;
}

// Any toolkit answer other than OK, Yes or No, wxID_CANCEL among them, comes back as kIdCancel.
int BoxAnswer(int wxAnswer) {
    switch (wxAnswer) {
        case wxID_OK: return kIdOk;
        case wxID_YES: return kIdYes;
        case wxID_NO: return kIdNo;
        default: return kIdCancel;
    }
}

// "*.*" means every file; the toolkit spells that "*".
std::string Pattern(const std::string& p) { return p == "*.*" ? "*" : p; }

}  // namespace

int WxBackend::ShowMessageBox(Window* owner, const std::string& text, const std::string& caption, Icon icon,
                              Buttons buttons) {
    // Off the UI thread no box is shown, and the caller gets kIdCancel as if the user had
    // cancelled it.
    if (!OnUiThread()) return kIdCancel;
    wxWindow* parent = nullptr;
    if (owner != nullptr)
        if (WxWindow* w = impl_->Find(owner)) parent = w->top;
    // The main frame becomes the parent when there is no owner or the owner has no wx window.
    if (parent == nullptr) parent = impl_->MainWxFrame();
    wxMessageDialog box(parent, Wx(text), Wx(caption), BoxStyle(icon, buttons));
    return BoxAnswer(box.ShowModal());
}

std::optional<std::vector<std::string>> WxBackend::ShowFileDialog(const FileDialogRequest& request) {
    // A scripted answer is used once: it comes back as the only chosen file and is cleared, so the
    // next dialog shows.
    if (impl_->scriptedFile) {
        std::vector<std::string> chosen{*impl_->scriptedFile};
        impl_->scriptedFile.reset();
        return chosen;
    }
    wxString wildcard;
    // Each filter adds a description and a pattern, and "|" joins all of them: ("Logs","*.log"),
    // ("All","*.*") gives "Logs|*.log|All|*".
    for (const auto& [description, pattern] : request.filters) {
        if (!wildcard.empty()) wildcard += "|";
        wildcard += Wx(description) + "|" + Wx(Pattern(pattern));
    }
    if (wildcard.empty()) wildcard = "*";
    wxFileDialog dialog(impl_->MainWxFrame(), Wx(request.title), Wx(request.directory), wxString(), wildcard,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    // A cancelled dialog gives nullopt, which is not the same as an empty selection.
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    wxArrayString paths;
    dialog.GetPaths(paths);
    std::vector<std::string> chosen;
    for (const wxString& p : paths) chosen.push_back(Utf8(p));
    return chosen;
}

wxRect WorkArea(wxWindow* top) {
    // GetFromWindow gives wxNOT_FOUND for a window on no display.
    int index = wxDisplay::GetFromWindow(top);
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
}

wxPoint OnScreen(wxTopLevelWindow* top, wxPoint at) {
    wxRect area = WorkArea(top);
    wxSize size = top->GetSize();
    // The min keeps the far edge inside the area, and the max after it wins for an oversized
    // window. With an area of 0..1919 and a width of 500, x=1600 becomes 1420; a width of 2000
    // gives 0.
    at.x = std::max(area.x, std::min(at.x, area.GetRight() + 1 - size.x));
    at.y = std::max(area.y, std::min(at.y, area.GetBottom() + 1 - size.y));
    return at;
}

Size WxBackend::ScreenSize() const {
    wxSize s = wxGetDisplaySize();
    return {s.x, s.y};
}

Size WxBackend::DialogBaseUnits() const {
    // From the face the controls are drawn in, at its own size: a window
    // grows with a larger face, as its texts do.
    std::optional<Size>& units = WxState().dialogBaseUnits;
    // The units are computed once and cached in WxState. The probe converts 4×8 dialog units to
    // pixels, and 8×16 stands in for any axis that comes out zero or less.
    if (!units) {
        auto* probe = new wxFrame(nullptr, wxID_ANY, wxString());
        probe->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        wxSize px = probe->ConvertDialogToPixels(wxSize(4, 8));
        probe->Destroy();
        units = Size{px.x > 0 ? px.x : 8, px.y > 0 ? px.y : 16};
    }
    return *units;
}

void WxBackend::WaitCursor(bool on) {
    // The toolkit counts busy cursors. The guard keeps an "off" that has no matching "on" from
    // calling wxEndBusyCursor.
    if (on)
        wxBeginBusyCursor();
    else if (wxIsBusy())
        wxEndBusyCursor();
}

}  // namespace ui
