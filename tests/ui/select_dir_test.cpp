// "Select Directory" on the headless back end: a temporary tree, a link,
// and a fake network through the network interface.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dirtree.h"
#include "support/temp_dir.h"
#include "tests/ui/ui_fixture.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"
#include "res/tables.h"
#include "ui/select_dir_dlg.h"
#include "ui/ui_module_state.h"

namespace {
namespace fs = std::filesystem;
using vexa::CSelectDirDlg;
namespace select_dir = vexa::res::select_dir;

// An application object that binds the program's resource set to ui::App. Its InitInstance returns
// Ok and does nothing else.
class ResourceApp : public ui::App {
public:
    ResourceApp() : ui::App(vexa::res::Resources(), {}) {}
    ui::InitResult InitInstance() override { return ui::InitResult::Ok; }
};

// A domain with a server and its share, a level too long for one buffer,
// and a resource known only by its comment.
class FakeNetwork : public platform::NetworkEnumerator {
public:
    // Four hundred servers, each named as 60 'S' characters followed by a number from 1000 to
    // 1399, with display type 2. The list is large enough that FitIntoBuffer with the dialog's
    // buffer size keeps fewer than all of them, which NetworkLevels asserts.
    std::vector<platform::NetResource> big;
    FakeNetwork() {
        for (int i = 0; i < 400; ++i) big.push_back(Resource(std::string(60, 'S') + std::to_string(1000 + i), 2));
    }
    // A null `remote` builds a resource with no remote name, so it can only be shown by its
    // comment.
    static platform::NetResource Resource(std::optional<std::string> remote, int displayType,
                                          std::optional<std::string> comment = std::nullopt) {
        platform::NetResource r;
        r.displayType = displayType;
        r.remoteName = std::move(remote);
        r.comment = std::move(comment);
        return r;
    }
    // The parent is matched by its remote name. A parent without one becomes "" and, like any name
    // not listed, returns nullopt, which the dialog treats as a level that cannot be enumerated.
    // Each level that does exist is cut to the caller's byte budget by FitIntoBuffer.
    std::optional<std::vector<platform::NetResource>> Enumerate(const platform::NetResource* parent,
                                                                std::size_t bytes) override {
        ++calls;
        const std::string name = parent ? parent->remoteName.value_or("") : "";
        std::vector<platform::NetResource> level;
        if (!parent)
            level = {Resource("WORKGROUP", 1), Resource("BIG", 1), Resource(std::nullopt, 1, "Printers")};
        else if (name == "WORKGROUP")
            level = {Resource("\\\\SERVER", 2)};
        else if (name == "\\\\SERVER")
            level = {Resource("\\\\SERVER\\Data", platform::kNetDisplayShare), Resource("Whole", platform::kNetDisplayShare)};
        else if (name == "BIG")
            level = big;
        else
            return std::nullopt;
        return platform::FitIntoBuffer(level, bytes);
    }
    // Incremented on every Enumerate call, including those that return nullopt.
    int calls = 0;
};

class SelectDir : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset has to come before the network is installed, or it could clear the pointer
        // just set.
        vexa::UiState().ResetForTests();
        vexa::UiState().network = &network;
        // "DATA" and "Data" are two separate directories here, which the case-matching cases rely
        // on. "link" is a directory symlink to "target".
        for (const char* d : {"a/B/cc", "DATA", "Data", "Mixed", "empty", "target/inside"})
            fs::create_directories(fs::path(tmp.Path()) / d);
        fs::create_directory_symlink(fs::path(tmp.Path()) / "target", fs::path(tmp.Path()) / "link");
    }
    // Resets again so the shared UI state does not keep a pointer to this fixture's network after
    // it is destroyed.
    void TearDown() override { vexa::UiState().ResetForTests(); }

    // Runs the dialog from `start`; `answer` acts and ends it (Cancel when it does not).
    std::string Run(const std::string& start, const std::function<void(CSelectDirDlg&, ui::Driver&)>& answer) {
        // The handler runs while DoModal is active, so capturing `answer` by reference is valid.
        // If `answer` leaves the dialog open, Cancel ends it so DoModal returns.
        ui.backend.AnswerModal(vexa::res::kIddSelectDir, [&](ui::Dialog& d, ui::Driver& driver) {
            answer(static_cast<CSelectDirDlg&>(d), driver);
            if (!d.Ended()) driver.Click(d, ui::kIdCancel);
        });
        CSelectDirDlg dialog;
        dialog.selectedPath = start;
        dialog.DoModal();
        // The path is returned however the dialog ended. NetworkLevels shows that Cancel also
        // leaves the last selected path here.
        return dialog.selectedPath;
    }
    static std::vector<std::string> Texts(const CSelectDirDlg& d, ui::TreeHandle parent) {
        std::vector<std::string> out;
        // Child texts are returned in tree order, which lets tests check the sort order.
        for (ui::TreeHandle h : d.TreeChildren(select_dir::kTree, parent))
            out.push_back(d.TreeGet(select_dir::kTree, h)->text);
        return out;
    }
    static ui::TreeHandle Child(const CSelectDirDlg& d, ui::TreeHandle parent, const std::string& text) {
        for (ui::TreeHandle h : d.TreeChildren(select_dir::kTree, parent))
            if (d.TreeGet(select_dir::kTree, h)->text == text) return h;
        // kTreeRoot doubles as "not found", which callers catch with ASSERT_NE.
        return ui::kTreeRoot;
    }
    static std::string SelectedText(const CSelectDirDlg& d) {
        const ui::TreeItem* t = d.TreeGet(select_dir::kTree, d.TreeSelection(select_dir::kTree));
        // Returns an empty string when the selection names no item.
        return t ? t->text : "";
    }

    FakeNetwork network;
    ch10fix::TempDir tmp;
    uitest::HeadlessUi ui;
    ResourceApp app;
};

TEST(SelectDirNames, FormatItemNameAndComponents) {
    struct Name {
        const char* in;
        const char* shown;
    } names[] = {{"DATA", "Data"}, {"ABC1_X", "Abc1_x"}, {"Mixed", "Mixed"}, {"123", "123"},
                 {"/", "/"},       {"", ""},             {"a", "a"},         {"Q", "Q"}};
    // A name in all capitals is shown with only its first letter upper case ("DATA" becomes
    // "Data", "ABC1_X" becomes "Abc1_x"). Mixed case, digits, single letters and "/" pass through
    // unchanged.
    for (const Name& n : names) EXPECT_EQ(vexa::FormatItemName(n.in), n.shown) << n.in;

    struct Component {
        const char* path;
        int n;
        std::optional<std::string> part;
    } parts[] = {
        {"/a/B/cc/", 0, ""},  {"/a/B/cc/", 1, "a"},    {"/a/B/cc/", 3, "cc"}, {"/a/B/cc/", 4, ""},
        {"/a/B/cc/", 5, {}},  {"a\\b/c", 1, "b"},      {"a\\b/c", 2, "c"},    {"a", 0, "a"},
        {"a", 1, {}},         {"//srv/sh", 1, ""},     {"//srv/sh", 2, "srv"},
    };
    // Both '/' and '\' separate components, and component 0 is whatever precedes the first
    // separator. "/a/B/cc/" splits into "", "a", "B", "cc", "", so index 5 is nullopt. In
    // "//srv/sh", index 1 is the empty gap between the slashes.
    for (const Component& c : parts) EXPECT_EQ(vexa::GetPathComponent(c.path, c.n), c.part) << c.path << " " << c.n;
}

TEST_F(SelectDir, OpensAlongTheStartPath) {
    struct Case {
        std::string start;
        std::string selected;  // the item shown selected
        std::string path;      // the path handed back
    };
    const std::string t = tmp.Path();
    // A missing start falls back to the temporary directory itself, so the selection shown is its
    // last path component. Backslashes are read as separators, and the path handed back always
    // ends with '/'.
    const Case cases[] = {
        {t + "/a/B/cc/", "cc", t + "/a/B/cc/"},
        {t + "/DATA", "Data", t + "/DATA/"},          // exact match, shown formatted
        {t + "/Data/", "Data", t + "/Data/"},
        {t + "/data/", "Data", t + "/DATA/"},         // the first case-insensitive match
        {t + "/a/zz/B/", "B", t + "/a/B/"},           // a missing component is skipped
        {t + "/nothere/", tmp.Path().substr(tmp.Path().rfind('/') + 1), t + "/"},
        {t + "\\a\\B", "B", t + "/a/B/"},
        {"/", "/", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const std::string result = Run(c.start, [&](CSelectDirDlg& d, ui::Driver& driver) {
            // The expectation is formatted because tree items show formatted names.
            EXPECT_EQ(SelectedText(d), vexa::FormatItemName(c.selected));
            EXPECT_TRUE(d.IsEnabled(ui::kIdOk));
            EXPECT_EQ(*d.GetText(select_dir::kPathText), c.path);
            driver.Click(d, ui::kIdOk);
        });
        EXPECT_EQ(result, c.path);
    }
}

TEST_F(SelectDir, RelativeStartEmptyDirectoryLinksAndOrder) {
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    // Moving into the temporary directory makes the relative start "a/B" resolve inside it. The
    // old directory is restored after Run so later tests are unaffected.
    ASSERT_EQ(::chdir(tmp.Path().c_str()), 0);
    const std::string result = Run("a/B", [&](CSelectDirDlg& d, ui::Driver& driver) {
        EXPECT_EQ(SelectedText(d), "B");
        // The temporary directory's level in order, the link among them.
        ui::TreeHandle top = d.TreeGet(select_dir::kTree, d.TreeSelection(select_dir::kTree))->parent;
        top = d.TreeGet(select_dir::kTree, top)->parent;
        // Siblings sort without regard to case. "DATA" and "Data" both show as "Data", and the
        // symlink is listed as an ordinary directory.
        EXPECT_EQ(Texts(d, top), (std::vector<std::string>{"a", "Data", "Data", "empty", "link", "Mixed", "target"}));
        // An empty directory loses its button once expanded; the link lists its target's directory.
        ui::TreeHandle empty = Child(d, top, "empty");
        // An unread directory shows an expand button. Expanding an empty one removes the button
        // and also moves the path text to it.
        EXPECT_TRUE(d.TreeGet(select_dir::kTree, empty)->hasChildren);
        ASSERT_TRUE(driver.ExpandTree(d, select_dir::kTree, empty));
        EXPECT_FALSE(d.TreeGet(select_dir::kTree, empty)->hasChildren);
        EXPECT_EQ(*d.GetText(select_dir::kPathText), tmp.Path() + "/empty/");
        ui::TreeHandle link = Child(d, top, "link");
        // Expanding the link lists the contents of its target.
        ASSERT_TRUE(driver.ExpandTree(d, select_dir::kTree, link));
        EXPECT_EQ(Texts(d, link), std::vector<std::string>{"inside"});
        driver.Click(d, ui::kIdOk);
    });
    ASSERT_EQ(::chdir(old), 0);
    // The link was expanded last and its path comes back unresolved, not as "target".
    EXPECT_EQ(result, tmp.Path() + "/link/");
}

TEST_F(SelectDir, NetworkLevels) {
    const std::string result = Run("", [&](CSelectDirDlg& d, ui::Driver& driver) {
        // With an empty start nothing is selected, so OK stays disabled.
        EXPECT_FALSE(d.IsEnabled(ui::kIdOk)) << "nothing selected yet";
        EXPECT_EQ(*d.GetText(select_dir::kPathText), "Blar blar blar...");
        ui::TreeHandle net = Child(d, ui::kTreeRoot, vexa::kNetworkRootText);
        ASSERT_NE(net, ui::kTreeRoot);
        EXPECT_EQ(d.TreeGet(select_dir::kTree, net)->image, 7);
        // Expanding the network, domain and server levels never enables OK. Only selecting a share
        // does.
        ASSERT_TRUE(driver.ExpandTree(d, select_dir::kTree, net));
        EXPECT_FALSE(d.IsEnabled(ui::kIdOk));
        EXPECT_EQ(*d.GetText(select_dir::kPathText), "");
        // Names are formatted ("WORKGROUP" becomes "Workgroup"), and the resource with no remote
        // name appears under its comment.
        EXPECT_EQ(Texts(d, net), (std::vector<std::string>{"Workgroup", "Big", "Printers"}));

        ui::TreeHandle domain = Child(d, net, "Workgroup");
        EXPECT_EQ(d.TreeGet(select_dir::kTree, domain)->image, 8);
        ASSERT_TRUE(driver.ExpandTree(d, select_dir::kTree, domain));
        EXPECT_FALSE(d.IsEnabled(ui::kIdOk));
        ui::TreeHandle server = Child(d, domain, "Server");
        ASSERT_NE(server, ui::kTreeRoot);
        ASSERT_TRUE(driver.ExpandTree(d, select_dir::kTree, server));
        EXPECT_FALSE(d.IsEnabled(ui::kIdOk));
        // "\\SERVER\Data" is shown only as "Data", while "Whole" keeps its name.
        EXPECT_EQ(Texts(d, server), (std::vector<std::string>{"Data", "Whole"}));
        ui::TreeHandle share = Child(d, server, "Data");
        EXPECT_EQ(d.TreeGet(select_dir::kTree, share)->image, 1);
        ASSERT_TRUE(driver.SelectTree(d, select_dir::kTree, share));
        EXPECT_TRUE(d.IsEnabled(ui::kIdOk));
        EXPECT_EQ(*d.GetText(select_dir::kPathText), "\\\\SERVER/Data/");

        // One buffer: the level that does not fit is cut.
        ui::TreeHandle big = Child(d, net, "Big");
        ASSERT_TRUE(driver.ExpandTree(d, select_dir::kTree, big));
        // The same function and buffer size the dialog uses give the expected count. It must be
        // below 400 for the cut to be tested at all.
        const std::size_t fits = platform::FitIntoBuffer(network.big, vexa::kNetworkBufferBytes).size();
        EXPECT_LT(fits, network.big.size());
        EXPECT_EQ(d.TreeChildren(select_dir::kTree, big).size(), fits);
        // A level that cannot be enumerated loses its button.
        ui::TreeHandle printers = Child(d, net, "Printers");
        // Printers has no remote name, so the fake returns nullopt and its button goes.
        ASSERT_TRUE(driver.ExpandTree(d, select_dir::kTree, printers));
        EXPECT_FALSE(d.TreeGet(select_dir::kTree, printers)->hasChildren);
        // The share is reselected before Cancel to show that the path survives a Cancel.
        ASSERT_TRUE(driver.SelectTree(d, select_dir::kTree, share));
        driver.Click(d, ui::kIdCancel);
    });
    EXPECT_EQ(result, "\\\\SERVER/Data/") << "Cancel sets the path too";
    // An answer that does nothing leads to the automatic Cancel with nothing selected, so the
    // empty start comes back.
    EXPECT_EQ(Run("", [](CSelectDirDlg&, ui::Driver&) {}), "") << "no selection";
}

}  // namespace
