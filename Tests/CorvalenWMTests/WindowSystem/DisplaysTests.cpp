/*
 * Tests the display model: where hidden windows are parked, the inclusive rectangle closeness
 * check, and Display::current. Display::current reads the fake desktop's screens and flips their
 * bottom-left frames into top-left coordinates. The flip uses the first screen's height H: a frame
 * at y with height h lands at H - y - h.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CorvalenWM/Displays.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;

namespace {
// Builds a display whose visible area equals its frame, which is all hidingSpot needs here.
Display at(CGRect frame) { return {.frame = frame, .visible = frame}; }
}  // namespace

TEST(DisplayHidingSpot, LowerRightOfTheRightMostDisplay) {
    // With no displays the spot is {10000, 10000}. Otherwise it is one point inside the far
    // corner: the right-most edge is 1440 + 1920 = 3360, the lower display there ends at 1080 +
    // 1200 = 2280, which gives {3359, 2279}.
    EXPECT_EQ(Display::hidingSpot({}), (CGPoint{10000, 10000}));
    // A third display stacked under the right one: equal right edges, the lower wins; a
    // display left of and above the main one never wins over it.
    EXPECT_EQ(Display::hidingSpot({at({0, 0, 1440, 900}), at({1440, 0, 1920, 1080}), at({1440, 1080, 1920, 1200}),
                                   at({-1920, -1080, 1920, 1080})}),
              (CGPoint{3359, 2279}));
}

// Within the tolerance inclusively, by origin and size (not far edges); NaN is never close.
TEST(RectIsClose, ComparesOriginsAndSizesInclusively) {
    CGRect base{100, 100, 800, 600};
    // Origin x and width each differ by exactly the tolerance of 2, which still counts as close.
    EXPECT_TRUE(isClose(base, {98, 100, 802, 600}, 2));
    EXPECT_FALSE(isClose(base, {102.5, 100, 800, 600}, 2));
    EXPECT_FALSE(isClose(base, {NAN, 100, 800, 600}, 100));
}

namespace {
struct CurrentDisplays : ::testing::Test {
    TestPlatform platform;
    Desktop desktop;
};
}  // namespace

TEST_F(CurrentDisplays, FlipsEveryScreenIntoTopLeftCoordinates) {
    EXPECT_TRUE(Display::current().empty());
    desktop.addDisplay({.name = "Built-in",
                        .frame = {0, 0, 1440, 900},
                        .id = 1,
                        .uuid = "37d8832a-2d66-02ca-b9f7-8f30a301b230"});
    desktop.addDisplay({.name = "Above",
                        .frame = {0, 900, 1920, 1080},
                        .visibleFrame = CGRect{0, 900, 1920, 1055},
                        .id = 5,
                        .hasUUID = false});
    desktop.addDisplay({.name = "Left", .frame = {-1280, 0, 1280, 1024}, .id = 7});
    std::vector<Display> displays = Display::current();
    ASSERT_EQ(displays.size(), 3u);
    // The main screen keeps its frame because H = 900 is its own height; its UUID comes back
    // uppercased.
    EXPECT_EQ(displays[0], (Display{.id = 1,
                                    .uuid = "37D8832A-2D66-02CA-B9F7-8F30A301B230",
                                    .name = "Built-in",
                                    .frame = {0, 0, 1440, 900},
                                    .visible = {0, 25, 1440, 805},
                                    .isMain = true}));
    // Above: 900 - 900 - 1080 = -1080 for the frame and 900 - 900 - 1055 = -1055 for the visible
    // area; having no UUID, it is named from its id.
    EXPECT_EQ(displays[1].uuid, "display-5");
    EXPECT_EQ(displays[1].frame, (CGRect{0, -1080, 1920, 1080}));
    EXPECT_EQ(displays[1].visible, (CGRect{0, -1055, 1920, 1055}));
    EXPECT_FALSE(displays[1].isMain);
    // Left: 900 - 0 - 1024 = -124; it was given no UUID, yet it still reports one of 36
    // characters.
    EXPECT_EQ(displays[2].frame, (CGRect{-1280, -124, 1280, 1024}));
    EXPECT_EQ(displays[2].uuid.size(), 36u);
}

TEST_F(CurrentDisplays, AScreenWithoutANumberIsLeftOutButStillSetsTheReference) {
    // The first screen has no number and is left out but still supplies H = 800; screens whose
    // number is a string or is negative are left out too.
    desktop.addDisplay({.frame = {0, 0, 1000, 800}, .hasScreenNumber = false});
    desktop.addDisplay({.frame = {1000, 0, 1000, 600}, .id = 2});
    desktop.addDisplay({.frame = {2000, 0, 800, 600}, .id = 3, .screenNumber = "three"});
    desktop.addDisplay({.frame = {2800, 0, 800, 600}, .id = 4, .screenNumber = -4});
    std::vector<Display> displays = Display::current();
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_EQ(displays[0].id, 2u);
    EXPECT_EQ(displays[0].frame, (CGRect{1000, 200, 1000, 600}));  // H is the first screen's 800
    // The one display left is not main, since the main screen was the first one, which was
    // dropped.
    EXPECT_FALSE(displays[0].isMain);
}
