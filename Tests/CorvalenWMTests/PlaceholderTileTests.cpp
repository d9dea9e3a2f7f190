/*
 * Checks the placeholder tile, a card panel showing an image and a name, through its public calls
 * on an overlay fixture whose main display is 1440 x 900. A tile starts hidden, grows in on its
 * first show, then glides or jumps on later shows and pulses its icon; dismiss fades it and leaves
 * later show and dismiss calls doing nothing. Frames given to show are top-left and come back
 * flipped against the 900-point height, so y 100 with height 250 reads as 900 - 350 = 550.
 */
#include "CorvalenWM/Placeholders.h"

#include <algorithm>

#include "OverlayFixture.h"
#include "Platform/Views/StackView.h"

using namespace corvalen;

namespace {

struct PlaceholderTileTest : testing_support::OverlayFixture {
    // Each test gets a fresh tile for a 128-point image named Calendar; tests that need another
    // tile build their own.
    PlaceholderTile tile{std::make_shared<NSImage>(CGSize{128, 128}, "Calendar"), "Calendar"};

    // Reads the current constant of the icon's size constraint, which show recomputes from the
    // frame.
    double iconSize() const { return tile.iconSize()->constant(); }
    // Compares panel addresses against the ordered window list, so it tells whether the panel is
    // still ordered in after its owner lets go.
    bool isOrdered(const NSPanel& panel) const {
        auto windows = NSWindow::orderedWindows();
        return std::find(windows.begin(), windows.end(), &panel) != windows.end();
    }
};

}  // namespace

// Before any show the panel sits one level above desktop icons, transparent and not visible, with
// the label already carrying the name.
TEST_F(PlaceholderTileTest, IsMadeHiddenJustAboveTheDesktop) {
    const NSPanel& panel = *tile.panel();
    expectOverlayPanel(panel, CGWindowLevelForKey(CGWindowLevelKey::desktopIcon) + 1);
    EXPECT_EQ(panel.animationBehavior, NSWindowAnimationBehavior::none);
    EXPECT_EQ(panel.alphaValue(), 0);
    EXPECT_FALSE(panel.isVisible());
    auto card = std::dynamic_pointer_cast<NSVisualEffectView>(panel.contentView());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->material, NSVisualEffectMaterial::popover);
    EXPECT_EQ(card->layer()->cornerRadius(), 16);
    EXPECT_EQ(card->layer()->borderWidth(), 1);
    EXPECT_EQ(card->layer()->borderColor(), CGColor::white(1, 0.16));
    EXPECT_EQ(card->layer()->backgroundColor(),
              NSColor::windowBackgroundColor().withAlphaComponent(0.25).cgColor());
    EXPECT_EQ(iconSize(), 96);
    EXPECT_EQ(tile.label()->stringValue(), "Calendar");
    EXPECT_EQ(tile.label()->textColor, NSColor::secondaryLabelColor());
    EXPECT_FALSE(tile.shown());
}

// The expected sizes fit a fifth of the shorter side, rounded, held between 40 and 112: 250 gives
// 50, 600 gives 120 and so 112, 150 gives 30 and so 40. The name shows from a shorter side of 180;
// 179 hides it.
TEST_F(PlaceholderTileTest, IconAndNameFollowTheTilesShorterSide) {
    struct Case {
        CGSize size;
        double icon;
        bool named;
    };
    // 562.5 gives round(112.5) = 113, then the largest icon.
    for (Case c : {Case{{150, 300}, 40, false}, Case{{1000, 600}, 112, true}, Case{{400, 250}, 50, true},
                   Case{{180, 500}, 40, true}, Case{{500, 179}, 40, false}, Case{{562.5, 700}, 112, true},
                   Case{{272.5, 900}, 55, true}}) {
        tile.show({{100, 100}, c.size}, false);
        EXPECT_EQ(iconSize(), c.icon) << c.size.width << " x " << c.size.height;
        EXPECT_EQ(tile.label()->isHidden(), !c.named) << c.size.width << " x " << c.size.height;
    }
    // The icon stays square; the name never runs wider than the card less 24 points.
    tile.show({100, 100, 400, 250}, false);
    EXPECT_EQ(tile.iconView()->frame().size, (CGSize{50, 50}));
    EXPECT_LE(tile.label()->frame().width(), 400 - 24);
}

TEST_F(PlaceholderTileTest, GrowsInOnceThenGlidesAndPulses) {
    tile.show({100, 100, 400, 250}, true);
    const NSPanel& panel = *tile.panel();
    const CGRect target{100, 900 - 350, 400, 250};  // bottom-left
    EXPECT_TRUE(tile.shown());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.frame(), target);
    auto grow = panel.animation("frame");
    ASSERT_TRUE(grow);
    // 400 × 0.94 = 376 and 250 × 0.94 = 235; the 24 and 15 points lost are split evenly, giving x
    // 100 + 12 = 112 and y 550 + 7.5 = 557.5.
    EXPECT_EQ(std::get<CGRect>(*grow->fromValue), (CGRect{112, 557.5, 376, 235}));  // 94 % about the centre
    EXPECT_DOUBLE_EQ(grow->duration, 0.24);
    EXPECT_EQ(grow->timingFunction, PlaceholderTile::glide());
    EXPECT_TRUE(isEaseOut(PlaceholderTile::glide()));
    EXPECT_DOUBLE_EQ(panel.animation("alphaValue")->duration, 0.24);
    EXPECT_EQ(panel.alphaValue(), 1);
    auto pulse = std::dynamic_pointer_cast<const CABasicAnimation>(tile.iconView()->layer()->animation("pulse"));
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->keyPath, "opacity");
    EXPECT_EQ(std::get<double>(*pulse->fromValue), 1);
    EXPECT_EQ(std::get<double>(*pulse->toValue), 0.45);
    EXPECT_DOUBLE_EQ(pulse->duration, 1.1);
    EXPECT_TRUE(pulse->autoreverses);
    EXPECT_EQ(pulse->repeatCount, CAAnimation::repeatForever);
    EXPECT_EQ(pulse->timingFunction,
              CAMediaTimingFunction::named(CAMediaTimingFunction::Name::easeInEaseOut));

    advance(0.3);
    tile.show({100, 100, 400, 250}, true);  // where it is: nothing to do
    EXPECT_FALSE(panel.animation("frame"));
    // A new position while shown glides in 0.2 s rather than growing again.
    tile.show({520, 100, 400, 250}, true);
    EXPECT_DOUBLE_EQ(panel.animation("frame")->duration, 0.2);
    tile.show({520, 400, 400, 250}, false);  // jumps
    EXPECT_FALSE(panel.animation("frame"));
    // 900 - (400 + 250) = 250.
    EXPECT_EQ(panel.frame(), (CGRect{520, 250, 400, 250}));
    EXPECT_TRUE(tile.iconView()->layer()->animation("pulse"));  // still the first pulse

    // Hidden by the tiler, shown again at once where it now belongs.
    tile.panel()->orderOut();
    tile.panel()->setAlphaValue(0);
    // The tile grows in only once: after being ordered out and faded to 0 it comes back opaque at
    // the new frame, 900 - (33 + 500) = 367, with no frame animation.
    tile.show({8, 33, 700, 500}, true);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.alphaValue(), 1);
    EXPECT_FALSE(panel.animation("frame"));
    EXPECT_EQ(panel.frame(), (CGRect{8, 367, 700, 500}));
}

// With Reduce Motion on, an animated show places the panel outright and an animated dismiss hides
// it at once.
TEST_F(PlaceholderTileTest, UnderReduceMotionShowsAtFullSizeWithoutPulsing) {
    AccessibilityDisplay::setShouldReduceMotion(true);
    tile.show({100, 100, 400, 250}, true);
    EXPECT_FALSE(tile.panel()->animation("frame"));
    EXPECT_FALSE(tile.panel()->animation("alphaValue"));
    EXPECT_EQ(tile.panel()->frame(), (CGRect{100, 550, 400, 250}));
    EXPECT_FALSE(tile.iconView()->layer()->animation("pulse"));
    tile.dismiss(true);
    EXPECT_FALSE(tile.panel()->isVisible());
}

// A dismissed tile is spent, and its panel outlives the tile object until the fade ends.
TEST_F(PlaceholderTileTest, IsUsedOnceAndFadesOutEvenWhenLetGo) {
    auto shown = std::make_unique<PlaceholderTile>(std::make_shared<NSImage>(CGSize{64, 64}, "Notes"), "Notes");
    shown->show({100, 100, 400, 250}, true);
    advance(0.3);
    std::weak_ptr<NSPanel> panel = shown->panel();
    shown->dismiss(true);
    EXPECT_TRUE(shown->gone());
    EXPECT_DOUBLE_EQ(panel.lock()->animation("alphaValue")->duration, 0.26);
    EXPECT_EQ(panel.lock()->animation("alphaValue")->timingFunction,
              CAMediaTimingFunction::named(CAMediaTimingFunction::Name::easeIn));
    shown->show({600, 100, 400, 250}, true);  // gone: ignored
    // A second dismiss, this time unanimated, neither hides the fading panel nor moves it.
    shown->dismiss(false);
    EXPECT_EQ(panel.lock()->frame(), (CGRect{100, 550, 400, 250}));
    EXPECT_TRUE(panel.lock()->isVisible());
    shown.reset();  // the tiler lets go at once; the fade still ends
    // Destroying the tile mid-fade leaves the panel alive and still ordered in.
    ASSERT_FALSE(panel.expired());
    EXPECT_TRUE(isOrdered(*panel.lock()));
    advance(0.26);
    EXPECT_TRUE(panel.expired());

    // Dismissed before it ever showed: out at once, and it never shows.
    tile.dismiss(true);
    EXPECT_FALSE(tile.panel()->isVisible());
    tile.show({100, 100, 400, 250}, true);
    EXPECT_FALSE(tile.panel()->isVisible());
    EXPECT_FALSE(tile.shown());
}

// Builds its own platform and desktop with no display at all; the frame keeps its x and size and
// lands at y 0.
TEST(PlaceholderTileWithoutScreens, LiesAtTheBottomOfTheSpace) {
    TestPlatform platform;
    Desktop desktop;
    PlaceholderTile tile(std::make_shared<NSImage>(CGSize{64, 64}, "Mail"), "Mail");
    tile.show({10, 20, 300, 200}, false);
    EXPECT_EQ(tile.panel()->frame(), (CGRect{10, 0, 300, 200}));
}
