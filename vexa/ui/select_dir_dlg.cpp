/*
 * A directory chooser over a tree whose roots are the local drives and a network node; items are
 * filled when first expanded, from subdirectories or network enumeration. names_ keeps each
 * directory item's real name, since shown text may be recased. records_ holds network containers,
 * and an item's data is its record index plus one, with 0 meaning a plain directory. selectedPath
 * is read on init to expand the tree and written back on destroy.
 */
#include "ui/select_dir_dlg.h"

#include <filesystem>
#include <vector>

#include "platform/dirtree.h"
#include "platform/path.h"
#include "platform/text.h"
#include "platform/ui/services.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "ui/ui_module_state.h"

namespace vexa {
namespace select_dir = res::select_dir;
namespace {

constexpr int kClosedFolder = 1;
constexpr int kOpenFolder = 0;
// Network items use this index plus their display type.
constexpr int kNetworkImage = 7;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

// Only names with no lowercase letter change: every letter after the first is lowered, so "PROGRAM
// FILES" becomes "Program files" and "Data" stays as it is.
std::string FormatItemName(std::string_view name) {
    std::string out(name);
    for (char c : out)
        if (c >= 'a' && c <= 'z') return out;
    for (std::size_t i = 1; i < out.size(); ++i)
        if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    return out;
}

// The n-th piece between separators, or nullopt when there are fewer than n separators: for
// "/data/run", n 0 gives "", 1 gives "data", 2 gives "run" and 3 gives nullopt.
std::optional<std::string> GetPathComponent(std::string_view path, int n) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) {
        std::size_t sep = path.find_first_of("/\\", start);
        if (sep == std::string_view::npos) return std::nullopt;
        start = sep + 1;
    }
    std::size_t end = path.find_first_of("/\\", start);
    return std::string(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

CSelectDirDlg::CSelectDirDlg(ui::Window* owner) : ui::Dialog(res::kIddSelectDir, owner) {
    OnTreeExpanding(select_dir::kTree, [this](ui::TreeHandle item) { return OnItemExpanding(item); });
    OnNotify(ui::Notify::TreeSelChanged, select_dir::kTree, [this] { OnSelChanged(); });
    // On OK and Cancel alike: the result, then the items and their records.
    OnDestroy([this] {
        const ui::TreeHandle selected = TreeSelection(select_dir::kTree);
        // With no item selected the path is empty, and OnBrowseDirectory treats that as a cancel.
        selectedPath = selected != ui::kTreeRoot ? GetItemPath(selected) : std::string();
        TreeDeleteAll(select_dir::kTree);
        names_.clear();
        records_.clear();
    });
}

ui::TreeHandle CSelectDirDlg::Insert(ui::TreeHandle parent, const std::string& name, int image, int selectedImage,
                                     uintptr_t data) {
    // Every new item shows an expand button until it proves empty.
    ui::TreeHandle h = TreeInsert(select_dir::kTree, parent, FormatItemName(name), image, selectedImage, true, data);
    // Network record items (data not 0) are kept out of names_, because their path comes from the
    // record; a failed insert, seen as kTreeRoot, records nothing.
    if (h != ui::kTreeRoot && data == 0) names_[h] = name;
    return h;
}

bool CSelectDirDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    TreeSetImageList(select_dir::kTree, res::kIdbDirTree);
    for (const platform::Drive& drive : platform::LocalDrives()) {
        ui::TreeHandle h = Insert(ui::kTreeRoot, drive.root, drive.type, drive.type);
        // The root's own name is empty: its path is "/" and its children's "/name/".
        names_[h] = "";
        // The first drive becomes driveRootItem_, which ExpandAlong uses for paths that start with
        // one separator.
        if (driveRootItem_ == ui::kTreeRoot) driveRootItem_ = h;
    }
    networkRootItem_ = Insert(ui::kTreeRoot, kNetworkRootText, kNetworkImage, kNetworkImage);
    ExpandAlong(selectedPath);
    return true;
}

// Relative paths are joined to the current directory. For "//srv/share", component 0 is "" and
// maps to the network root, component 1 is "" and is skipped because FindChild rejects empty
// names, and "srv" and then "share" are looked up. A single leading separator maps component 0 to
// the first drive.
void CSelectDirDlg::ExpandAlong(const std::string& start) {
    if (start.empty()) return;
    std::string path = start;
    if (!IsSeparator(path.front())) {
        std::error_code ec;
        path = platform::JoinPath(std::filesystem::current_path(ec).string(), path);
    }
    const bool network = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
    ui::TreeHandle current = ui::kTreeRoot;
    for (int n = 0;; ++n) {
        std::optional<std::string> component = GetPathComponent(path, n);
        if (!component) break;
        ui::TreeHandle found = ui::kTreeRoot;
        if (n == 0 && component->empty())
            found = network ? networkRootItem_ : driveRootItem_;
        else
            found = FindChild(current, *component);
        // A missing component is skipped; the next is looked for among the same children.
        if (found == ui::kTreeRoot) continue;
        TreeExpand(select_dir::kTree, found);
        current = found;
    }
}

// Empty names never match. Record items are not in names_, so the second pass compares their shown
// text.
ui::TreeHandle CSelectDirDlg::FindChild(ui::TreeHandle parent, const std::string& name) const {
    if (name.empty()) return ui::kTreeRoot;
    const std::vector<ui::TreeHandle> children = TreeChildren(select_dir::kTree, parent);
    // The exact name first: "DATA" and "Data" may both exist.
    for (ui::TreeHandle h : children) {
        auto it = names_.find(h);
        if (it != names_.end() && it->second == name) return h;
    }
    for (ui::TreeHandle h : children) {
        auto it = names_.find(h);
        const std::string candidate = it != names_.end() ? it->second : TreeGet(select_dir::kTree, h)->text;
        if (platform::AsciiEqualsNoCase(candidate, name)) return h;
    }
    return ui::kTreeRoot;
}

bool CSelectDirDlg::OnItemExpanding(ui::TreeHandle item) {
    ui::WaitCursor wait;
    const std::string path = GetItemPath(item);
    // Children are listed only on the first expansion, and selecting the item updates the path
    // text and OK.
    if (TreeChildren(select_dir::kTree, item).empty()) AddSubdirectories(item, path);
    if (TreeSelection(select_dir::kTree) != item) TreeSelect(select_dir::kTree, item);
    return true;
}

void CSelectDirDlg::AddSubdirectories(ui::TreeHandle item, const std::string& path) {
    const ui::TreeItem* t = TreeGet(select_dir::kTree, item);
    if (t == nullptr) return;
    bool added = false;
    if (item == networkRootItem_ || t->data != 0) {
        added = AddNetworkResources(item);
    } else {
        for (const std::string& name : platform::SubDirectories(path)) {
            Insert(item, name, kClosedFolder, kOpenFolder);
            added = true;
        }
    }
    // With nothing added, the item loses its expand button, so empty directories stop offering
    // one.
    if (!added) TreeSetHasChildren(select_dir::kTree, item, false);
}

// Enumerates under the item's record, or with a null parent at the network root. Up to two leading
// backslashes are dropped: "\\srv\data" becomes "srv\data". A share is added as directory "data",
// while other resources go to records_ with data set to the new size, that is, their index plus
// one.
bool CSelectDirDlg::AddNetworkResources(ui::TreeHandle item) {
    const ui::TreeItem* t = TreeGet(select_dir::kTree, item);
    const platform::NetResource* parent = t != nullptr && t->data != 0 ? &RecordOf(t->data) : nullptr;
    auto entries = UiState().Network().Enumerate(parent, kNetworkBufferBytes);
    if (!entries) return false;
    for (const platform::NetResource& r : *entries) {
        std::string text = r.remoteName.value_or("");
        if (text.empty()) text = r.comment.value_or("");
        for (int i = 0; i < 2 && !text.empty() && text.front() == '\\'; ++i) text.erase(0, 1);
        if (r.displayType == platform::kNetDisplayShare) {
            // A share is a directory: the part after the server's name.
            const std::size_t slash = text.find('\\');
            Insert(item, slash == std::string::npos ? text : text.substr(slash + 1), kClosedFolder, kOpenFolder);
        } else {
            records_.push_back(r);
            Insert(item, text, kNetworkImage + r.displayType, kNetworkImage + r.displayType, records_.size());
        }
    }
    return !entries->empty();
}

// data is an index plus one, so 0 must never reach here.
const platform::NetResource& CSelectDirDlg::RecordOf(uintptr_t data) const { return records_[data - 1]; }

// Walks up to the root, putting each name and a "/" in front: a "data" item under the drive root
// gives "/data/". The walk stops at a network record item, whose remote name starts the path.
std::string CSelectDirDlg::GetItemPath(ui::TreeHandle item) const {
    std::string path;
    for (ui::TreeHandle h = item; h != ui::kTreeRoot;) {
        const ui::TreeItem* t = TreeGet(select_dir::kTree, h);
        if (t == nullptr) break;
        if (t->data != 0) {
            path = RecordOf(t->data).remoteName.value_or("") + "/" + path;
            break;
        }
        auto it = names_.find(h);
        path = (it != names_.end() ? it->second : t->text) + "/" + path;
        h = t->parent;
    }
    return path;
}

void CSelectDirDlg::OnSelChanged() {
    const ui::TreeHandle selected = TreeSelection(select_dir::kTree);
    const ui::TreeItem* t = TreeGet(select_dir::kTree, selected);
    // Only directory items enable OK; the network root and record items clear the path text.
    if (t == nullptr || t->data != 0 || selected == networkRootItem_) {
        Enable(ui::kIdOk, false);
        SetText(select_dir::kPathText, "");
        return;
    }
    Enable(ui::kIdOk, true);
    SetText(select_dir::kPathText, GetItemPath(selected));
}

}  // namespace vexa
