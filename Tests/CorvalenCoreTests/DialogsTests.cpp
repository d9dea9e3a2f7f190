/*
 * Tests for WindowBehavior and Dialogs. Only document windows tile, and JSON reads a behavior only
 * from its exact raw value. isDialog applies its rules in turn over the subrole, identifier,
 * buttons, modality and window look, and centeredOrigin centres a size in a visible area, rounding
 * the origin and keeping it inside the area.
 */
#include <gtest/gtest.h>

#include "CorvalenCore/Dialogs.h"
#include "CorvalenCore/WindowBehavior.h"

using namespace corvalen;

TEST(WindowBehavior, OnlyDocumentsTileAndOnlyRawValuesRead) {
    for (WindowBehavior behavior : allCases<WindowBehavior>()) {
        EXPECT_EQ(tiles(behavior), behavior == WindowBehavior::document);
        EXPECT_EQ(windowBehaviorFromJSON(toJSON(behavior)), behavior);
    }
    EXPECT_EQ(toJSON(WindowBehavior::transient), "transient");
    EXPECT_EQ(windowBehaviorFromJSON("Document"), std::nullopt);
    EXPECT_EQ(windowBehaviorFromJSON(2), std::nullopt);
    EXPECT_TRUE(floatingApps().contains("com.quarnevillet.corvalen"));
    EXPECT_TRUE(floatingApps().contains("com.apple.screencaptureui"));
}

TEST(Dialogs, EachRuleDecidesInTurn) {
    const std::optional<std::string> dialog = "AXDialog";
    auto isDialog = [](std::optional<std::string> subrole, std::optional<std::string> identifier,
                       bool defaultButton, bool cancelButton, bool modal, bool looksLikeWindow) {
        return Dialogs::isDialog(subrole, identifier, defaultButton, cancelButton, modal,
                                 looksLikeWindow);
    };
    // A dialog subrole on a resizable window with a full title bar is no dialog ...
    EXPECT_FALSE(isDialog(dialog, std::nullopt, false, false, false, true));
    // ... unless an earlier rule says so.
    EXPECT_TRUE(isDialog(dialog, "open-panel", false, false, false, true));
    EXPECT_TRUE(isDialog(dialog, "save-panel", false, false, false, true));
    // Default and cancel buttons together make a dialog, and the default button alone does not;
    // modality alone does.
    EXPECT_TRUE(isDialog(dialog, std::nullopt, true, true, false, true));
    EXPECT_FALSE(isDialog(dialog, std::nullopt, true, false, false, true));
    EXPECT_TRUE(isDialog(dialog, std::nullopt, false, false, true, true));

    // When the window does not look like a window, an identifier or subrole decides: a find panel
    // with only a cancel button is not a dialog, while an open panel and the dialog subroles are.
    // Matching is case-sensitive, so "axdialog" fails.
    EXPECT_FALSE(isDialog(std::nullopt, "find-panel", false, true, false, false));
    EXPECT_TRUE(isDialog(std::nullopt, "open-panel", false, false, false, false));
    EXPECT_TRUE(isDialog(dialog, std::nullopt, false, false, false, false));
    EXPECT_TRUE(isDialog("AXSystemDialog", std::nullopt, false, false, false, false));
    EXPECT_FALSE(isDialog("AXStandardWindow", std::nullopt, false, false, false, false));
    EXPECT_FALSE(isDialog("axdialog", std::nullopt, false, false, false, false));
}

TEST(Dialogs, CentredOriginsAreRoundedAndStayOnTheArea) {
    CGRect visible{0, 25, 1440, 875};
    // x = (1440 - 500) / 2 = 470, and y = 25 + (875 - 300) / 2 = 312.5, which rounds to 313.
    EXPECT_EQ(Dialogs::centeredOrigin({500, 300}, visible), (CGPoint{470, 313}));
    // A width larger than the area pins x to the area's left edge.
    EXPECT_EQ(Dialogs::centeredOrigin({1441, 300}, visible), (CGPoint{0, 313}));
    // When both sides are too large the origin is the area's own origin, even at negative
    // coordinates.
    EXPECT_EQ(Dialogs::centeredOrigin({2000, 1000}, {-1440, -100, 1440, 900}),
              (CGPoint{-1440, -100}));
    // Halves round away from zero on the negative side too.
    EXPECT_EQ(Dialogs::centeredOrigin({101, 101}, {-200, -200, 200, 200}), (CGPoint{-151, -151}));
}
