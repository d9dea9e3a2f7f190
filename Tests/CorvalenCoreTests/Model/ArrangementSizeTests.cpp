#include <gtest/gtest.h>

#include "CorvalenCore/ArrangementSize.h"
#include "CorvalenCoreTests/CoreTesting.h"

using namespace corvalen;

namespace {

using Side = Layout::Handle::Side;
using Handle = Layout::Handle;

Layout drag(const Layout& layout, uint32_t window, Handle handle, CGPoint to,
            const WindowLimits& limits = {}) {
    std::optional<Layout> result = layout.dragged(window, handle, to, display, gap, limits);
    EXPECT_TRUE(result);
    return result.value_or(layout);
}

CGRect frameOf(const Layout& layout, uint32_t window, const WindowLimits& limits = {}) {
    return layout.frames(display, gap, limits).at(window);
}

}  // namespace

TEST(ArrangementSize, CountsEightyPointsOrTheLearnedMinimum) {
    const WindowLimits limits{{2, SizeLimits{.minWidth = 300, .minHeight = 50}},
                              {3, SizeLimits{.minHeight = 500}}};
    ArrangementSize size = ArrangementSize::least(layoutOf({{1, 2}, {3}}), gap, limits);
    EXPECT_EQ(size.columnWidths, (std::vector<CGFloat>{300, 80}));
    EXPECT_EQ(size.rowHeights, (std::vector<std::vector<CGFloat>>{{80, 80}, {500}}));
    EXPECT_EQ(size.width, 388);
    EXPECT_EQ(size.height, 500);
    EXPECT_EQ(ArrangementSize::least(Layout(), gap, {}).width, 0);
}

TEST(LayoutIsOuter, TellsTheEdgesOfTheWholeArrangement) {
    const Layout layout = layoutOf({{1, 2}, {3}});
    EXPECT_TRUE(layout.isOuterHorizontal(1, Side::low) && layout.isOuterVertical(1, Side::low));
    EXPECT_FALSE(layout.isOuterHorizontal(1, Side::high) || layout.isOuterVertical(1, Side::high));
    EXPECT_TRUE(layout.isOuterVertical(3, Side::low) && layout.isOuterVertical(3, Side::high));
    EXPECT_FALSE(layout.isOuterHorizontal(9, Side::low) || layout.isOuterVertical(9, Side::low));
    const Layout stack = layoutOf({{1, 2}});
    EXPECT_TRUE(stack.isOuterHorizontal(2, Side::low) && stack.isOuterHorizontal(2, Side::high));
}

// Drags outside an arrangement or of a missing window: see LayoutProperties.
TEST(LayoutDragged, IsNoneWithoutRoomOrWithAPointerNowhere) {
    const Handle right{.horizontal = Side::high};
    const Layout layout = layoutOf({{1}, {2}});
    // Never weights that are no numbers.
    EXPECT_FALSE(layout.dragged(2, right, {900, 450}, CGRect(0, 0, 16, 900), gap, {}));
    EXPECT_FALSE(layout.dragged(2, right, {900, 450}, CGRect(0, 0, 900, 10), gap, {}));
    EXPECT_FALSE(layout.dragged(2, right, {notANumber, 450}, display, gap, {}));
    // Columns with no width in the area cannot be split.
    Layout crowded;
    for (uint32_t window = 1; window <= 20; ++window)
        crowded.columns.emplace_back(std::vector<uint32_t>{window});
    EXPECT_FALSE(crowded.dragged(5, {.horizontal = Side::low}, {40, 300}, CGRect(0, 0, 100, 900), gap, {}));
}

TEST(LayoutDragged, AnOuterEdgeResizesTheCentredArea) {
    const Layout layout = layoutOf({{1}, {2}});
    const Handle right{.horizontal = Side::high};

    // 1000 points wide: the dragged column gives up all 424 of them.
    Layout dragged = drag(layout, 2, right, {1220, 300});
    EXPECT_NEAR(dragged.area->width, 1000.0 / 1424, 1e-12);
    EXPECT_EQ(dragged.area->height, 1);
    EXPECT_EQ(dragged.area->windows, (std::set<uint32_t>{1, 2}));
    EXPECT_EQ(frameOf(dragged, 1).size.width, 708);
    EXPECT_EQ(frameOf(dragged, 2).maxX(), 1220);
    EXPECT_NEAR(dragged.columns[0].weight + dragged.columns[1].weight, 2, 1e-12);

    // Toward the centre the column keeps its least width, learned or 80.
    dragged = drag(layout, 2, right, {750, 300});
    EXPECT_EQ(frameOf(dragged, 2).size.width, 80);
    const WindowLimits limits{{2, SizeLimits{.minWidth = 300}}};
    dragged = drag(layout, 2, right, {750, 300}, limits);
    EXPECT_EQ(frameOf(dragged, 2, limits).size.width, 300);

    // Out past the display the area is full again and goes.
    EXPECT_EQ(drag(dragged, 2, right, {5000, 300}).area, std::nullopt);
}

TEST(LayoutDragged, ABottomEdgeResizesItsColumnsRowsAndTheAreaHeight) {
    // 600 points high: the bottom row of the first column gives up 284 of them.
    const Layout layout = layoutOf({{1, 2}, {3}});
    Layout dragged = drag(layout, 2, {.vertical = Side::high}, {300, 750});
    EXPECT_EQ(dragged.area->width, 1);
    EXPECT_NEAR(dragged.area->height, 600.0 / 884, 1e-12);
    EXPECT_EQ(frameOf(dragged, 1).size.height, 438);
    EXPECT_EQ(frameOf(dragged, 2).maxY(), 750);
    EXPECT_EQ(columnWeights(dragged), columnWeights(layout));

    // Never below the tallest column's least height, here 3 x 80 + 16.
    const Layout tall = layoutOf({{1}, {2, 3, 4}});
    dragged = drag(tall, 1, {.vertical = Side::low}, {300, 440});
    EXPECT_NEAR(dragged.area->height, 256.0 / 884, 1e-12);
}

TEST(LayoutDragged, AnInnerEdgeMovesTheSplitWithinItsNeighbours) {
    const Layout layout = layoutOf({{1}, {2}, {3}});
    // The left edge of 2 to x = 400: column 1 becomes 384 of the pair's 938.67 points.
    Layout dragged = drag(layout, 2, {.horizontal = Side::low}, {400, 300});
    EXPECT_EQ(frameOf(dragged, 2).minX(), 400);
    EXPECT_NEAR(dragged.columns[0].weight + dragged.columns[1].weight, 2, 1e-12);
    EXPECT_EQ(dragged.columns[2].weight, 1);
    EXPECT_EQ(dragged.area, std::nullopt);
    // The right edge of 1 to the same place ends the same.
    Layout same = drag(layout, 1, {.horizontal = Side::high}, {392, 300});
    EXPECT_NEAR(same.columns[0].weight, dragged.columns[0].weight, 1e-12);

    // Neither neighbour goes below its least width.
    const WindowLimits limits{{1, SizeLimits{.minWidth = 200}}};
    dragged = drag(layout, 2, {.horizontal = Side::low}, {20, 300}, limits);
    EXPECT_EQ(frameOf(dragged, 1, limits).size.width, 200);
    dragged = drag(layout, 1, {.horizontal = Side::high}, {2000, 300});
    EXPECT_EQ(frameOf(dragged, 2).size.width, 80);

    // Rows likewise: the top edge of 2 to y = 208.
    const Layout stack = layoutOf({{1, 2, 3}, {4}});
    dragged = drag(stack, 2, {.vertical = Side::low}, {100, 208});
    EXPECT_EQ(frameOf(dragged, 2).minY(), 208);
    EXPECT_EQ(dragged.columns[0].weights[2], 1);
}

TEST(LayoutDragged, NeighboursWhoseMinimaDoNotFitKeepTheirShares) {
    // Window 2 has learned a minimum wider than the two columns together.
    const WindowLimits limits{{2, SizeLimits{.minWidth = 1000, .minHeight = 1000}}};
    const Layout layout = layoutOf({{1}, {2}, {3}});
    Layout dragged = drag(layout, 2, {.horizontal = Side::low}, {400, 300}, limits);
    EXPECT_EQ(columnWeights(dragged), (Shares{1, 1, 1}));

    const Layout stack = layoutOf({{1, 2}, {3}});
    dragged = drag(stack, 2, {.vertical = Side::low}, {100, 300}, limits);
    EXPECT_EQ(dragged.columns[0].weights, (Shares{1, 1}));
}

TEST(LayoutDragged, CornersResizeTheAreaOnTheirOuterAxes) {
    const Layout grid = layoutOf({{1, 2}, {3, 4}});
    const Handle bottomRight{.horizontal = Side::high, .vertical = Side::high};
    Layout dragged = drag(grid, 4, bottomRight, {1020, 650});
    EXPECT_NEAR(dragged.area->width, 600.0 / 1424, 1e-12);
    EXPECT_NEAR(dragged.area->height, 400.0 / 884, 1e-12);
    EXPECT_EQ(dragged.columns, grid.columns);

    // Down to the least size, and no smaller than a fifth of the rectangle.
    dragged = drag(grid, 4, bottomRight, {730, 455});
    EXPECT_EQ(dragged.area->width, Layout::smallestArea);
    EXPECT_EQ(dragged.area->height, Layout::smallestArea);

    // An outer right edge with an inner top edge: width from the pointer, rows split.
    dragged = drag(grid, 4, {.horizontal = Side::high, .vertical = Side::low}, {1020, 300});
    EXPECT_NEAR(dragged.area->width, 600.0 / 1424, 1e-12);
    EXPECT_EQ(dragged.area->height, 1);
    EXPECT_EQ(columnWeights(dragged), columnWeights(grid));
    EXPECT_NE(dragged.columns[1].weights, grid.columns[1].weights);
}

TEST(LayoutDragged, AHandleWithoutSidesKeepsOnlyAMatchingArea) {
    Layout layout = layoutOf({{1}, {2}});
    layout.area = Layout::Area{0.5, 0.5, {1, 2}};
    layout.singleOwner = 1;
    EXPECT_EQ(drag(layout, 1, {}, {0, 0}), layout);

    layout.area->windows = {1, 2, 3};
    Layout dragged = drag(layout, 1, {}, {0, 0});
    EXPECT_EQ(dragged.area, std::nullopt);
    EXPECT_EQ(dragged.singleOwner, 1u);
}
