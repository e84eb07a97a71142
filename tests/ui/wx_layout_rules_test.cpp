// The placing of controls once their natural sizes are known, alone.
#include <gtest/gtest.h>

#include "platform/ui/wx/src/wx_layout.h"

namespace {

using ui::LayoutKind;
using ui::LayoutItem;
using ui::Rect;

// Builds one template item; widen is set for Text, Other and Button only, so Field and Box items
// built here keep their template width, and natural defaults to an empty size.
LayoutItem Item(LayoutKind kind, Rect at, ui::Size natural = {}, bool combo = false) {
    LayoutItem it;
    it.kind = kind;
    it.at = at;
    it.natural = natural;
    it.combo = combo;
    it.widen = kind == LayoutKind::Text || kind == LayoutKind::Other || kind == LayoutKind::Button;
    return it;
}

// Integer vertical centre, rounding down: a rect at y 10 with cy 20 gives 20, and one at y 19 with
// cy 19 gives 28.
int Centre(const Rect& r) { return r.y + r.cy / 2; }

// The field's natural height equals its template height and the label's natural size fits inside
// its rect, so nothing moves, and both centres are already 20.
TEST(UiLayoutRules, EverythingThatFitsStaysWhereTheTemplatePutsIt) {
    ui::LayoutInput in{{Item(LayoutKind::Text, {10, 10, 80, 20}, {60, 17}),
                        Item(LayoutKind::Field, {100, 8, 100, 24}, {40, 24})},
                       {220, 50}, {}};
    ui::LayoutResult out = ui::LayOut(in);
    EXPECT_EQ(out.window.cx, 220);
    EXPECT_EQ(out.window.cy, 50);
    EXPECT_EQ(out.at[1].y, 8);
    EXPECT_EQ(out.at[1].cy, 24);
    EXPECT_EQ(Centre(out.at[0]), Centre(out.at[1])) << "the label on its field's row";
}

// At its natural 34 the combo's centre is 14 + 17 = 31, while the label's template centre is 28,
// so the label must move down to within 1 of it; the combo's bottom of 48 matches the button's, so
// the window keeps its height.
TEST(UiLayoutRules, AClosedComboTakesItsNaturalHeightAtTheTemplatesTop) {
    // The template's height is the open list's, far below the window.
    ui::LayoutInput in{{Item(LayoutKind::Text, {5, 19, 90, 19}, {70, 17}),
                        Item(LayoutKind::Field, {112, 14, 488, 255}, {80, 34}, true),
                        Item(LayoutKind::Other, {616, 14, 106, 34}, {80, 34})},
                       {737, 97}, {}};
    ui::LayoutResult out = ui::LayOut(in);
    EXPECT_EQ(out.at[1].y, 14);
    EXPECT_EQ(out.at[1].cy, 34);
    EXPECT_EQ(out.window.cy, 97) << "the list's height is no part of the window";
    EXPECT_NEAR(Centre(out.at[0]), Centre(out.at[1]), 1);
}

TEST(UiLayoutRules, GrownRowsMoveTheRowsBelowAndTheBoxAndWindowGrowWithThem) {
    // A box holding three rows of label and edit, 26 apart, edits 34 high.
    std::vector<LayoutItem> items{Item(LayoutKind::Box, {5, 5, 300, 100})};
    for (int row = 0; row < 3; ++row) {
        // Labels start at y 22, 48 and 74 and edits at 20, 46 and 72; the edits' natural 34 is
        // taller than the 26-pixel row pitch, so each row must push the next down.
        items.push_back(Item(LayoutKind::Text, {12, 22 + row * 26, 90, 19}, {85, 17}));
        items.push_back(Item(LayoutKind::Field, {110, 20 + row * 26, 120, 25}, {40, 34}));
    }
    items.push_back(Item(LayoutKind::Other, {200, 110, 100, 29}, {60, 34}));  // a button below the box
    ui::LayoutResult out = ui::LayOut({items, {320, 150}, {}});
    for (int row = 0; row < 3; ++row) {
        // Items are stored as box at 0, then label and edit pairs, so row r's label is at 1 + 2r
        // and its edit at 2 + 2r.
        const Rect& label = out.at[1 + row * 2];
        const Rect& edit = out.at[2 + row * 2];
        SCOPED_TRACE(row);
        EXPECT_EQ(edit.cy, 34);
        EXPECT_EQ(Centre(label), Centre(edit));
        if (row > 0) {
            // out.at[row * 2] is the edit of the row above: for row 1 it is index 2, row 0's edit.
            EXPECT_GE(edit.y, out.at[row * 2].y + out.at[row * 2].cy) << "below the edit above";
        }
    }
    const Rect& box = out.at[0];
    const Rect& last = out.at[6];
    EXPECT_GE(box.y + box.cy, last.y + last.cy) << "the box holds its grown rows";
    const Rect& button = out.at[7];
    EXPECT_GE(button.y, box.y + box.cy) << "what lay below the box still does";
    EXPECT_EQ(button.cy, 34);
    EXPECT_GE(out.window.cy, button.y + button.cy);
    EXPECT_GT(out.window.cy, 150);
}

// The first item widens to its natural 70, ending at x 80, which stays short of the second at x
// 100; the second's natural 40 is below its 50, so it keeps 50 and widening never shrinks it.
TEST(UiLayoutRules, ControlsSideBySideDoNotPushEachOtherAndTextsWidenToTheirNaturalWidth) {
    ui::LayoutInput in{{Item(LayoutKind::Other, {10, 10, 50, 20}, {70, 34}),
                        Item(LayoutKind::Other, {100, 10, 50, 20}, {40, 34})},
                       {200, 60}, {}};
    ui::LayoutResult out = ui::LayOut(in);
    EXPECT_EQ(out.at[0].y, out.at[1].y);
    EXPECT_EQ(out.at[0].cx, 70);
    EXPECT_EQ(out.at[1].cx, 50);
    EXPECT_EQ(out.window.cx, 200);
}

// The two buttons at x 300 share a column; the wider text needs 96, so both take 96, while the
// "..." button keeps 30 because its natural 24 fits.
TEST(UiLayoutRules, AButtonBesideAFieldIsCentredOnItsRowAndButtonsInAColumnShareAWidth) {
    // A combo (closed 34 high), its "..." button, and a column of two
    // buttons whose texts need different widths.
    ui::LayoutInput in{{Item(LayoutKind::Field, {10, 10, 200, 150}, {80, 34}, true),
                        Item(LayoutKind::Button, {215, 10, 30, 28}, {24, 34}),
                        Item(LayoutKind::Button, {300, 10, 80, 28}, {60, 34}),
                        Item(LayoutKind::Button, {300, 50, 80, 28}, {96, 34})},
                       {400, 100}, {}};
    ui::LayoutResult out = ui::LayOut(in);
    EXPECT_EQ(Centre(out.at[1]), Centre(out.at[0]));
    EXPECT_EQ(out.at[1].cx, 30) << "the template's width where the text fits";
    EXPECT_EQ(out.at[2].cx, 96);
    EXPECT_EQ(out.at[3].cx, 96);
}

// The upper edit ends at 30 + 13 = 43, exactly where the lower one starts, and the lower ends at
// 69, past the box's bottom at 65.
TEST(UiLayoutRules, ABoxHoldsWhatStartsInsideItAndStackedFieldsNeverTouch) {
    // Two edits one on the other, the lower reaching past the box's edge.
    ui::LayoutInput in{{Item(LayoutKind::Box, {5, 5, 200, 60}),
                        Item(LayoutKind::Field, {20, 30, 60, 13}, {40, 13}),
                        Item(LayoutKind::Field, {20, 43, 60, 26}, {40, 26})},
                       {220, 80}, {}};
    ui::LayoutResult out = ui::LayOut(in);
    const Rect &box = out.at[0], &upper = out.at[1], &lower = out.at[2];
    EXPECT_GT(lower.y, upper.y + upper.cy) << "a gap between the edits";
    EXPECT_GT(box.y + box.cy, lower.y + lower.cy) << "the box's edge below its lower edit";
    EXPECT_GE(out.window.cy, box.y + box.cy);
}

// The excess is 1440 - 1270 = 170 across and 620 - 500 = 120 down, and both come out of the grid:
// 1190 by 380.
TEST(UiLayoutRules, AWindowLargerThanItsLimitGivesTheExcessOutOfItsStretchableControl) {
    // A label, a grid, a button centred under it and one right of it.
    auto grid = Item(LayoutKind::Other, {40, 40, 1360, 500});
    grid.stretch = true;
    ui::LayoutInput in{{Item(LayoutKind::Text, {10, 10, 300, 20}, {200, 17}), grid,
                        Item(LayoutKind::Button, {660, 560, 120, 30}, {80, 30}),
                        Item(LayoutKind::Button, {1410, 40, 25, 30}, {20, 30})},
                       {1440, 620}, {}};
    in.limit = {1270, 500};
    ui::LayoutResult out = ui::LayOut(in);
    EXPECT_EQ(out.window.cx, 1270);
    EXPECT_EQ(out.window.cy, 500);
    EXPECT_EQ(out.at[0].x, 10) << "what starts before the grid stays";
    EXPECT_EQ(out.at[1].cx, 1360 - 170);
    EXPECT_EQ(out.at[1].cy, 500 - 120);
    // The button was centred at 660 + 60 = 720, half of 1440, so after shrinking it sits near 635.
    EXPECT_NEAR(out.at[2].x + out.at[2].cx / 2, 1270 / 2, 1) << "the button under the grid stays centred";
    EXPECT_EQ(out.at[2].y + out.at[2].cy, 590 - 120);
    EXPECT_EQ(out.at[3].x, 1410 - 170) << "what lies past the grid moves back";
    for (const Rect& r : out.at) {
        EXPECT_LE(r.x + r.cx, out.window.cx);
        EXPECT_LE(r.y + r.cy, out.window.cy);
    }
}

// The control's right edge is 10 + 260 = 270, which leaves the 30 margin in the 300-wide window.
TEST(UiLayoutRules, AWindowWithoutAStretchableControlGivesUpItsTrailingMarginOnly) {
    struct Case {
        int limit, width;
    };
    // The margin past the control is 30; 4 of it always stays.
    for (const Case c : {Case{1000, 300}, Case{290, 290}, Case{250, 274}}) {
        SCOPED_TRACE(c.limit);
        ui::LayoutInput in{{Item(LayoutKind::Other, {10, 10, 260, 20})}, {300, 40}, {}};
        in.limit = {c.limit, 1000};
        EXPECT_EQ(ui::LayOut(in).window.cx, c.width);
    }
}

}  // namespace
