#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "CorvalenCore/Layout.h"
#include "CorvalenCoreTests/LayoutTesting.h"

using namespace corvalen;

namespace {

using Shares = std::vector<double>;

// With gap 8 the inner rectangle is (8, 8, 1424, 884), and two columns share 1416 points.
const CGRect display(0, 0, 1440, 900);
constexpr CGFloat gap = 8;

Shares columnWeights(const Layout& layout) {
    Shares weights;
    for (const Column& column : layout.columns) weights.push_back(column.weight);
    return weights;
}

double sum(const Shares& shares) { return std::accumulate(shares.begin(), shares.end(), 0.0); }

// A lone window that owns the single-window sizes.
Layout ownedSingle(double scale, std::optional<double> height) {
    Layout layout = layoutOf({{1}});
    layout.singleOwner = 1;
    layout.singleScale = scale;
    layout.singleHeight = height;
    return layout;
}

CGFloat widthOf(const Layout& layout, uint32_t window, const WindowLimits& limits) {
    return layout.frames(display, gap, limits).at(window).size.width;
}

}  // namespace

TEST(LayoutAdjust, SetsOneShareAndScalesTheRest) {
    Shares shares{1, 1};
    EXPECT_TRUE(Layout::adjust(shares, 0, 0.5));
    EXPECT_DOUBLE_EQ(shares[0], 0.88);
    EXPECT_DOUBLE_EQ(shares[1], 0.12);

    shares = {1, 2, 1};
    EXPECT_TRUE(Layout::adjust(shares, 2, 0.25));
    EXPECT_DOUBLE_EQ(shares[2], 0.5);
    EXPECT_DOUBLE_EQ(shares[0], 0.5 / 3);
    EXPECT_DOUBLE_EQ(sum(shares), 1);

    // Already at the floor, a negligible change, one share, an index out of range.
    for (auto [given, index, delta] : {std::tuple{Shares{0.12, 0.88}, 0, -0.1},
                                       {Shares{1, 1}, 0, 0.00005},
                                       {Shares{1}, 0, 0.2},
                                       {Shares{1, 1}, 2, 0.2},
                                       {Shares{1, 1}, -1, 0.2}}) {
        Shares unchanged = given;
        EXPECT_FALSE(Layout::adjust(given, index, delta));
        EXPECT_EQ(given, unchanged);
    }
}

TEST(LayoutAdjust, NeverLeavesAShareAtNothing) {
    // With nine shares the ceiling 1 - 8 x 0.12 = 0.04 lies below the floor and wins.
    Shares nine(9, 1.0);
    EXPECT_TRUE(Layout::adjust(nine, 0, 0.5));
    EXPECT_NEAR(nine[0], 0.04, 1e-12);
    EXPECT_NEAR(nine[8], 0.12, 1e-12);

    // From ten on the ceiling is 0 or below: the share would vanish, so nothing changes.
    for (std::size_t count : {10, 12, 40}) {
        Shares many(count, 1.0);
        EXPECT_FALSE(Layout::adjust(many, 3, 0.1)) << count;
        EXPECT_EQ(many, Shares(count, 1.0));
    }

    // Amounts and shares that are no numbers or no proper shares change nothing.
    Shares shares{1, 1};
    EXPECT_FALSE(Layout::adjust(shares, 0, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(Layout::adjust(shares, 0, std::numeric_limits<double>::infinity()));
    Shares huge{1e308, 1e308};
    EXPECT_FALSE(Layout::adjust(huge, 0, 0.1));
    // A share so much smaller than the rest that it would scale to nothing.
    Shares lopsided{1, 1e-320, 1e300};
    EXPECT_FALSE(Layout::adjust(lopsided, 0, 0.2));
    EXPECT_EQ(lopsided, (Shares{1, 1e-320, 1e300}));
}

TEST(LayoutResize, GrowsTheColumnAndTheRow) {
    Layout layout = layoutOf({{1, 2}, {3}});
    EXPECT_TRUE(layout.resize(2, 0.08));
    EXPECT_DOUBLE_EQ(layout.columns[0].weight, 0.58);
    EXPECT_DOUBLE_EQ(layout.columns[0].weights[1], 0.58);
    EXPECT_DOUBLE_EQ(sum(columnWeights(layout)), 1);
    EXPECT_DOUBLE_EQ(sum(layout.columns[0].weights), 1);

    // A lone column has no width to take; a lone row no height.
    layout = layoutOf({{1, 2}});
    EXPECT_TRUE(layout.resize(1, -0.08));
    EXPECT_EQ(layout.columns[0].weight, 1);
    layout = layoutOf({{1}, {2}});
    EXPECT_TRUE(layout.resize(1, 0.08));
    EXPECT_EQ(layout.columns[0].weights, Shares{1});
    EXPECT_FALSE(layout.resize(9, 0.08));
}

TEST(LayoutResize, ScalesACentredWindowWithinItsBounds) {
    // The owner at full width cannot grow.
    Layout layout = ownedSingle(1, std::nullopt);
    EXPECT_FALSE(layout.resize(1, 0.08));
    EXPECT_EQ(layout, ownedSingle(1, std::nullopt));

    // Without an owner the window takes the defaults over and grows from them.
    layout.singleOwner.reset();
    layout.singleHeight = 0.9;
    EXPECT_TRUE(layout.resize(1, 0.08));
    EXPECT_DOUBLE_EQ(layout.singleScale, 0.68);
    EXPECT_EQ(layout.singleOwner, 1u);
    EXPECT_EQ(layout.singleHeight, std::nullopt);
    // The take-over stays even when the change itself is negligible.
    layout.singleOwner = 7;
    EXPECT_FALSE(layout.resize(1, 0.00005));
    EXPECT_EQ(layout.singleOwner, 1u);
    EXPECT_EQ(layout.singleScale, Layout::defaultSingleScale);

    // The Focus window is centred too: its fractions change, not the shares.
    layout = layoutOf({{1}, {2}});
    layout.spotlight = 2;
    EXPECT_TRUE(layout.resize(2, -0.2));
    EXPECT_DOUBLE_EQ(layout.singleScale, 0.4);
    EXPECT_EQ(columnWeights(layout), (Shares{1, 1}));
    // Down to the least scale, and there no further.
    EXPECT_TRUE(layout.resize(2, -0.3));
    EXPECT_DOUBLE_EQ(layout.singleScale, 0.2);
    EXPECT_FALSE(layout.resize(2, -0.3));
}

TEST(LayoutResize, KeepsTheProportionsOfAnOwnedHeight) {
    Layout layout = ownedSingle(0.5, 0.4);
    EXPECT_TRUE(layout.resize(1, 0.1));
    EXPECT_DOUBLE_EQ(layout.singleScale, 0.6);
    EXPECT_DOUBLE_EQ(*layout.singleHeight, 0.48);

    // The height reaching its ceiling holds the width back ...
    layout = ownedSingle(0.5, 0.9);
    EXPECT_TRUE(layout.resize(1, 0.3));
    EXPECT_DOUBLE_EQ(*layout.singleHeight, 1);
    EXPECT_DOUBLE_EQ(layout.singleScale, 0.5 / 0.9);
    // ... and there nothing grows further.
    EXPECT_FALSE(layout.resize(1, 0.3));

    // The height reaching its floor likewise.
    layout = ownedSingle(0.5, 0.2);
    EXPECT_TRUE(layout.resize(1, -0.3));
    EXPECT_DOUBLE_EQ(*layout.singleHeight, 0.15);
    EXPECT_DOUBLE_EQ(layout.singleScale, 0.375);
}

TEST(LayoutResizeOneDimension, FixesTheHeightOfACentredWindow) {
    // Not the owner: it is measured at the default 854 x 534 in 1424 x 884.
    Layout layout = layoutOf({{1}});
    EXPECT_TRUE(layout.resize(1, 0.1, true, display, gap));
    EXPECT_EQ(layout.singleOwner, 1u);
    EXPECT_DOUBLE_EQ(layout.singleScale, 854.0 / 1424 + 0.1);
    EXPECT_DOUBLE_EQ(*layout.singleHeight, 534.0 / 884);
    EXPECT_TRUE(layout.resize(1, -1, false, display, gap));
    EXPECT_DOUBLE_EQ(*layout.singleHeight, Layout::singleHeightRange.lowerBound);

    // At full size a grow changes nothing; it is still reported as none.
    layout = ownedSingle(1, 1);
    EXPECT_FALSE(layout.resize(1, 0.1, true, display, gap));
    EXPECT_EQ(layout, ownedSingle(1, 1));
    // A rectangle with no room left inside the gap measures nothing.
    EXPECT_FALSE(layout.resize(1, -0.1, true, CGRect(0, 0, 16, 900), gap));

    // Tiled windows move their shares along the one axis only.
    layout = layoutOf({{1, 2}, {3}});
    EXPECT_TRUE(layout.resize(1, 0.1, true, display, gap));
    EXPECT_DOUBLE_EQ(layout.columns[0].weight, 0.6);
    EXPECT_EQ(layout.columns[0].weights, (Shares{1, 1}));
    EXPECT_TRUE(layout.resize(1, 0.1, false, display, gap));
    EXPECT_DOUBLE_EQ(layout.columns[0].weights[0], 0.6);
    EXPECT_FALSE(layout.resize(3, 0.1, false, display, gap));
    EXPECT_FALSE(layoutOf({{1, 2}}).resize(1, 0.1, true, display, gap));
}

TEST(LayoutResizeToward, PushesTheFacingEdge) {
    // Into the neighbour, or, with none that way, the opposite edge follows.
    Layout layout = layoutOf({{1}, {2}, {3}});
    EXPECT_TRUE(layout.resize(3, Direction::right, 0.05, display, gap));
    EXPECT_EQ(columnWeights(layout)[0], 1);
    EXPECT_DOUBLE_EQ(columnWeights(layout)[1], 1.15);
    EXPECT_DOUBLE_EQ(columnWeights(layout)[2], 0.85);
    EXPECT_TRUE(layout.resize(1, Direction::right, 0.05, display, gap));
    EXPECT_DOUBLE_EQ(columnWeights(layout)[0], 1.15);
    EXPECT_DOUBLE_EQ(columnWeights(layout)[1], 1.0);

    // A stack: down grows the top window and shrinks the bottom one alike.
    layout = layoutOf({{1, 2}});
    EXPECT_FALSE(layout.resize(1, Direction::left, 0.05, display, gap));
    EXPECT_FALSE(layout.resize(1, Direction::right, 0.05, display, gap));
    EXPECT_TRUE(layout.resize(1, Direction::down, 0.05, display, gap));
    EXPECT_DOUBLE_EQ(layout.columns[0].weights[0], 1.1);
    layout = layoutOf({{1, 2}});
    EXPECT_TRUE(layout.resize(2, Direction::down, 0.05, display, gap));
    EXPECT_DOUBLE_EQ(layout.columns[0].weights[0], 1.1);
    EXPECT_DOUBLE_EQ(layout.columns[0].weights[1], 0.9);

    // A neighbour at its floor gives nothing; the amount is capped at the floor.
    layout = layoutOf({{1}, {2}});
    layout.columns[0].weight = 0.88;
    layout.columns[1].weight = 0.12;
    EXPECT_FALSE(layout.resize(1, Direction::right, 0.05, display, gap));
    EXPECT_TRUE(layout.resize(1, Direction::left, 0.9, display, gap));
    EXPECT_DOUBLE_EQ(columnWeights(layout)[0], 0.12);
}

TEST(LayoutResizeToward, GrowsACentredWindowRightAndUp) {
    Layout layout = layoutOf({{1}});
    EXPECT_TRUE(layout.resize(1, Direction::right, 0.1, display, gap));
    EXPECT_DOUBLE_EQ(layout.singleScale, 854.0 / 1424 + 0.1);
    layout = layoutOf({{1}});
    EXPECT_TRUE(layout.resize(1, Direction::left, 0.1, display, gap));
    EXPECT_DOUBLE_EQ(layout.singleScale, 854.0 / 1424 - 0.1);
    layout = layoutOf({{1}});
    EXPECT_TRUE(layout.resize(1, Direction::up, 0.1, display, gap));
    EXPECT_DOUBLE_EQ(*layout.singleHeight, 534.0 / 884 + 0.1);
    layout = layoutOf({{1}});
    EXPECT_TRUE(layout.resize(1, Direction::down, 0.1, display, gap));
    EXPECT_DOUBLE_EQ(*layout.singleHeight, 534.0 / 884 - 0.1);
}

TEST(LayoutResize, ZeroOrMeaninglessAmountsChangeNothing) {
    const Layout tiled = layoutOf({{1, 2}, {3}});
    const Layout single = layoutOf({{1}});
    for (double amount :
         {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        for (Layout layout : {tiled, single}) {
            const Layout before = layout;
            EXPECT_FALSE(layout.resize(1, amount));
            EXPECT_FALSE(layout.resize(1, amount, true, display, gap));
            EXPECT_FALSE(layout.resize(1, amount, false, display, gap));
            EXPECT_FALSE(layout.resize(1, Direction::right, amount, display, gap));
            EXPECT_FALSE(layout.resize(1, amount, display, gap, {}));
            EXPECT_FALSE(layout.resize(1, Direction::up, amount, display, gap, {}));
            EXPECT_EQ(layout, before);
        }
    }
}

TEST(LayoutResizeVisibly, StepsOverWhatAMinimumWidthSwallows) {
    // Window 1 is held at 900 points though its share is 708.
    const WindowLimits limits{{1, SizeLimits{.minWidth = 900}}};
    Layout layout = layoutOf({{1}, {2}});
    ASSERT_EQ(widthOf(layout, 1, limits), 900);

    Layout::FrameTally tally;
    EXPECT_TRUE(layout.resize(1, 0.08, display, gap, limits, &tally));
    // One full step of 0.08 x 1416 = 113 points beyond the minimum.
    EXPECT_NEAR(widthOf(layout, 1, limits), 900 + 113, 1);
    EXPECT_NEAR(layout.columns[0].weight, 901.0 / 1416 + 0.08, 0.001);
    EXPECT_EQ(tally.searches, 1);
    EXPECT_EQ(tally.mostInOneSearch, 44);

    // Shrinking it shows nothing at any amount.
    layout = layoutOf({{1}, {2}});
    EXPECT_FALSE(layout.resize(1, -0.08, display, gap, limits));
    EXPECT_EQ(layout, layoutOf({{1}, {2}}));
}

TEST(LayoutResizeVisibly, StopsTheSharesWhereAMaximumWidthHolds) {
    // Window 1 may grow to 750 points only: the shares go no further than that needs.
    WindowLimits limits{{1, SizeLimits{.maxWidth = 750}}};
    Layout layout = layoutOf({{1}, {2}});
    EXPECT_TRUE(layout.resize(1, 0.08, display, gap, limits));
    EXPECT_EQ(widthOf(layout, 1, limits), 750);
    EXPECT_NEAR(layout.columns[0].weight, 749.5 / 1416, 0.0005);

    // Held at its maximum already, a push that would only widen it is refused,
    // while the plain push would still move the shares.
    limits[1].maxWidth = 708;
    layout = layoutOf({{1}, {2}});
    Layout::FrameTally tally;
    EXPECT_FALSE(layout.resize(1, Direction::right, 0.05, display, gap, limits, &tally));
    EXPECT_EQ(layout, layoutOf({{1}, {2}}));
    EXPECT_LE(tally.mostInOneSearch, 44);
    EXPECT_TRUE(layout.resize(1, Direction::right, 0.05, display, gap));
}

TEST(LayoutResizeVisibly, SearchesColumnsThenRowsOfAStack) {
    Layout layout = layoutOf({{1, 2}, {3}});
    Layout::FrameTally tally;
    EXPECT_TRUE(layout.resize(2, 0.08, display, gap, {}, &tally));
    EXPECT_EQ(tally.searches, 2);
    EXPECT_LE(tally.mostInOneSearch, 44);
    EXPECT_GT(layout.columns[0].weight, 0.55);
    EXPECT_GT(layout.columns[0].weights[1], 0.55);

    // A centred window goes through its fractions; a missing one changes nothing.
    layout = layoutOf({{1}});
    EXPECT_TRUE(layout.resize(1, 0.08, display, gap, {}));
    EXPECT_NEAR(layout.singleScale, 0.68, 0.001);
    EXPECT_FALSE(layout.resize(9, 0.08, display, gap, {}));
    EXPECT_FALSE(layout.resize(9, Direction::left, 0.08, display, gap, {}));
}
