#include "ui/about_dlg.h"

#include <string>
#include <string_view>

#include "platform/registry.h"
#include "platform/ui/app.h"
#include "platform/ui/services.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "ui/startup.h"
#include "ui/system_info.h"
#include "ui/ui_module_state.h"

namespace vexa {
namespace about = res::about;
namespace {

constexpr std::string_view kUserInfoKey = "SOFTWARE\\Orvane\\Talmor\\UserInfo";
// The About box's values are read through a buffer of this size.
constexpr std::size_t kAboutValueBuffer = 200;

bool OpenMachineKey(platform::Registry& registry, std::string_view path, platform::RegistryKey& key) {
    return registry.Open(platform::Hive::LocalMachine, path, key) == platform::RegStatus::Ok;
}

// Sets the control only when the value is present and not empty.
void SetFromValue(ui::Window& window, int id, const platform::RegistryKey& key, std::string_view name) {
    std::optional<std::string> text = platform::QueryText(key, name, kAboutValueBuffer);
    if (text && !text->empty()) window.SetText(id, *text);
}

}  // namespace

CAboutDlg::CAboutDlg(const StartupState& state, platform::Registry& registry, ui::Window* owner)
    : ui::Dialog(res::kIddAbout, owner), state_(state), registry_(registry) {
    OnNotify(ui::Notify::Clicked, about::kSystemInfo, [this] { OnSystemInfo(); });
}

bool CAboutDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    // The layer's bold font lives with the control, so with the dialog.
    SetBold(about::kAppName);
    SetWindowIcon(res::kIdrMainFrame);
    Show(about::kLogo, false);
    Show(about::kAppName, false);
    if (state_.errorListMissing == 1)
        ShowMachineValues();
    else
        SetText(about::kVersion, "Version " + state_.builtInVersion);
    return true;
}

void CAboutDlg::ShowMachineValues() {
    platform::RegistryKey key;
    if (OpenMachineKey(registry_, kFamilyKey, key)) {
        // The version as start-up read it, not read again.
        SetText(about::kVersion, "Version " + state_.versionText);
        Show(about::kLogo);
        Show(about::kAppName);
    }
    if (OpenMachineKey(registry_, kUserInfoKey, key)) {
        SetFromValue(*this, about::kUser, key, "USERNAME");
        SetFromValue(*this, about::kCompany, key, "COMPANYNAME");
    }
    if (OpenMachineKey(registry_, kCommonKey, key)) SetFromValue(*this, about::kAppName, key, "APPLICATIONNAME");
}

void CAboutDlg::OnSystemInfo() {
    const std::string pathKey(ui::CurrentResources().String(res::kIdsSystemInfoKey));
    if (std::optional<std::string> program = FindSystemInfoProgram(registry_, pathKey)) {
        // Whether it starts is not reported, as with the text viewer.
        UiState().launchSystemInfo({*program});
        return;
    }
    ui::MessageBox(this, "System Information is Unavailable At This Time", "Mirsk.exe", ui::Icon::Warning);
}

}  // namespace vexa
