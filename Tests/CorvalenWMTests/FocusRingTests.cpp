#include "CorvalenWM/FocusRing.h"

#include "OverlayFixture.h"

using namespace corvalen;

namespace {

struct FocusRingTest : testing_support::OverlayFixture {
    std::shared_ptr<FocusRing> ring = FocusRing::make();
    const NSColor accent = NSColor::controlAccentColor();
    const CGRect onPrimary{100, 100, 400, 300};
    const CGRect onSecondary{1600, 100, 400, 300};

    const FocusRing::Overlay& on(uint32_t display) const { return ring->panels().at(display); }
    double opacityShown(uint32_t display) const { return on(display).ring->presentation().opacity; }
};

}  // namespace

TEST_F(FocusRingTest, StandsTwoPointsOutsideTheWindowOnItsDisplaysPanel) {
    ring->flash(onPrimary, displays, accent, false);
    const auto& [panel, layer] = on(primary);
    expectOverlayPanel(*panel, NSWindowLevel::floating);
    EXPECT_EQ(panel->frame(), (CGRect{0, 0, 1440, 900}));  // the whole screen
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isKeyWindow());
    EXPECT_EQ(layer->frame(), (CGRect{98, 498, 404, 304}));  // bottom-left, inside the panel
    EXPECT_EQ(layer->borderWidth(), 3);
    EXPECT_EQ(layer->cornerRadius(), 14);
    EXPECT_EQ(layer->cornerCurve(), CALayerCornerCurve::continuous);
    EXPECT_EQ(layer->backgroundColor(), std::nullopt);
    EXPECT_EQ(layer->borderColor(), accent.cgColor());
    EXPECT_EQ(layer->opacity(), 1);
    EXPECT_EQ(ring->shownOn(), primary);

    // The panel of a display that stands higher than the first: y counts from its own bottom.
    ring->flash(onSecondary, displays, NSColor::systemGreen(), true);
    EXPECT_EQ(on(secondary).panel->frame(), (CGRect{1440, 0, 1920, 1080}));
    EXPECT_EQ(on(secondary).ring->frame(), (CGRect{158, 498, 404, 304}));
    EXPECT_EQ(on(secondary).ring->borderColor(), NSColor::systemGreen().cgColor());
    EXPECT_FALSE(panel->isVisible());  // one display at a time
    EXPECT_EQ(ring->shownOn(), secondary);

    // A frame on no display goes to the first; a display without a screen shows nothing.
    ring->flash({5000, 5000, 100, 100}, displays, accent, true);
    EXPECT_EQ(ring->shownOn(), primary);
    EXPECT_EQ(layer->frame(), (CGRect{4998, -4202, 104, 104}));
    Display unplugged{.id = 77, .frame = {0, 0, 800, 600}};
    ring->flash({10, 10, 100, 100}, {unplugged}, accent, true);
    EXPECT_EQ(ring->shownOn(), primary);
    EXPECT_EQ(ring->panels().size(), 2u);
    ring->flash(onPrimary, {}, accent, true);
    EXPECT_EQ(layer->frame(), (CGRect{4998, -4202, 104, 104}));
}

TEST_F(FocusRingTest, FadesOverAQuarterSecondAfterMoreThanHalfASecondUnlessHeld) {
    ring->flash(onPrimary, displays, accent, false);
    advance(0.549);
    EXPECT_EQ(on(primary).ring->opacity(), 1);
    advance(0.002);
    EXPECT_EQ(on(primary).ring->opacity(), 0);  // the fade has begun
    auto fade = on(primary).ring->animation("opacity");
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration, 0.25);
    EXPECT_TRUE(on(primary).panel->isVisible());
    EXPECT_EQ(ring->shownOn(), primary);
    advance(0.25);
    EXPECT_FALSE(on(primary).panel->isVisible());
    EXPECT_EQ(ring->shownOn(), std::nullopt);

    // Reduce Motion leaves the fade its length; a held ring stays until hidden.
    AccessibilityDisplay::setShouldReduceMotion(true);
    ring->flash(onPrimary, displays, accent, true);
    advance(30);
    EXPECT_EQ(on(primary).ring->opacity(), 1);
    ring->hide();
    EXPECT_DOUBLE_EQ(on(primary).ring->animation("opacity")->duration, 0.25);
    advance(0.25);
    EXPECT_FALSE(on(primary).panel->isVisible());
    EXPECT_EQ(ring->shownOn(), std::nullopt);
    ring->hide();  // nothing showing: nothing to do
    EXPECT_FALSE(on(primary).ring->animation("opacity"));

    // A held flash cancels the fade an earlier one scheduled.
    ring->flash(onPrimary, displays, accent, false);
    ring->flash(onPrimary, displays, accent, true);
    advance(5);
    EXPECT_TRUE(on(primary).panel->isVisible());
}

TEST_F(FocusRingTest, ASecondFlashMovesTheRingOnItsDisplayAndJumpsToAnother) {
    ring->flash(onPrimary, displays, accent, false);
    advance(0.3);
    ring->flash({600, 100, 400, 300}, displays, accent, false);
    auto move = on(primary).ring->animation("position");
    ASSERT_TRUE(move);
    EXPECT_DOUBLE_EQ(move->duration, 0.2);
    EXPECT_TRUE(isEaseOut(move->timingFunction));
    EXPECT_EQ(on(primary).ring->frame(), (CGRect{598, 498, 404, 304}));
    advance(0.5);  // past the first flash's fade time: it was pushed back
    EXPECT_EQ(on(primary).ring->opacity(), 1);
    advance(0.06);
    EXPECT_EQ(on(primary).ring->opacity(), 0);

    // Flashed again while fading: it moves no more (it was fading) and keeps its panel.
    ring->flash(onPrimary, displays, accent, false);
    EXPECT_FALSE(on(primary).ring->animation("position"));
    advance(0.3);
    EXPECT_TRUE(on(primary).panel->isVisible());
    EXPECT_EQ(ring->shownOn(), primary);

    // On another display: the first one's panel goes, the ring appears without moving.
    ring->flash(onSecondary, displays, accent, false);
    EXPECT_FALSE(on(primary).panel->isVisible());
    EXPECT_FALSE(on(secondary).ring->animation("position"));
    EXPECT_EQ(ring->shownOn(), secondary);

    // Reduce Motion: the ring jumps on its own display too.
    AccessibilityDisplay::setShouldReduceMotion(true);
    ring->flash({1700, 100, 400, 300}, displays, accent, false);
    EXPECT_FALSE(on(secondary).ring->animation("position"));
    EXPECT_EQ(on(secondary).ring->frame(), (CGRect{258, 498, 404, 304}));
}

TEST_F(FocusRingTest, AFadeEndingAfterAFlashElsewhereLeavesTheNewRingItsDisplay) {
    ring->flash(onPrimary, displays, accent, false);
    advance(0.6);  // fading on the first display
    ring->flash(onSecondary, displays, NSColor::systemGreen(), true);
    advance(0.3);  // the first display's fade has ended
    EXPECT_FALSE(on(primary).panel->isVisible());
    EXPECT_EQ(ring->shownOn(), secondary);
    EXPECT_TRUE(on(secondary).panel->isVisible());
    // So the held ring can still be hidden.
    ring->hide();
    advance(0.25);
    EXPECT_FALSE(on(secondary).panel->isVisible());
    EXPECT_EQ(ring->shownOn(), std::nullopt);
}

TEST_F(FocusRingTest, AFadeDueAfterTheRingIsGoneReachesNothing) {
    ring->flash(onPrimary, displays, accent, false);
    advance(0.6);
    ring->flash(onPrimary, displays, accent, false);
    std::weak_ptr<FocusRing> watch = ring;
    ring.reset();
    EXPECT_TRUE(watch.expired());
    advance(1);  // a fade completion and a scheduled fade, both for the gone ring
    EXPECT_TRUE(platform.dispatch.runUntilIdle());
}
