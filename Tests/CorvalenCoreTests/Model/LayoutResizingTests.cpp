#include <gtest/gtest.h>

#include "CorvalenCoreTests/CoreTesting.h"

using namespace corvalen;

namespace {

// The default centred window on the display measures 854 x 534.
constexpr double measuredWidth = 854.0 / 1424, measuredHeight = 534.0 / 884;

// A lone window that owns the single-window sizes.
Layout ownedSingle(double scale, std::optional<double> height) {
    Layout layout = layoutOf({{1}});
    layout.singleOwner = 1;
    layout.singleScale = scale;
    layout.singleHeight = height;
    return layout;
}

CGFloat widthOf(const Layout& layout, const WindowLimits& limits) {
    return layout.frames(display, gap, limits).at(1).size.width;
}

}  // namespace

TEST(LayoutAdjust, SetsOneShareWithinItsBoundsAndScalesTheRest) {
    Shares shares{1, 1};
    EXPECT_TRUE(Layout::adjust(shares, 0, 0.5));
    EXPECT_DOUBLE_EQ(shares[0], 0.88);
    EXPECT_DOUBLE_EQ(shares[1], 0.12);
    EXPECT_FALSE(Layout::adjust(shares, 0, 0.1));      // at the ceiling already
    EXPECT_FALSE(Layout::adjust(shares, 0, 0.00005));  // negligible
    EXPECT_FALSE(Layout::adjust(shares, 2, 0.1));

    // With nine shares the ceiling 1 - 8 x 0.12 = 0.04 lies below the floor, and wins;
    // but a share above it is not grown down to it.
    Shares nine(9, 1.0);
    EXPECT_FALSE(Layout::adjust(nine, 0, 0.5));
    EXPECT_EQ(nine, Shares(9, 1.0));
    EXPECT_TRUE(Layout::adjust(nine, 0, -0.05));
    EXPECT_NEAR(nine[0], 0.04, 1e-12);
    EXPECT_NEAR(nine[8], 0.12, 1e-12);
}

TEST(LayoutAdjust, NeverLeavesAShareAtNothing) {
    // From ten shares on the ceiling is 0 or below: the share would vanish.
    for (std::size_t count : {10, 40}) {
        Shares many(count, 1.0);
        EXPECT_FALSE(Layout::adjust(many, 3, 0.1));
        EXPECT_EQ(many, Shares(count, 1.0));
    }
    // Neither do amounts that are no numbers, nor shares no proper shares.
    Shares shares{1, 1};
    EXPECT_FALSE(Layout::adjust(shares, 0, notANumber));
    Shares huge{1e308, 1e308};
    EXPECT_FALSE(Layout::adjust(huge, 0, 0.1));
    Shares lopsided{1, 1e-320, 1e300};  // the middle one would scale to 0
    EXPECT_FALSE(Layout::adjust(lopsided, 0, 0.2));
    EXPECT_EQ(lopsided, (Shares{1, 1e-320, 1e300}));
}

TEST(LayoutResize, GrowsTheColumnAndTheRowOfATiledWindow) {
    Layout layout = layoutOf({{1, 2}, {3}});
    EXPECT_TRUE(layout.resize(2, 0.08));
    EXPECT_DOUBLE_EQ(layout.columns[0].weight, 0.58);
    EXPECT_DOUBLE_EQ(layout.columns[1].weight, 0.42);
    EXPECT_DOUBLE_EQ(layout.columns[0].weights[1], 0.58);

    // One dimension: the other axis stays.
    layout = layoutOf({{1, 2}, {3}});
    EXPECT_TRUE(layout.resize(1, 0.1, true, display, gap));
    EXPECT_EQ(layout.columns[0].weights, (Shares{1, 1}));
    EXPECT_TRUE(layout.resize(1, 0.1, false, display, gap));
    EXPECT_DOUBLE_EQ(layout.columns[0].weights[0], 0.6);
    EXPECT_FALSE(layout.resize(3, 0.1, false, display, gap));
}

TEST(LayoutResize, ScalesACentredWindowAndTakesItsSizesOver) {
    // The owner at full width cannot grow; a window without them starts from the defaults.
    Layout layout = ownedSingle(1, std::nullopt);
    EXPECT_FALSE(layout.resize(1, 0.08));
    EXPECT_EQ(layout, ownedSingle(1, std::nullopt));
    layout.singleOwner.reset();
    layout.singleHeight = 0.9;
    EXPECT_TRUE(layout.resize(1, 0.08));
    EXPECT_EQ(layout, ownedSingle(0.6 + 0.08, std::nullopt));

    // The take-over stays even when the change itself is negligible.
    layout.singleOwner = 7;
    EXPECT_FALSE(layout.resize(1, 0.00005));
    EXPECT_EQ(layout, ownedSingle(0.6, std::nullopt));

    // The Focus window is centred too: its fractions change, down to the least, not the shares.
    layout = layoutOf({{1}, {2}});
    layout.spotlight = 2;
    EXPECT_TRUE(layout.resize(2, -0.5));
    EXPECT_DOUBLE_EQ(layout.singleScale, 0.2);
    EXPECT_FALSE(layout.resize(2, -0.1));
    EXPECT_EQ(columnWeights(layout), (Shares{1, 1}));
}

TEST(LayoutResize, KeepsTheProportionsOfAnOwnedHeight) {
    Layout layout = ownedSingle(0.5, 0.4);
    EXPECT_TRUE(layout.resize(1, 0.1));
    EXPECT_DOUBLE_EQ(layout.singleScale, 0.6);
    EXPECT_DOUBLE_EQ(*layout.singleHeight, 0.48);

    // The height at its ceiling holds the width back, and then nothing grows.
    layout = ownedSingle(0.5, 0.9);
    EXPECT_TRUE(layout.resize(1, 0.3));
    EXPECT_DOUBLE_EQ(layout.singleScale, 0.5 / 0.9);
    EXPECT_DOUBLE_EQ(*layout.singleHeight, 1);
    EXPECT_FALSE(layout.resize(1, 0.3));

    // Likewise at its floor.
    layout = ownedSingle(0.5, 0.2);
    EXPECT_TRUE(layout.resize(1, -0.3));
    EXPECT_DOUBLE_EQ(layout.singleScale, 0.375);
    EXPECT_DOUBLE_EQ(*layout.singleHeight, 0.15);

    // A height measured below the floor (a lone window on a tall, narrow display) never
    // turns a shrink into a grow; a grow takes it back into range.
    layout = ownedSingle(0.65, 0.117);
    EXPECT_FALSE(layout.resize(1, -0.05));
    EXPECT_EQ(layout, ownedSingle(0.65, 0.117));
    EXPECT_TRUE(layout.resize(1, 0.05));
    EXPECT_DOUBLE_EQ(*layout.singleHeight, 0.15);
}

TEST(LayoutResize, OneDimensionFixesTheHeightOfACentredWindow) {
    Layout layout = layoutOf({{1}});
    EXPECT_TRUE(layout.resize(1, 0.1, true, display, gap));
    EXPECT_EQ(layout, ownedSingle(measuredWidth + 0.1, measuredHeight));
    // Pushing edges: right and up grow it, left and down shrink it.
    EXPECT_TRUE(layout.resize(1, Direction::left, 0.1, display, gap));
    EXPECT_NEAR(layout.singleScale, measuredWidth, 0.001);
    EXPECT_TRUE(layout.resize(1, Direction::down, 1, display, gap));
    EXPECT_DOUBLE_EQ(*layout.singleHeight, Layout::singleHeightRange.lowerBound);
    EXPECT_TRUE(layout.resize(1, Direction::up, 0.1, display, gap));
    EXPECT_NEAR(*layout.singleHeight, 0.25, 0.001);

    // At full size a grow is reported as none; without room inside the gap nothing is measured.
    layout = ownedSingle(1, 1);
    EXPECT_FALSE(layout.resize(1, 0.1, true, display, gap));
    EXPECT_FALSE(layout.resize(1, -0.1, true, CGRect(0, 0, 16, 900), gap));
    EXPECT_EQ(layout, ownedSingle(1, 1));
}

TEST(LayoutResize, PushesTheEdgeFacingTheDirection) {
    // The rightmost column moves its left edge instead, taking from its left neighbour.
    Layout layout = layoutOf({{1}, {2}, {3}});
    EXPECT_TRUE(layout.resize(3, Direction::right, 0.05, display, gap));
    EXPECT_EQ(columnWeights(layout)[0], 1);
    EXPECT_DOUBLE_EQ(columnWeights(layout)[1], 1.15);
    EXPECT_DOUBLE_EQ(columnWeights(layout)[2], 0.85);

    // In a stack, down moves the boundary of the top window and the top edge of the bottom one.
    for (uint32_t window : {1, 2}) {
        layout = layoutOf({{1, 2}});
        EXPECT_FALSE(layout.resize(window, Direction::right, 0.05, display, gap));
        EXPECT_TRUE(layout.resize(window, Direction::down, 0.05, display, gap));
        EXPECT_EQ(layout.columns[0].weights, (Shares{1.1, 0.9}));
    }

    // A neighbour at its floor gives nothing; the amount stops at the floor.
    layout = Layout({Column({1}, {}, 0.88), Column({2}, {}, 0.12)});
    EXPECT_FALSE(layout.resize(1, Direction::right, 0.05, display, gap));
    EXPECT_TRUE(layout.resize(1, Direction::left, 0.9, display, gap));
    EXPECT_DOUBLE_EQ(columnWeights(layout)[0], 0.12);
}

TEST(LayoutResize, ZeroOrMeaninglessAmountsChangeNothing) {
    for (double amount : {0.0, notANumber}) {
        for (Layout layout : {layoutOf({{1, 2}, {3}}), layoutOf({{1}})}) {
            const Layout before = layout;
            EXPECT_FALSE(layout.resize(1, amount));
            EXPECT_FALSE(layout.resize(1, amount, true, display, gap));
            EXPECT_FALSE(layout.resize(1, Direction::up, amount, display, gap));
            EXPECT_FALSE(layout.resize(1, amount, display, gap, {}));
            EXPECT_FALSE(layout.resize(1, Direction::right, amount, display, gap, {}));
            EXPECT_EQ(layout, before);
        }
    }
}

TEST(LayoutResizeVisibly, StepsOverWhatAMinimumWidthSwallows) {
    // Window 1 is held at 900 points though its share is 708.
    const WindowLimits limits{{1, SizeLimits{.minWidth = 900}}};
    Layout layout = layoutOf({{1}, {2}});
    EXPECT_TRUE(layout.resize(1, 0.08, display, gap, limits));
    // One full step of 0.08 x 1416 = 113 points beyond the minimum.
    EXPECT_NEAR(widthOf(layout, limits), 900 + 113, 1);

    // Shrinking it shows at no amount.
    layout = layoutOf({{1}, {2}});
    EXPECT_FALSE(layout.resize(1, -0.08, display, gap, limits));
    EXPECT_EQ(layout, layoutOf({{1}, {2}}));
}

TEST(LayoutResizeVisibly, StopsTheSharesWhereAMaximumWidthHolds) {
    // Window 1 may grow to 750 points only: the shares go no further than that needs.
    WindowLimits limits{{1, SizeLimits{.maxWidth = 750}}};
    Layout layout = layoutOf({{1}, {2}});
    EXPECT_TRUE(layout.resize(1, 0.08, display, gap, limits));
    EXPECT_EQ(widthOf(layout, limits), 750);
    EXPECT_NEAR(layout.columns[0].weight, 749.5 / 1416, 0.0005);

    // Held at its maximum already, a push that would only widen it is refused,
    // where the plain push would still move the shares.
    limits[1].maxWidth = 708;
    layout = layoutOf({{1}, {2}});
    EXPECT_FALSE(layout.resize(1, Direction::right, 0.05, display, gap, limits));
    EXPECT_EQ(layout, layoutOf({{1}, {2}}));
    EXPECT_TRUE(layout.resize(1, Direction::right, 0.05, display, gap));
}

// In a stack of nine no row share can grow; the window grows by its column alone, never
// shorter than it was.
TEST(LayoutResizeVisibly, AGrowInAStackOfNineWidensTheWindowWithoutShorteningIt) {
    Layout layout = layoutOf({{1}, {2, 3, 4, 5, 6, 7, 8, 9, 10}});
    const CGRect before = layout.frames(display, gap, {}).at(10);
    EXPECT_TRUE(layout.resize(10, 0.08, display, gap, {}));
    const CGRect after = layout.frames(display, gap, {}).at(10);
    EXPECT_GT(after.width(), before.width());
    EXPECT_EQ(after.height(), before.height());
}

TEST(LayoutResizeVisibly, SearchesTheColumnsThenTheRowsOfAStack) {
    Layout layout = layoutOf({{1, 2}, {3}});
    Layout::FrameTally tally;
    EXPECT_TRUE(layout.resize(2, 0.08, display, gap, {}, &tally));
    EXPECT_EQ(tally.searches, 2);
    EXPECT_GT(layout.columns[0].weight, 0.55);
    EXPECT_GT(layout.columns[0].weights[1], 0.55);

    layout = layoutOf({{1}});
    EXPECT_TRUE(layout.resize(1, 0.08, display, gap, {}));
    EXPECT_NEAR(layout.singleScale, 0.68, 0.001);
    EXPECT_FALSE(layout.resize(9, 0.08, display, gap, {}));
}

// Four columns whose minima of 520 points crowd 1314: each minimum is scaled to 328, every
// share of 328.5 rounds up to 329, and the rightmost column takes the remainder down to 327.
// Any narrower share pins that column at its scaled minimum of 328, a point wider: neither a
// shrink nor the push that shrinks the window shows it narrower, and a point wider is no
// shrink. The rows still shrink it.
TEST(LayoutResizeVisibly, NeverShowsAShrinkWiderOnAColumnCrowdedBelowItsMinimum) {
    const CGRect narrow(0, 0, 1354, 900);
    const SizeLimits wide{.minWidth = 520};
    const WindowLimits limits{{1, wide}, {2, wide}, {3, wide}, {5, wide}};
    const Layout crowded = layoutOf({{1}, {2}, {3}, {4, 5}});
    const CGSize before = crowded.frames(narrow, gap, limits).at(4).size;
    ASSERT_EQ(before.width, 327);

    Layout layout = crowded;
    EXPECT_TRUE(layout.resize(4, -0.08, narrow, gap, limits));
    const CGSize after = layout.frames(narrow, gap, limits).at(4).size;
    EXPECT_EQ(after.width, before.width);
    EXPECT_LT(after.height, before.height);
    EXPECT_EQ(columnWeights(layout), columnWeights(crowded));

    layout = crowded;
    EXPECT_FALSE(layout.resize(4, Direction::right, 0.05, narrow, gap, limits));
    EXPECT_EQ(layout, crowded);
    // Pushing its left edge left still widens it.
    EXPECT_TRUE(layout.resize(4, Direction::left, 0.05, narrow, gap, limits));
    EXPECT_GT(layout.frames(narrow, gap, limits).at(4).size.width, before.width);
}
