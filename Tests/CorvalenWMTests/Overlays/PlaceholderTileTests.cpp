/*
 * Tests PlaceholderTile, a panel that shows an application's icon and name over a given frame. The
 * tests cover how the icon size and label visibility follow the frame's shorter side, and how show
 * grows the tile in once, then glides or jumps to new frames. They also check that dismiss fades
 * the panel out even after its owner lets go, and that Reduce Motion removes every animation.
 * Frames passed to show are top-left; panel frames come back bottom-left on the 900-point primary
 * display.
 */
#include "CorvalenWM/Placeholders.h"

#include <algorithm>

#include "TestSupport.h"

using namespace corvalen;

namespace {

struct PlaceholderTileTest : testing_support::OverlayFixture {
    PlaceholderTile tile{std::make_shared<NSImage>(CGSize{128, 128}, "Calendar"), "Calendar"};
    // The reference stays valid because the fixture's tile keeps its panel for the whole test.
    const NSPanel& panel = *tile.panel();

    bool pulses() const { return tile.iconView()->layer()->animation("pulse") != nullptr; }
};

}  // namespace

TEST_F(PlaceholderTileTest, IconAndNameFollowTheShorterSide) {
    // The panel sits one level above desktop icons and stays hidden until show is called.
    EXPECT_EQ(panel.level(), CGWindowLevelForKey(CGWindowLevelKey::desktopIcon) + 1);
    EXPECT_FALSE(panel.isVisible());
    struct Case {
        CGSize size;
        double icon;
        bool named;
    };
    // 272.5 × 0.2 = 54.5 rounds to 55; never below 40; no name under 180 pt.
    for (Case c : {Case{{150, 300}, 40, false}, Case{{1000, 600}, 112, true}, Case{{180, 500}, 40, true},
                   Case{{500, 179}, 40, false}, Case{{272.5, 900}, 55, true}}) {
        // The same tile is re-shown for each case, so every size also checks re-layout of an
        // already shown tile.
        tile.show({{100, 100}, c.size}, false);
        EXPECT_EQ(tile.iconSize()->constant(), c.icon) << c.size.width << " x " << c.size.height;
        EXPECT_EQ(tile.label()->isHidden(), !c.named) << c.size.width << " x " << c.size.height;
    }
    tile.show({100, 100, 400, 250}, false);
    // A 400 × 250 frame has a shorter side of 250, and 250 × 0.2 = 50, so the icon is 50 × 50.
    EXPECT_EQ(tile.iconView()->frame().size, (CGSize{50, 50}));
    // The label is kept at least 24 points narrower than the tile.
    EXPECT_LE(tile.label()->frame().width(), 400 - 24);
}

TEST_F(PlaceholderTileTest, GrowsInOnceThenGlidesAndPulses) {
    tile.show({100, 100, 400, 250}, true);
    // Top-left y 100 with height 250 on the 900-point display gives 900 − 100 − 250 = 550.
    EXPECT_EQ(panel.frame(), (CGRect{100, 550, 400, 250}));  // bottom-left
    // The grow starts at 94% of the size, centred: 400 × 0.94 = 376 and 250 × 0.94 = 235, so the
    // origin shifts by 12 and 7.5.
    EXPECT_EQ(std::get<CGRect>(*panel.animation("frame")->fromValue), (CGRect{112, 557.5, 376, 235}));
    EXPECT_DOUBLE_EQ(animating(panel, "frame"), 0.24);
    EXPECT_DOUBLE_EQ(animating(panel, "alphaValue"), 0.24);
    EXPECT_TRUE(isEaseOut(panel.animation("frame")->timingFunction));
    auto pulse =
        std::dynamic_pointer_cast<const CABasicAnimation>(tile.iconView()->layer()->animation("pulse"));
    ASSERT_TRUE(pulse);
    EXPECT_TRUE(pulse->keyPath == "opacity" && pulse->repeatCount == CAAnimation::repeatForever);

    advance(0.3);
    tile.show({100, 100, 400, 250}, true);  // where it is: nothing to do
    EXPECT_FALSE(panel.animation("frame"));
    // Once shown, a new frame with animation glides over 0.2 s, while false moves it without any
    // frame animation.
    tile.show({520, 100, 400, 250}, true);
    EXPECT_DOUBLE_EQ(animating(panel, "frame"), 0.2);
    tile.show({520, 400, 400, 250}, false);
    EXPECT_FALSE(panel.animation("frame"));

    // Hidden by the tiler, shown again at once where it now belongs.
    tile.panel()->orderOut();
    tile.panel()->setAlphaValue(0);
    // After the tiler orders the panel out at alpha 0, show brings it back at full alpha with no
    // frame animation; 900 − 33 − 500 = 367.
    tile.show({8, 33, 700, 500}, true);
    EXPECT_TRUE(panel.isVisible() && panel.alphaValue() == 1 && !panel.animation("frame"));
    EXPECT_EQ(panel.frame(), (CGRect{8, 367, 700, 500}));

    AccessibilityDisplay::setShouldReduceMotion(true);
    // A tile created under Reduce Motion shows with no grow, fade or pulse.
    PlaceholderTile still(std::make_shared<NSImage>(CGSize{64, 64}, "Notes"), "Notes");
    still.show({100, 100, 400, 250}, true);
    EXPECT_FALSE(still.panel()->animation("frame") || still.panel()->animation("alphaValue"));
    EXPECT_FALSE(still.iconView()->layer()->animation("pulse"));
}

TEST_F(PlaceholderTileTest, IsUsedOnceAndFadesOutEvenWhenLetGo) {
    auto shown =
        std::make_unique<PlaceholderTile>(std::make_shared<NSImage>(CGSize{64, 64}, "Notes"), "Notes");
    shown->show({100, 100, 400, 250}, true);
    advance(0.3);
    std::weak_ptr<NSPanel> fading = shown->panel();
    // A dismissed tile fades for 0.26 s, ignores later show calls, and stays where it was.
    shown->dismiss(true);
    EXPECT_DOUBLE_EQ(animating(*fading.lock(), "alphaValue"), 0.26);
    shown->show({600, 100, 400, 250}, true);  // gone: ignored
    shown->dismiss(false);
    EXPECT_EQ(fading.lock()->frame(), (CGRect{100, 550, 400, 250}));
    // The panel remains among the ordered windows until its fade ends, even after the owner has
    // released the tile, and is released once the fade finishes.
    shown.reset();  // the tiler lets go at once; the fade still ends
    auto windows = NSWindow::orderedWindows();
    EXPECT_NE(std::find(windows.begin(), windows.end(), fading.lock().get()), windows.end());
    advance(0.26);
    EXPECT_TRUE(fading.expired());

    // Dismissed before it ever showed: out at once, and it never shows.
    tile.dismiss(true);
    // A tile dismissed before it ever showed stays hidden for good.
    tile.show({100, 100, 400, 250}, true);
    EXPECT_FALSE(panel.isVisible() || tile.shown());
}

TEST(PlaceholderTileWithoutScreens, LiesAtTheBottomOfTheSpace) {
    TestPlatform platform;
    Desktop desktop;
    PlaceholderTile tile(std::make_shared<NSImage>(CGSize{64, 64}, "Mail"), "Mail");
    tile.show({10, 20, 300, 200}, false);
    // With no screens, x is kept and y becomes 0, so the tile lies at the bottom.
    EXPECT_EQ(tile.panel()->frame(), (CGRect{10, 0, 300, 200}));
}
