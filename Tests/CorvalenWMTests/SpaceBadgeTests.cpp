#include "CorvalenWM/SpaceBadge.h"

#include "OverlayFixture.h"
#include "Platform/Rendering/ScreenRenderer.h"

using namespace corvalen;

namespace {

struct SpaceBadgeTest : testing_support::OverlayFixture {
    SpaceBadge badge;

    std::vector<std::string> numbers() const {
        std::vector<std::string> result;
        for (const auto& dot : badge.dots()) result.push_back(dot->number);
        return result;
    }
    std::vector<bool> lit() const {
        std::vector<bool> result;
        for (const auto& dot : badge.dots()) result.push_back(dot->isActive);
        return result;
    }
};

}  // namespace

TEST_F(SpaceBadgeTest, NamesTheWorkspaceAndLightsItsDot) {
    badge.show(2, 5, std::nullopt, displays[0]);
    const auto& panel = *badge.panel();
    expectOverlayPanel(panel, NSWindowLevel::floating);
    EXPECT_EQ(badge.title()->stringValue(), "Workspace 3");
    EXPECT_EQ(badge.title()->font, NSFont::systemFont(14, NSFontWeight::semibold));
    EXPECT_EQ(badge.title()->textColor, NSColor::whiteColor());
    EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(lit(), (std::vector{false, false, true, false, false}));
    // "Workspace 3" at 14 pt semibold is 5.94 em × 14 × 1.06 = 88.15 pt, a label 4 pt
    // wider; then 14 pt and five 20-pt dots 6 pt apart (124 pt): 230.15, and 40 around.
    // Centred on the visible area (0, 70, 1440, 805), 10 pt below its top.
    EXPECT_EQ(panel.frame(), (CGRect{585, 821, 271, 44}));
    EXPECT_TRUE(panel.isVisible());

    auto capsule = std::dynamic_pointer_cast<NSVisualEffectView>(panel.contentView());
    ASSERT_TRUE(capsule);
    EXPECT_EQ(capsule->material, NSVisualEffectMaterial::hudWindow);
    EXPECT_EQ(capsule->state, NSVisualEffectState::active);
    EXPECT_EQ(capsule->effectiveAppearance(), NSAppearance::named(NSAppearance::Name::darkAqua));
    EXPECT_EQ(capsule->layer()->cornerRadius(), 22);
    EXPECT_EQ(capsule->layer()->cornerCurve(), CALayerCornerCurve::continuous);
    EXPECT_TRUE(capsule->layer()->masksToBounds());
    // The row sits in the middle of the capsule, the dots at 20 × 20.
    const NSView& row = *capsule->subviews().at(0);
    EXPECT_NEAR(row.frame().midX(), 135.5, 1e-9);
    EXPECT_NEAR(row.frame().midY(), 22, 1e-9);
    EXPECT_EQ(badge.dots()[0]->frame().size, (CGSize{20, 20}));

    // Arriving, it slides down 8 points while it fades in, on the ease-out curve.
    auto slide = panel.animation("frame");
    ASSERT_TRUE(slide);
    EXPECT_EQ(std::get<CGRect>(*slide->fromValue), (CGRect{585, 829, 271, 44}));
    EXPECT_DOUBLE_EQ(slide->duration, 0.16);
    EXPECT_TRUE(isEaseOut(slide->timingFunction));
    ASSERT_TRUE(panel.animation("alphaValue"));
    EXPECT_EQ(panel.alphaValue(), 1);
}

TEST_F(SpaceBadgeTest, KeepsItsPanelUntilTheWorkspaceCountChanges) {
    badge.show(0, 3, std::nullopt, displays[0]);
    const auto first = badge.panel();
    badge.show(1, 3, "Moved to Workspace 2", displays[1]);
    EXPECT_EQ(badge.panel(), first);
    EXPECT_EQ(badge.title()->stringValue(), "Moved to Workspace 2");
    EXPECT_EQ(lit(), (std::vector{false, true, false}));
    // Already showing: it moves to the other display without sliding.
    EXPECT_FALSE(first->animation("frame"));
    EXPECT_EQ(first->frame().minY(), 0 + 1080 - 25 - 44 - 10);

    badge.show(3, 4, std::nullopt, displays[0]);
    EXPECT_NE(badge.panel(), first);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(badge.builtFor(), 4);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(lit(), (std::vector{false, false, false, true}));

    // No display given: the main screen.
    badge.show(0, 4, std::nullopt, std::nullopt);
    EXPECT_EQ(badge.panel()->frame().minY(), 821);
}

TEST_F(SpaceBadgeTest, FadesNineTenthsOfASecondAfterTheLastChange) {
    badge.show(0, 3, std::nullopt, displays[0]);
    advance(0.5);
    badge.show(1, 3, std::nullopt, displays[0]);
    advance(0.899);
    EXPECT_EQ(badge.panel()->alphaValue(), 1);
    advance(0.002);
    EXPECT_EQ(badge.panel()->alphaValue(), 0);
    EXPECT_DOUBLE_EQ(badge.panel()->animation("alphaValue")->duration, 0.3);
    EXPECT_TRUE(badge.panel()->isVisible());
    advance(0.3);
    EXPECT_FALSE(badge.panel()->isVisible());

    // Reduce Motion: no slide, no fade in, and the fade out takes no time.
    AccessibilityDisplay::setShouldReduceMotion(true);
    badge.show(2, 3, std::nullopt, displays[0]);
    EXPECT_FALSE(badge.panel()->animation("frame"));
    EXPECT_FALSE(badge.panel()->animation("alphaValue"));
    EXPECT_EQ(badge.panel()->frame().minY(), 821);
    advance(0.901);
    EXPECT_FALSE(badge.panel()->isVisible());
}

TEST_F(SpaceBadgeTest, DotsDrawTheirNumberOnTheAccentOrAFaintDisc) {
    NumberDot lit("2"), faint("3");
    lit.isActive = true;
    for (NumberDot* dot : {&lit, &faint}) dot->setFrame({0, 0, 20, 20});
    auto litImage = ScreenRenderer::renderView(lit, 4);
    auto faintImage = ScreenRenderer::renderView(faint, 4);
    const CGColor accent = NSColor::controlAccentColor().cgColor();
    EXPECT_NEAR(litImage->color(12, 40).blue, accent.blue, 0.02);  // inside the disc, left of the digit
    EXPECT_NEAR(litImage->color(12, 40).green, accent.green, 0.02);
    EXPECT_NEAR(faintImage->color(12, 40).alpha, 0.08, 0.02);
    EXPECT_EQ(litImage->color(1, 1).alpha, 0);  // outside the disc
    // The digit, 10 pt high, is drawn white about the middle.
    int whiteInMiddle = 0;
    for (int y = 28; y < 52; ++y)
        for (int x = 30; x < 50; ++x) whiteInMiddle += litImage->color(x, y).red > 0.9;
    EXPECT_GT(whiteInMiddle, 20);
}
