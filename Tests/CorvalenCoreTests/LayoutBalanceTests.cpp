#include <gtest/gtest.h>

#include <limits>

#include "CorvalenCore/Layout.h"
#include "CorvalenCoreTests/LayoutTesting.h"

using namespace corvalen;

namespace {

using Shares = std::vector<double>;

// With gap 8 the inset area is 1424 x 884.
const CGRect display(0, 0, 1440, 900);
constexpr CGFloat gap = 8;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(LayoutBalance, EvensEverythingOutButKeepsFocusMode) {
    Layout layout({Column({1, 2, 3}, {{2, 1, 1}}, 1.6), Column({4}, {}, 0.4)}, 1);
    layout.singleHeight = 0.5;
    layout.singleOwner = 4;
    layout.spotlight = 2;
    layout.area = Layout::Area{0.5, 0.5, {1, 2, 3, 4}};
    layout.balance();
    Layout expected = layoutOf({{1, 2, 3}, {4}});
    expected.spotlight = 2;
    EXPECT_EQ(layout, expected);
}

TEST(LayoutSpotlight, TogglesFocusModeAndShelvesTheOthers) {
    Layout layout = layoutOf({{1, 2}, {3}});
    EXPECT_FALSE(layout.toggleSpotlight(9));
    EXPECT_TRUE(layout.shelved().empty());
    EXPECT_TRUE(layout.toggleSpotlight(2));
    EXPECT_EQ(layout.shelved(), (std::vector<uint32_t>{1, 3}));
    // Any window ends it, even one that is not there.
    EXPECT_TRUE(layout.toggleSpotlight(9));
    EXPECT_EQ(layout, layoutOf({{1, 2}, {3}}));

    // A lone window has no Focus mode; a stale Focus window shelves nothing.
    Layout single = layoutOf({{1}});
    EXPECT_FALSE(single.toggleSpotlight(1));
    layout.spotlight = 7;
    EXPECT_TRUE(layout.shelved().empty());
}

TEST(LayoutAdopt, TakesACentredSizeAsFractions) {
    Layout layout = layoutOf({{1}});
    EXPECT_TRUE(layout.adopt(1, {712, 442}, display, gap));
    EXPECT_EQ(layout.singleOwner, 1u);
    EXPECT_EQ(layout.frames(display, gap, {}).at(1), CGRect(364, 229, 712, 442));

    // Within the tolerance no change is reported, but the new fractions are kept.
    EXPECT_FALSE(layout.adopt(1, {715, 442}, display, gap));
    EXPECT_DOUBLE_EQ(layout.singleScale, 715.0 / 1424);

    // Clamped to the bounds; without room inside the gap sizes count as fractions.
    EXPECT_TRUE(layout.adopt(1, {142, 5000}, display, gap));
    EXPECT_EQ(layout.singleScale, 0.2);
    EXPECT_EQ(layout.singleHeight, 1);
    EXPECT_TRUE(layout.adopt(1, {0.5, 0.1}, CGRect(0, 0, 16, 16), gap));
    EXPECT_EQ(layout.singleScale, 0.5);
    EXPECT_EQ(layout.singleHeight, 0.15);

    // A size that is no size changes nothing.
    for (CGSize size : {CGSize{notANumber, 400}, CGSize{400, notANumber}}) {
        Layout single = layoutOf({{1}});
        EXPECT_FALSE(single.adopt(1, size, display, gap));
        EXPECT_EQ(single, layoutOf({{1}}));
    }
}

TEST(LayoutAdopt, TakesATiledSizeAsShares) {
    // 0.7 of the 1416 points the two columns share.
    Layout layout = layoutOf({{1}, {2}});
    EXPECT_TRUE(layout.adopt(1, {0.7 * 1416, 400}, display, gap));
    EXPECT_NEAR(layout.columns[0].weight, 0.7, 1e-12);
    EXPECT_NEAR(layout.columns[1].weight, 0.3, 1e-12);
    EXPECT_FALSE(layout.adopt(1, {0.7 * 1416, 400}, display, gap));

    // Rows share the height less their gaps; an arrangement area is the room.
    layout = layoutOf({{1, 2}, {3}});
    layout.area = Layout::Area{0.5, 0.5, {1, 2, 3}};
    EXPECT_TRUE(layout.adopt(2, {0.25 * (712 - 8), 0.75 * (442 - 8)}, display, gap));
    EXPECT_NEAR(layout.columns[0].weight, 0.25, 1e-12);
    EXPECT_NEAR(layout.columns[0].weights[1], 0.75, 1e-12);
    EXPECT_EQ(layout.singleOwner, std::nullopt);
}

TEST(LayoutMaxColumns, OneColumnPer800PointsUpToFour) {
    EXPECT_EQ(Layout::maxColumns(1599), 1);
    EXPECT_EQ(Layout::maxColumns(1600), 2);
    EXPECT_EQ(Layout::maxColumns(2400), 3);
    EXPECT_EQ(Layout::maxColumns(5120), 4);
    EXPECT_EQ(Layout::maxColumns(0), 1);
    EXPECT_EQ(Layout::maxColumns(1e300), 4);
    EXPECT_EQ(Layout::maxColumns(notANumber), 1);
}
