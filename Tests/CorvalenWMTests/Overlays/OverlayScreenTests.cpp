#include "CorvalenWM/FocusRing.h"
#include "CorvalenWM/Placeholders.h"
#include "CorvalenWM/QuietLineView.h"
#include "CorvalenWM/SpaceBadge.h"
#include "Platform/Controls/DesktopScene.h"
#include "TestSupport.h"

using namespace corvalen;

using namespace corvalen::testing_support;

namespace {
using OverlayScreen = DesktopFixture;
}  // namespace

TEST_F(OverlayScreen, DrawsEveryOverlayWhereItBelongs) {
    desktop.openWindow(desktop.launch({.name = "Mail"}), {.frame = {100, 100, 600, 400}});
    const auto displays = Display::current();
    auto ring = FocusRing::make();
    ring->flash({100, 100, 600, 400}, displays, NSColor::srgb(1, 0, 0), false);
    SpaceBadge badge;
    badge.show(1, 3, std::nullopt, displays[0]);
    QuietLineView notice;
    notice.show("Undone", displays[0]);
    PlaceholderTile tile(std::make_shared<NSImage>(CGSize{128, 128}, "Calendar"), "Calendar");
    tile.show({800, 100, 500, 400}, true);
    advance(0.3);  // all arrived, none fading yet
    auto image = ScreenRenderer::render(sceneOf(desktop));

    // The ring stands on the window's edge, not inside it.
    EXPECT_TRUE(near(image->color(99, 300), {1, 0, 0, 1}));
    EXPECT_TRUE(near(image->color(400, 98), {1, 0, 0, 1}));
    EXPECT_TRUE(near(image->color(400, 300), ScreenRenderer::windowColor("Mail")));
    // The badge (611, 35, 219 x 44): its second dot (x 763.6 to 783.6) is lit, left of
    // its digit, in the accent of the capsule's dark look; the first is not.
    const CGColor accent =
        NSColor::controlAccentColor().resolved(NSAppearance::named(NSAppearance::Name::darkAqua));
    EXPECT_TRUE(near(image->color(767, 57), accent));
    EXPECT_FALSE(near(image->color(741, 57), accent));
    // The notice: a dark capsule at the bottom middle (678, 748, 85 x 34).
    EXPECT_LT(image->color(685, 765).red, 0.3);
    // The tile: a light card with the icon in its middle.
    EXPECT_GT(image->color(810, 110).red, 0.8);
    EXPECT_FALSE(near(image->color(1050, 280), image->color(810, 110), 0.1));
}
