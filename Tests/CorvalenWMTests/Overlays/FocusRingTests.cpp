#include "CorvalenWM/FocusRing.h"

#include "TestSupport.h"

using namespace corvalen;

namespace {

struct FocusRingTest : testing_support::OverlayFixture {
    std::shared_ptr<FocusRing> ring = FocusRing::make();
    const NSColor accent = NSColor::controlAccentColor();
    const CGRect onPrimary{100, 100, 400, 300};
    const CGRect onSecondary{1600, 100, 400, 300};

    NSPanel& panel(uint32_t on) const { return *ring->panels().at(on).panel; }
    CALayer& layer(uint32_t on) const { return *ring->panels().at(on).ring; }
    bool moving(uint32_t on) const { return layer(on).animation("position") != nullptr; }
};

}  // namespace

TEST_F(FocusRingTest, StandsTwoPointsOutsideTheWindowOnItsDisplaysPanel) {
    ring->flash(onPrimary, displays, accent, false);
    const NSPanel& first = panel(primary);
    // Click-through, never key, on every Space.
    EXPECT_TRUE(first.ignoresMouseEvents() && !first.canBecomeKeyWindow() &&
                first.collectionBehavior == 337u);
    EXPECT_EQ(first.frame(), (CGRect{0, 0, 1440, 900}));
    EXPECT_TRUE(first.isVisible());
    EXPECT_EQ(layer(primary).frame(), (CGRect{98, 498, 404, 304}));  // bottom-left, in the panel
    EXPECT_EQ(layer(primary).borderColor(), accent.cgColor());
    EXPECT_EQ(layer(primary).opacity(), 1);
    EXPECT_EQ(ring->shownOn(), primary);

    // A display standing higher than the first: y counts from its own bottom.
    ring->flash(onSecondary, displays, NSColor::systemGreen(), true);
    EXPECT_EQ(panel(secondary).frame(), (CGRect{1440, 0, 1920, 1080}));
    EXPECT_EQ(layer(secondary).frame(), (CGRect{158, 498, 404, 304}));
    EXPECT_FALSE(first.isVisible());  // one display at a time
    EXPECT_EQ(ring->shownOn(), secondary);

    // A frame on no display goes to the first; a display without a screen shows nothing.
    ring->flash({5000, 5000, 100, 100}, displays, accent, true);
    EXPECT_EQ(layer(primary).frame(), (CGRect{4998, -4202, 104, 104}));
    ring->flash({10, 10, 100, 100}, {Display{.id = 77, .frame = {0, 0, 800, 600}}}, accent, true);
    ring->flash(onPrimary, {}, accent, true);
    EXPECT_EQ(ring->shownOn(), primary);
    EXPECT_EQ(layer(primary).frame(), (CGRect{4998, -4202, 104, 104}));
}

TEST_F(FocusRingTest, FadesOverAQuarterSecondFromHalfASecondOnUnlessHeld) {
    ring->flash(onPrimary, displays, accent, false);
    advance(0.549);
    EXPECT_EQ(layer(primary).opacity(), 1);
    advance(0.002);
    EXPECT_EQ(layer(primary).opacity(), 0);
    EXPECT_DOUBLE_EQ(layer(primary).animation("opacity")->duration, 0.25);
    EXPECT_TRUE(panel(primary).isVisible());
    advance(0.25);
    EXPECT_FALSE(panel(primary).isVisible());
    EXPECT_EQ(ring->shownOn(), std::nullopt);

    // A held flash cancels the pending fade; Reduce Motion leaves hide() its 0.25 s.
    AccessibilityDisplay::setShouldReduceMotion(true);
    ring->flash(onPrimary, displays, accent, false);
    ring->flash(onPrimary, displays, accent, true);
    advance(30);
    EXPECT_EQ(layer(primary).opacity(), 1);
    ring->hide();
    EXPECT_DOUBLE_EQ(layer(primary).animation("opacity")->duration, 0.25);
    advance(0.25);
    EXPECT_EQ(ring->shownOn(), std::nullopt);

    // A ring let go with a fade pending leaves nothing behind to run.
    ring->flash(onPrimary, displays, accent, false);
    ring.reset();
    advance(1);
    EXPECT_TRUE(platform.dispatch.runUntilIdle());
}

TEST_F(FocusRingTest, ASecondFlashMovesTheRingOnItsDisplayAndJumpsToAnother) {
    ring->flash(onPrimary, displays, accent, false);
    advance(0.3);
    ring->flash({600, 100, 400, 300}, displays, accent, false);
    ASSERT_TRUE(moving(primary));
    EXPECT_DOUBLE_EQ(layer(primary).animation("position")->duration, 0.2);
    EXPECT_TRUE(isEaseOut(layer(primary).animation("position")->timingFunction));
    advance(0.5);  // past the first flash's fade time: pushed back
    EXPECT_EQ(layer(primary).opacity(), 1);
    advance(0.06);
    EXPECT_EQ(layer(primary).opacity(), 0);

    // Flashed while fading: it jumps, and the fade's end leaves its panel up.
    ring->flash(onPrimary, displays, accent, false);
    EXPECT_FALSE(moving(primary));
    advance(0.3);
    EXPECT_TRUE(panel(primary).isVisible());

    ring->flash(onSecondary, displays, accent, false);
    EXPECT_FALSE(panel(primary).isVisible());
    EXPECT_FALSE(moving(secondary));
    AccessibilityDisplay::setShouldReduceMotion(true);
    ring->flash({1700, 100, 400, 300}, displays, accent, false);
    EXPECT_FALSE(moving(secondary));
}

TEST_F(FocusRingTest, AFadeEndingAfterAFlashElsewhereLeavesTheNewRingItsDisplay) {
    ring->flash(onPrimary, displays, accent, false);
    advance(0.6);  // fading on the first display
    ring->flash(onSecondary, displays, NSColor::systemGreen(), true);
    advance(0.3);  // that fade has ended
    EXPECT_FALSE(panel(primary).isVisible());
    EXPECT_EQ(ring->shownOn(), secondary);
    ring->hide();  // so the held ring can still be hidden
    advance(0.25);
    EXPECT_FALSE(panel(secondary).isVisible());
}
