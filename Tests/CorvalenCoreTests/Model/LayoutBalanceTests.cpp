#include <gtest/gtest.h>

#include "CorvalenCoreTests/CoreTesting.h"

using namespace corvalen;

// Tidy and the Focus toggle are checked step by step in LayoutProperties.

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

