#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CorvalenCore/Layout.h"
#include "CorvalenCoreTests/LayoutTesting.h"

using namespace corvalen;

namespace {

constexpr CGFloat infinity = std::numeric_limits<CGFloat>::infinity();
// A 1440 x 900 display: with gap 8 its inner rectangle is (8, 8, 1424, 884).
const CGRect display(0, 0, 1440, 900);

using Lengths = std::vector<CGFloat>;

Lengths distribute(CGFloat total, std::vector<double> weights, Lengths mins, Lengths maxs) {
    return Layout::distribute(total, weights, mins, maxs);
}

}  // namespace

TEST(LayoutDistribute, WeightsSplitTheTotalWithinMinimaAndMaxima) {
    EXPECT_EQ(distribute(1000, {}, {}, {}), Lengths{});
    EXPECT_EQ(distribute(992, {1, 1}, {0, 0}, {infinity, infinity}), (Lengths{496, 496}));
    // 333.33 each rounds to 333; the point left over goes to the last free entry.
    EXPECT_EQ(distribute(1000, {1, 1, 1}, {0, 0, 0}, {infinity, infinity, infinity}),
              (Lengths{333, 333, 334}));
    EXPECT_EQ(distribute(1000, {1, 1}, {700, 0}, {infinity, infinity}), (Lengths{700, 300}));
    EXPECT_EQ(distribute(1000, {1, 1}, {0, 0}, {300, infinity}), (Lengths{300, 700}));
    // Both pinned at their maxima: nothing is free to take the rest.
    EXPECT_EQ(distribute(1000, {1, 1}, {0, 0}, {300, 400}), (Lengths{300, 400}));
    // A weight of 0 or less counts as next to nothing, leaving only the minimum.
    EXPECT_EQ(distribute(1000, {0, 1}, {0, 0}, {infinity, infinity}), (Lengths{0, 1000}));
    EXPECT_EQ(distribute(1000, {-3, 1}, {100, 0}, {infinity, infinity}), (Lengths{100, 900}));
    // The last free entry takes the remainder even when a pinned one follows it.
    EXPECT_EQ(distribute(1000, {1, 1, 1}, {0, 0, 0}, {infinity, infinity, 300}),
              (Lengths{350, 350, 300}));
    EXPECT_EQ(distribute(1001, {1, 1, 1}, {0, 0, 0}, {infinity, infinity, 300}),
              (Lengths{351, 350, 300}));
    // An entry at its minimum is not free to take the remainder either.
    EXPECT_EQ(distribute(1001, {1, 1, 1}, {0, 0, 400}, {infinity, infinity, infinity}),
              (Lengths{301, 300, 400}));
    // A minimum above the maximum wins.
    EXPECT_EQ(distribute(1000, {1, 1}, {600, 0}, {500, infinity}), (Lengths{600, 400}));
    // Missing bounds count as none.
    EXPECT_EQ(distribute(1000, {1, 1}, {}, {}), (Lengths{500, 500}));
}

TEST(LayoutDistribute, MinimaThatDoNotFitShrinkInProportion) {
    // 700 > 500 - 80: the minima become floor(420 / 700 x 400) = 240 and floor(420 / 700 x 300) = 180.
    EXPECT_EQ(distribute(500, {1, 1, 1}, {400, 300, 0}, {infinity, infinity, infinity}),
              (Lengths{240, 180, 80}));
    // Minima that still crowd out the entries that lost theirs shrink again.
    EXPECT_EQ(distribute(300, {1, 1, 1}, {150, 150, 1}, {infinity, infinity, infinity}),
              (Lengths{110, 110, 80}));
    // Minima summing to 0 act as none, and then nothing counts as free for the
    // remainder: the rounded shares stand even where they overrun the total.
    EXPECT_EQ(distribute(200, {1, 1, 1}, {0, 0, 0}, {infinity, infinity, infinity}),
              (Lengths{67, 67, 67}));
    // Too little room even for the allowance: every minimum becomes 0, and so none.
    EXPECT_EQ(distribute(100, {1, 1, 1}, {500, 0, 0}, {infinity, infinity, infinity}),
              (Lengths{33, 33, 33}));
}

TEST(LayoutFrames, LoneWindowsAreCentredAtTheirScale) {
    EXPECT_TRUE(Layout().frames(display, 8, {}).empty());

    Layout single = layoutOf({{7}});
    EXPECT_EQ(single.frames(display, 8, {}), (WindowFrames{{7, CGRect(293, 183, 854, 534)}}));
    // Another window's scale does not apply; the owner's does, up to the whole rectangle.
    single.singleOwner = 3;
    single.singleScale = 0.9;
    EXPECT_EQ(single.frames(display, 8, {}).at(7), CGRect(293, 183, 854, 534));
    single.singleOwner = 7;
    single.singleScale = 1.0;
    EXPECT_EQ(single.frames(display, 8, {}).at(7), CGRect(8, 8, 1424, 884));
    single.singleScale = 5;
    EXPECT_EQ(single.frames(display, 8, {}).at(7), CGRect(8, 8, 1424, 884));
    single.singleScale = 0.5;
    single.singleHeight = 0.5;
    EXPECT_EQ(single.frames(display, 8, {}).at(7), CGRect(364, 229, 712, 442));
    single.singleHeight = 2;
    EXPECT_EQ(single.frames(display, 8, {}).at(7), CGRect(364, 8, 712, 884));

    // One window ignores Focus mode and the arrangement area.
    Layout plain = layoutOf({{7}});
    plain.spotlight = 7;
    plain.area = Layout::Area{.width = 0.3, .height = 0.3, .windows = {7}};
    EXPECT_EQ(plain.frames(display, 8, {}).at(7), CGRect(293, 183, 854, 534));
}

TEST(LayoutFrames, LimitsResizeAroundTheCentreWithinTheInnerRectangle) {
    Layout single = layoutOf({{7}});
    EXPECT_EQ(single.frames(display, 8, {{7, {.minWidth = 1000}}}).at(7),
              CGRect(220, 183, 1000, 534));
    EXPECT_EQ(single.frames(display, 8, {{7, SizeLimits::fixed({601, 401})}}).at(7),
              CGRect(420, 250, 601, 401));
    // A minimum wider than the inner rectangle starts at its left edge and overflows.
    EXPECT_EQ(single.frames(display, 8, {{7, {.minWidth = 2000}}}).at(7),
              CGRect(8, 183, 2000, 534));
    // Limits that the frame already meets leave it alone.
    EXPECT_EQ(single.frames(display, 8, {{7, {.maxWidth = 900}}}).at(7),
              CGRect(293, 183, 854, 534));

    // In a column, a window narrower than its column is centred in its cell; one
    // taller than the rectangle lets go at the bottom.
    Layout columns = layoutOf({{1, 2}, {3}});
    WindowFrames frames = columns.frames(CGRect(0, 0, 1016, 600), 8,
                                         {{1, {.maxWidth = 300}}, {3, {.minHeight = 700}}});
    EXPECT_EQ(frames.at(1), CGRect(106, 8, 300, 288));
    EXPECT_EQ(frames.at(2), CGRect(8, 304, 496, 288));
    EXPECT_EQ(frames.at(3), CGRect(512, 8, 496, 700));
}

TEST(LayoutFrames, ColumnsAndRowsShareTheSpaceByWeight) {
    // Inner rectangle (8, 8, 1000, 584): 992 points for two columns.
    const CGRect rect(0, 0, 1016, 600);
    Layout layout = layoutOf({{1}, {2, 3}});
    layout.columns[1].weights = {1, 3};
    EXPECT_EQ(layout.frames(rect, 8, {}), (WindowFrames{{1, CGRect(8, 8, 496, 584)},
                                                        {2, CGRect(512, 8, 496, 144)},
                                                        {3, CGRect(512, 160, 496, 432)}}));

    Layout three = layoutOf({{1}, {2}, {3}});
    WindowFrames thirds = three.frames(CGRect(0, 0, 1032, 600), 8, {});
    EXPECT_EQ(thirds.at(1), CGRect(8, 8, 333, 584));
    EXPECT_EQ(thirds.at(2), CGRect(349, 8, 333, 584));
    EXPECT_EQ(thirds.at(3), CGRect(690, 8, 334, 584));

    // A stale Focus window is ignored.
    three.spotlight = 99;
    EXPECT_EQ(three.frames(CGRect(0, 0, 1032, 600), 8, {}), thirds);
}

TEST(LayoutFrames, BlocksHeldBackByMaximaAreCentred) {
    // 1000 points for two columns held at 300 and 400: the block starts 150 in.
    Layout layout = layoutOf({{1}, {2, 3}});
    WindowLimits limits{{1, {.maxWidth = 300}},
                        {2, {.maxWidth = 400, .maxHeight = 100}},
                        {3, {.maxWidth = 350, .maxHeight = 200}}};
    WindowFrames frames = layout.frames(CGRect(0, 0, 1024, 600), 8, limits);
    EXPECT_EQ(frames.at(1), CGRect(158, 8, 300, 584));
    // 576 points for rows held at 100 and 200: that block starts 138 down.
    EXPECT_EQ(frames.at(2), CGRect(466, 146, 400, 100));
    EXPECT_EQ(frames.at(3), CGRect(491, 254, 350, 200));
}

TEST(LayoutFrames, ArrangementsTileTheirCentredArea) {
    Layout layout = layoutOf({{1}, {2}});
    layout.area = Layout::Area{.width = 0.5, .height = 0.5, .windows = {1, 2}};
    // Inner (8, 8, 1000, 584): the area is (258, 154, 500, 292).
    WindowFrames frames = layout.frames(CGRect(0, 0, 1016, 600), 8, {});
    EXPECT_EQ(frames.at(1), CGRect(258, 154, 246, 292));
    EXPECT_EQ(frames.at(2), CGRect(512, 154, 246, 292));

    layout.area->windows = {1, 2, 3};
    EXPECT_EQ(layout.frames(CGRect(0, 0, 1016, 600), 8, {}).at(1), CGRect(8, 8, 496, 584));
}

TEST(LayoutFrames, FocusModeCentresTheSpotlightBesideAShelf) {
    // Inner (8, 8, 1500, 900): the spotlight is 900 wide at x 308, 300 points in.
    Layout layout = layoutOf({{1, 2}, {3, 4}});
    layout.spotlight = 3;
    WindowFrames frames = layout.frames(CGRect(0, 0, 1516, 916), 8, {});
    EXPECT_EQ(frames.at(3), CGRect(308, 177, 900, 563));
    // Cards of 292 x 183 (292 / 1.6 = 182.5), centred as a stack of three.
    EXPECT_EQ(frames.at(1), CGRect(8, 176, 292, 183));
    EXPECT_EQ(frames.at(2), CGRect(8, 367, 292, 183));
    EXPECT_EQ(frames.at(4), CGRect(8, 558, 292, 183));

    // The shelf sits beside the spotlight as fitted to its limits.
    WindowFrames narrow = layout.frames(CGRect(0, 0, 1516, 916), 8, {{3, {.maxWidth = 700}}});
    EXPECT_EQ(narrow.at(3), CGRect(408, 177, 700, 563));
    EXPECT_EQ(narrow.at(1).size.width, 392);
}

TEST(LayoutFrames, ShelfCardsKeepWithinTheirBounds) {
    const CGRect space(8, 8, 1424, 884);
    EXPECT_TRUE(Layout::shelfFrames(0, CGRect(300, 8, 800, 500), space, 8).empty());
    // A strip narrower than 160 points still gets 160-point cards; a wide one 420.
    EXPECT_EQ(Layout::shelfFrames(1, CGRect(100, 8, 800, 500), space, 8).front(),
              CGRect(8, 400, 160, 100));
    EXPECT_EQ(Layout::shelfFrames(1, CGRect(900, 8, 500, 500), space, 8).front(),
              CGRect(8, 319, 420, 263));
    // Many cards shrink to share the height: floor((884 - 9 x 8) / 10) = 81.
    std::vector<CGRect> many = Layout::shelfFrames(10, CGRect(300, 8, 800, 500), space, 8);
    ASSERT_EQ(many.size(), 10u);
    EXPECT_EQ(many.front(), CGRect(8, 9, 284, 81));
    EXPECT_EQ(many.back(), CGRect(8, 810, 284, 81));
}

TEST(LayoutFrames, MinimaThatOverflowTheSpaceShrinkFirst) {
    // A window wider than the 992 points for two columns: its column gets
    // 992 - 80 = 912 and the window itself overflows from the left edge.
    Layout layout = layoutOf({{1}, {2}});
    WindowFrames frames = layout.frames(CGRect(0, 0, 1016, 600), 8, {{1, {.minWidth = 1200}}});
    EXPECT_EQ(frames.at(1), CGRect(8, 8, 1200, 584));
    EXPECT_EQ(frames.at(2), CGRect(928, 8, 80, 584));
}
