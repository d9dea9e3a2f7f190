#include <gtest/gtest.h>

#include <cmath>

#include "CorvalenWM/Displays.h"

using namespace corvalen;

namespace {
Display at(CGRect frame) { return {.frame = frame, .visible = frame}; }
}  // namespace

TEST(DisplayHidingSpot, LowerRightOfTheRightMostDisplay) {
    EXPECT_EQ(Display::hidingSpot({}), (CGPoint{10000, 10000}));
    EXPECT_EQ(Display::hidingSpot({at({0, 0, 1920, 1080})}), (CGPoint{1919, 1079}));
    // A third display stacked under the right one: equal right edges, the lower wins.
    EXPECT_EQ(Display::hidingSpot({at({0, 0, 1440, 900}), at({1440, 0, 1920, 1080}),
                                   at({1440, 1080, 1920, 1200})}),
              (CGPoint{3359, 2279}));
    // Identical right and bottom edges: the earlier display stays.
    Display first = at({0, 0, 1000, 800}), second = at({500, 400, 500, 400});
    first.name = "first";
    EXPECT_EQ(Display::hidingSpot({first, second}), (CGPoint{999, 799}));
    // A display left of and above the main one never wins over it.
    EXPECT_EQ(Display::hidingSpot({at({0, 0, 1440, 900}), at({-1920, -1080, 1920, 1080})}),
              (CGPoint{1439, 899}));
}

TEST(RectIsClose, ComparesOriginsAndSizesInclusively) {
    CGRect base{100, 100, 800, 600};
    EXPECT_TRUE(isClose(base, {102, 100, 800, 600}, 2));
    EXPECT_FALSE(isClose(base, {102.5, 100, 800, 600}, 2));
    EXPECT_FALSE(isClose(base, {100, 100, 803, 600}, 2));
    EXPECT_TRUE(isClose(base, {99, 101, 801, 599}, 1));
    // The far edges may differ by twice the tolerance: only origins and sizes count.
    EXPECT_TRUE(isClose(base, {98, 100, 802, 600}, 2));
    EXPECT_FALSE(isClose(base, {NAN, 100, 800, 600}, 100));
    EXPECT_FALSE(isClose({100, 100, NAN, 600}, base, 100));
}
