#include <gtest/gtest.h>

#include "CorvalenCoreTests/CoreTesting.h"

using namespace corvalen;

namespace {

constexpr CGFloat inf = infinity;
// With gap 8 its inner rectangle is (8, 8, 1000, 584), 992 points for two columns.
const CGRect small(0, 0, 1016, 600);

using Lengths = std::vector<CGFloat>;

}  // namespace

TEST(LayoutDistribute, SplitsByWeightWithinBoundsAndCorrectsTheLastFreeEntry) {
    const std::tuple<CGFloat, std::vector<double>, Lengths, Lengths, Lengths> cases[] = {
        {1000, {}, {}, {}, {}},
        {1000, {1, 1, 1}, {0, 0, 0}, {inf, inf, inf}, {333, 333, 334}},
        {1000, {1, 1}, {700, 0}, {inf, inf}, {700, 300}},
        {1000, {1, 1}, {0, 0}, {300, inf}, {300, 700}},
        {1000, {1, 1}, {0, 0}, {300, 400}, {300, 400}},
        {1000, {1, 1}, {600, 0}, {500, inf}, {600, 400}},
        // A minimum over the maximum wins even where the share lies beyond both.
        {1000, {3, 1}, {600, 0}, {500, inf}, {600, 400}},
        {1000, {0, 1}, {0, 0}, {inf, inf}, {0, 1000}},
        {1000, {-3, 1}, {100, 0}, {inf, inf}, {100, 900}},
        // The last free entry takes the rounding error: not one pinned at a bound.
        {1001, {1, 1, 1}, {0, 0, 0}, {inf, inf, 300}, {351, 350, 300}},
        {1001, {1, 1, 1}, {0, 0, 400}, {inf, inf, inf}, {301, 300, 400}},
        // Minima that do not fit beside 80 points per other entry shrink, again
        // when that leaves another entry without one.
        {500, {1, 1, 1}, {400, 300, 0}, {inf, inf, inf}, {240, 180, 80}},
        {300, {1, 1, 1}, {150, 150, 1}, {inf, inf, inf}, {110, 110, 80}},
        // Minima summing to 0 act as none, and nothing is then free to correct.
        {200, {1, 1, 1}, {0, 0, 0}, {inf, inf, inf}, {67, 67, 67}},
        {100, {1, 1, 1}, {500, 0, 0}, {inf, inf, inf}, {33, 33, 33}},
        {1000, {1, 1}, {}, {}, {500, 500}},
    };
    for (const auto& [total, weights, mins, maxs, lengths] : cases)
        EXPECT_EQ(Layout::distribute(total, weights, mins, maxs), lengths)
            << total << " over " << weights.size() << ", first minimum " << (mins.empty() ? 0 : mins[0]);
}

TEST(LayoutFrames, LoneWindowsAreCentredAtTheirScale) {
    EXPECT_TRUE(Layout().frames(display, 8, {}).empty());
    Layout lone = layoutOf({{7}});
    auto frame = [&](const WindowLimits& limits = {}) { return lone.frames(display, 8, limits).at(7); };
    EXPECT_EQ(lone.frames(display, 8, {}), (WindowFrames{{7, CGRect(293, 183, 854, 534)}}));
    EXPECT_EQ(frame({{7, {.minWidth = 1000}}}), CGRect(220, 183, 1000, 534));
    EXPECT_EQ(frame({{7, SizeLimits::fixed({601, 401})}}), CGRect(420, 250, 601, 401));
    // A minimum wider than the inner rectangle starts at its left edge.
    EXPECT_EQ(frame({{7, {.minWidth = 2000}}}), CGRect(8, 183, 2000, 534));

    lone.spotlight = 7;
    lone.area = Layout::Area{.width = 0.3, .height = 0.3, .windows = {7}};
    lone.singleOwner = 3;
    lone.singleScale = 0.9;
    EXPECT_EQ(frame(), CGRect(293, 183, 854, 534));
    lone.singleOwner = 7;
    lone.singleScale = 5;
    EXPECT_EQ(frame(), CGRect(8, 8, 1424, 884));
    lone.singleScale = 0.5;
    lone.singleHeight = 0.5;
    EXPECT_EQ(frame(), CGRect(364, 229, 712, 442));
    lone.singleHeight = 2;
    EXPECT_EQ(frame(), CGRect(364, 8, 712, 884));
}

TEST(LayoutFrames, ColumnsAndRowsShareTheSpaceByWeight) {
    Layout layout = layoutOf({{1}, {2, 3}});
    layout.columns[1].weights = {1, 3};
    EXPECT_EQ(layout.frames(small, 8, {}), (WindowFrames{{1, CGRect(8, 8, 496, 584)},
                                                         {2, CGRect(512, 8, 496, 144)},
                                                         {3, CGRect(512, 160, 496, 432)}}));
    // A stale Focus window is ignored and shelves nothing; a third of 1000
    // leaves its point to the last column.
    Layout three = layoutOf({{1}, {2}, {3}});
    three.spotlight = 99;
    EXPECT_TRUE(three.shelved().empty());
    WindowFrames thirds = three.frames(CGRect(0, 0, 1032, 600), 8, {});
    EXPECT_EQ(thirds.at(2), CGRect(349, 8, 333, 584));
    EXPECT_EQ(thirds.at(3), CGRect(690, 8, 334, 584));
    // Within the area (258, 154, 500, 292).
    layout.area = Layout::Area{.width = 0.5, .height = 0.5, .windows = {1, 2, 3}};
    EXPECT_EQ(layout.frames(small, 8, {}).at(1), CGRect(258, 154, 246, 292));
}

TEST(LayoutFrames, LimitsPinCentreAndFitTiles) {
    // Columns held at 300 and 400 in 1000 points start 150 in; rows held at 100
    // and 200 in 576 start 138 down; window 3 is narrower than its column.
    WindowLimits limits{{1, {.maxWidth = 300}},
                        {2, {.maxWidth = 400, .maxHeight = 100}},
                        {3, {.maxWidth = 350, .maxHeight = 200}}};
    EXPECT_EQ(layoutOf({{1}, {2, 3}}).frames(CGRect(0, 0, 1024, 600), 8, limits),
              (WindowFrames{{1, CGRect(158, 8, 300, 584)},
                            {2, CGRect(466, 146, 400, 100)},
                            {3, CGRect(491, 254, 350, 200)}}));
    // Only a maximum shared by the whole column holds it back; a minimum taller
    // than the space lets the frame overflow at the bottom.
    WindowFrames mixed =
        layoutOf({{1, 2}, {3}}).frames(small, 8, {{1, {.maxWidth = 300}}, {3, {.minHeight = 700}}});
    EXPECT_EQ(mixed.at(1), CGRect(106, 8, 300, 288));
    EXPECT_EQ(mixed.at(3), CGRect(512, 8, 496, 700));
    // A column minimum beyond the width shrinks to leave the other column 80 points.
    WindowFrames wide = layoutOf({{1}, {2}}).frames(small, 8, {{1, {.minWidth = 1200}}});
    EXPECT_EQ(wide.at(1), CGRect(8, 8, 1200, 584));
    EXPECT_EQ(wide.at(2), CGRect(928, 8, 80, 584));
}

TEST(LayoutFrames, FocusModeCentresTheSpotlightBesideAShelf) {
    // Inner (8, 8, 1500, 900): the spotlight is 900 wide, 300 points in.
    Layout layout = layoutOf({{1, 2}, {3, 4}});
    layout.spotlight = 3;
    EXPECT_EQ(layout.frames(CGRect(0, 0, 1516, 916), 8, {}), (WindowFrames{{3, CGRect(308, 177, 900, 563)},
                                                                           {1, CGRect(8, 176, 292, 183)},
                                                                           {2, CGRect(8, 367, 292, 183)},
                                                                           {4, CGRect(8, 558, 292, 183)}}));
    // The shelf sits beside the spotlight as fitted to its limits.
    WindowFrames narrow = layout.frames(CGRect(0, 0, 1516, 916), 8, {{3, {.maxWidth = 700}}});
    EXPECT_EQ(narrow.at(3), CGRect(408, 177, 700, 563));
    EXPECT_EQ(narrow.at(1).size.width, 392);

    const CGRect space(8, 8, 1424, 884);
    EXPECT_TRUE(Layout::shelfFrames(0, CGRect(300, 8, 800, 500), space, 8).empty());
    EXPECT_EQ(Layout::shelfFrames(1, CGRect(100, 8, 800, 500), space, 8).front(), CGRect(8, 400, 160, 100));
    EXPECT_EQ(Layout::shelfFrames(1, CGRect(900, 8, 500, 500), space, 8).front(), CGRect(8, 319, 420, 263));
    // Ten cards share the height: floor((884 - 9 x 8) / 10) = 81.
    EXPECT_EQ(Layout::shelfFrames(10, CGRect(300, 8, 800, 500), space, 8).back(), CGRect(8, 810, 284, 81));
}
