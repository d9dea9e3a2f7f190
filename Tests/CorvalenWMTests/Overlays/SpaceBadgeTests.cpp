#include "CorvalenWM/SpaceBadge.h"

#include "TestSupport.h"

using namespace corvalen;

namespace {

struct SpaceBadgeTest : testing_support::OverlayFixture {
    SpaceBadge badge;

    // The dots' numbers, the lit one in brackets.
    std::string dots() const {
        std::string text;
        for (const auto& dot : badge.dots()) text += dot->isActive ? "[" + dot->number + "]" : dot->number;
        return text;
    }
};

}  // namespace

TEST_F(SpaceBadgeTest, NamesTheWorkspaceAndLightsItsDot) {
    badge.show(2, 5, std::nullopt, displays[0]);
    const NSPanel& panel = *badge.panel();
    EXPECT_EQ(badge.title()->stringValue(), "Workspace 3");
    EXPECT_EQ(dots(), "12[3]45");
    // "Workspace 3" at 14 pt semibold is 5.94 em × 14 × 1.06 = 88.15 pt, its label 4 pt
    // more; then 14 pt and five 20-pt dots 6 pt apart (124 pt): 230.15, and 40 around.
    // Centred on the visible area (0, 70, 1440, 805), 10 pt below its top.
    EXPECT_EQ(panel.frame(), (CGRect{585, 821, 271, 44}));
    EXPECT_NEAR(panel.contentView()->subviews().at(0)->frame().midX(), 135.5, 1e-9);  // the row
    // Arriving, it slides down 8 points as it fades in.
    EXPECT_EQ(std::get<CGRect>(*panel.animation("frame")->fromValue), (CGRect{585, 829, 271, 44}));
    EXPECT_DOUBLE_EQ(animating(panel, "frame"), 0.16);
    EXPECT_TRUE(isEaseOut(panel.animation("alphaValue")->timingFunction));

    // Already up: the same panel, only the title and the lit dot change, and no slide.
    badge.show(1, 5, "Moved to Workspace 2", displays[1]);
    EXPECT_EQ(badge.panel().get(), &panel);
    EXPECT_EQ(badge.title()->stringValue(), "Moved to Workspace 2");
    EXPECT_EQ(dots(), "1[2]345");
    EXPECT_FALSE(panel.animation("frame"));
    EXPECT_EQ(panel.frame().minY(), 1080 - 25 - 44 - 10);

    // Another Workspace count: a new panel; no display: the main screen.
    badge.show(3, 4, std::nullopt, std::nullopt);
    EXPECT_NE(badge.panel().get(), &panel);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(dots(), "123[4]");
    EXPECT_EQ(badge.panel()->frame().minY(), 821);
}

TEST_F(SpaceBadgeTest, FadesNineTenthsOfASecondAfterTheLastChange) {
    badge.show(0, 3, std::nullopt, displays[0]);
    advance(0.5);
    badge.show(1, 3, std::nullopt, displays[0]);
    advance(0.899);
    EXPECT_EQ(badge.panel()->alphaValue(), 1);
    advance(0.002);
    EXPECT_DOUBLE_EQ(animating(*badge.panel(), "alphaValue"), 0.3);
    advance(0.3);
    EXPECT_FALSE(badge.panel()->isVisible());

    // Reduce Motion: no slide, no fade in, and the fade out takes no time.
    AccessibilityDisplay::setShouldReduceMotion(true);
    badge.show(2, 3, std::nullopt, displays[0]);
    EXPECT_FALSE(badge.panel()->animation("frame") || badge.panel()->animation("alphaValue"));
    advance(0.901);
    EXPECT_FALSE(badge.panel()->isVisible());
}
