// The program's resource tables hold together: every command has its
// prompt, every toolbar button its image, every image its declared size and
// every addressed control a unique id.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "platform/ui/backend.h"
#include "platform/ui/resource.h"
#include "res/control_ids.h"
#include "res/resource_ids.h"

namespace {
namespace form = vexa::res::form;
namespace open_files = vexa::res::open_files;
namespace res = vexa::res;

// Width, height, colours and characters per pixel of an XPM, and whether
// its pixel rows match them and use only declared colours.
bool XpmIsWellFormed(const ui::ImageResource& image, int& width, int& height) {
    // An image with no strings fails at once. Otherwise string 0 is the header, read as four
    // integers. Width and height are written to the caller's variables as soon as they parse, so
    // the caller holds them even when a later check fails.
    if (image.xpm.empty()) return false;
    std::istringstream values(image.xpm[0]);
    int colours = 0, perPixel = 0;
    // Only one character per pixel is accepted. That is why each colour key below is a single
    // character and a row's length can be compared with the width directly.
    if (!(values >> width >> height >> colours >> perPixel) || perPixel != 1) return false;
    // The image needs exactly one header, one string per colour and one per row, with nothing
    // extra. For example, a header "17 17 3 1" requires 1 + 3 + 17 = 21 strings.
    if (image.xpm.size() != static_cast<size_t>(1 + colours + height)) return false;
    std::set<char> keys;
    // The first character of each colour string is its key. Duplicate keys collapse in the set, so
    // they are not rejected here.
    for (int i = 1; i <= colours; ++i) keys.insert(image.xpm[static_cast<size_t>(i)][0]);
    for (int row = 0; row < height; ++row) {
        // Rows begin after the header and the colour strings, so row 0 sits at index 1 + colours.
        std::string_view line = image.xpm[static_cast<size_t>(1 + colours + row)];
        // Every row must be exactly `width` characters, and each character must be a declared key.
        if (line.size() != static_cast<size_t>(width)) return false;
        for (char c : line)
            if (keys.count(c) == 0) return false;
    }
    return true;
}

TEST(Resources, CommandsHavePromptsAndToolbarButtonsImages) {
    const ui::ResourceSet& set = res::Resources();
    const ui::ToolbarTemplate* toolbar = set.Toolbar(res::kIdrToolbar);
    ASSERT_NE(toolbar, nullptr);
    int n = 0;
    // Separators are skipped and do not advance n. So the k-th real button is paired with image
    // firstImage + k, and a separator never uses up an image.
    for (int id : toolbar->buttons) {
        if (id == ui::kToolbarSeparator) continue;
        SCOPED_TRACE(id);
        std::string_view s = set.String(id);
        // A newline splits the status prompt from the tooltip, as the exact Open Files string
        // checked below shows.
        EXPECT_NE(s.find('\n'), std::string_view::npos) << "prompt and tooltip";
        const ui::ImageResource* image = set.Image(toolbar->firstImage + n++);
        ASSERT_NE(image, nullptr);
        int w = 0, h = 0;
        EXPECT_TRUE(XpmIsWellFormed(*image, w, h));
        // Each button image's XPM header must match the toolbar's declared button size, not just
        // be well formed.
        EXPECT_EQ(w, toolbar->buttonWidth);
        EXPECT_EQ(h, toolbar->buttonHeight);
    }
    EXPECT_EQ(set.String(res::kCmdOpenFiles), "Open Files\nOpen Source and Output Files");
    const ui::MenuTemplate* menu = set.Menu(res::kIdrMainFrame);
    ASSERT_NE(menu, nullptr);
    // Every popup item with a nonzero id must have a non-empty string. Items with id 0 are
    // skipped.
    for (const ui::MenuItem& popup : menu->bar)
        for (const ui::MenuItem& item : popup.popup)
            if (item.id != 0) { EXPECT_FALSE(set.String(item.id).empty()) << item.text; }
    // The main frame's icon shares the menu's id and is only checked for form. Its w and h are
    // reused for the tree image below.
    const ui::ImageResource* icon = set.Image(res::kIdrMainFrame);
    ASSERT_NE(icon, nullptr);
    int w = 0, h = 0;
    EXPECT_TRUE(XpmIsWellFormed(*icon, w, h));
    // The directory tree's fifteen images of 17 pixels side by side.
    const ui::ImageResource* tree = set.Image(res::kIdbDirTree);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(XpmIsWellFormed(*tree, w, h));
    // Fifteen images of 17 pixels make a width of 255.
    EXPECT_EQ(w, 15 * 17);
}

TEST(Resources, TemplatesAddressEachControlOnce) {
    // The same structural checks apply to each of the four dialog templates.
    for (int id : {res::kIddForm, res::kIddAbout, res::kIddOpenFiles, res::kIddSelectDir}) {
        SCOPED_TRACE(id);
        const ui::DialogTemplate* tmpl = res::Resources().Dialog(id);
        ASSERT_NE(tmpl, nullptr);
        std::set<int> ids;
        for (const ui::ControlTemplate& c : tmpl->controls) {
            // Controls with a negative id are not addressed and are left out of the uniqueness and
            // bounds checks.
            if (c.id < 0) continue;
            // insert() reports false for an id already seen, which flags a duplicate.
            EXPECT_TRUE(ids.insert(c.id).second) << "control " << c.id << " twice";
            // Each control's right and bottom edges must lie inside the template's own width and
            // height.
            EXPECT_LE(c.x + c.cx, tmpl->cx) << c.id;
            EXPECT_LE(c.y + c.cy, tmpl->cy) << c.id;
        }
    }
    // The form's addressed controls: the boxes and texts the view exchanges and its buttons.
    const ui::DialogTemplate* formTemplate = res::Resources().Dialog(res::kIddForm);
    std::set<int> ids;
    for (const ui::ControlTemplate& c : formTemplate->controls)
        if (c.id >= 0) ids.insert(c.id);
    const std::set<int> expected{
        form::kSource, form::kLog, form::kVersionInfo, form::kSelectedChannel,
        form::kDataType, form::kIrigTime, form::kRelTime, form::kPacketCountAll,
        form::kPacketCountSelected, form::kSelectedHeading, form::kPacketSeqAll, form::kPacketSeqSelected,
        form::kEfficiencyAll, form::kEfficiencySelected, form::kTmatsErrors, form::kSyncErrors,
        form::kSequenceErrors, form::kPacketLenErrors, form::kDataLenErrors, form::kDataErrors,
        form::kTimeErrors, form::kOverflowErrors, form::kConsistencyErrors, form::kSimDataErrors,
        form::kInvalidTimeErrors, form::kHdrChecksumErrors, form::kDataChecksumErrors, form::kDataVersionErrors,
        form::kValidate, form::kStop, form::kReset, form::kStopRewind,
        form::kToggleListing, form::kPlay, form::kPause, form::kToggleScan};
    // Comparing whole sets means a missing id and an extra id both fail.
    EXPECT_EQ(ids, expected);

    // Open Files: every control its handlers and exchange address, and the
    // source lists with their browse buttons start disabled.
    const ui::DialogTemplate* open = res::Resources().Dialog(res::kIddOpenFiles);
    ASSERT_NE(open, nullptr);
    std::set<int> openIds, disabled;
    for (const ui::ControlTemplate& c : open->controls) {
        if (c.id < 0) continue;
        openIds.insert(c.id);
        // Whether a control starts disabled is read from the kDisabled style bit alone.
        if (c.style & ui::kDisabled) disabled.insert(c.id);
    }
    const std::set<int> openExpected{
        open_files::kOpenDisk, open_files::kOpenRmm, open_files::kSourceDirKind,
        open_files::kSourceDir, open_files::kBrowseSourceDir, open_files::kSourceFileKind,
        open_files::kSourceFile, open_files::kBrowseSourceFile, open_files::kTmatsFile,
        open_files::kBrowseTmats, open_files::kOutputDir, open_files::kBrowseOutputDir,
        open_files::kOutputFile, open_files::kChannelList, open_files::kDetails,
        open_files::kBodyChecks, open_files::kSimulatedPcm, open_files::kSimulated1553,
        open_files::kMaxErrorsPerPacket, open_files::kMaxErrorsPerPacketLabel, open_files::kMaxErrorsPerChannel,
        open_files::kMaxErrorsPerChannelLabel, open_files::kIntraPacketTolerance, open_files::kTimePacketTolerance,
        open_files::kAllPackets, open_files::kVerbose, open_files::kSpaceDelimited,
        open_files::kMaxSameError, ui::kIdOk, ui::kIdCancel};
    EXPECT_EQ(openIds, openExpected);
    // Exactly these six controls start disabled: a seventh disabled control would fail as surely
    // as a missing one.
    EXPECT_EQ(disabled, (std::set<int>{open_files::kSourceDir, open_files::kBrowseSourceDir, open_files::kSourceFile,
                                       open_files::kBrowseSourceFile, open_files::kTmatsFile,
                                       open_files::kBrowseTmats}));
}

}  // namespace
