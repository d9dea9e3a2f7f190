/*
 * Tests for which window behaviours tile, for how behaviours are read from JSON, and for how a
 * window is classed as a dialog. `isDialog` is checked rule by rule, since an earlier rule
 * overrides the later ones. `centeredOrigin` must round its result and keep the dialog on the
 * visible area.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CorvalenCore/Dialogs.h"
#include "CorvalenCore/WindowBehavior.h"

using namespace corvalen;

TEST(WindowBehavior, OnlyDocumentsTileAndOnlyRawValuesRead) {
    for (WindowBehavior behavior : allCases<WindowBehavior>()) {
        EXPECT_EQ(tiles(behavior), behavior == WindowBehavior::document);
        EXPECT_EQ(windowBehaviorFromJSON(toJSON(behavior)), behavior);
    }
    // Only the exact raw values read back: a differently cased string or a bare number gives no
    // behaviour.
    EXPECT_EQ(windowBehaviorFromJSON("Document"), std::nullopt);
    EXPECT_EQ(windowBehaviorFromJSON(2), std::nullopt);
}

TEST(Dialogs, EachRuleDecidesInTurn) {
    const std::optional<std::string> dialog = "AXDialog";
    const std::nullopt_t none = std::nullopt;
    // A dialog subrole on a resizable window with a full title bar is no dialog,
    // unless an earlier rule says so.
    EXPECT_FALSE(Dialogs::isDialog(dialog, none, false, false, false, true));
    // An open-panel or save-panel identifier makes a dialog whatever the later flags and subrole
    // say.
    EXPECT_TRUE(Dialogs::isDialog(dialog, "open-panel", false, false, false, true));
    EXPECT_TRUE(Dialogs::isDialog(none, "save-panel", false, false, false, false));
    // The third and fourth flags together make a dialog, while the third alone does not. The fifth
    // flag alone is enough.
    EXPECT_TRUE(Dialogs::isDialog(dialog, none, true, true, false, true));
    EXPECT_FALSE(Dialogs::isDialog(dialog, none, true, false, false, true));
    EXPECT_TRUE(Dialogs::isDialog(dialog, none, false, false, true, true));
    // A find-panel identifier with only the fourth flag set is no dialog.
    EXPECT_FALSE(Dialogs::isDialog(none, "find-panel", false, true, false, false));
    // With the last flag cleared, the AXDialog and AXSystemDialog subroles are dialogs, but a
    // standard window is not.
    EXPECT_TRUE(Dialogs::isDialog(dialog, none, false, false, false, false));
    EXPECT_TRUE(Dialogs::isDialog("AXSystemDialog", none, false, false, false, false));
    EXPECT_FALSE(Dialogs::isDialog("AXStandardWindow", none, false, false, false, false));
}

TEST(Dialogs, CentredOriginsAreRoundedAndStayOnTheArea) {
    CGRect visible{0, 25, 1440, 875};
    // x is (1440 - 500) / 2 = 470, and y is 25 + (875 - 300) / 2 = 312.5, which rounds to 313.
    EXPECT_EQ(Dialogs::centeredOrigin({500, 300}, visible), (CGPoint{470, 313}));
    // A dialog wider than the area starts at the area's left edge, 0.
    EXPECT_EQ(Dialogs::centeredOrigin({1441, 300}, visible), (CGPoint{0, 313}));
    // -200 + (200 - 101) / 2 = -150.5 rounds away from zero to -151.
    EXPECT_EQ(Dialogs::centeredOrigin({101, 101}, {-200, -200, 200, 200}), (CGPoint{-151, -151}));
}
