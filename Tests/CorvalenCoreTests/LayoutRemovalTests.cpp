#include <gtest/gtest.h>

#include "CorvalenCore/Layout.h"
#include "CorvalenCore/Placeholder.h"
#include "CorvalenCoreTests/LayoutTesting.h"

using namespace corvalen;

namespace {

using Shares = std::vector<double>;

const uint32_t placeholder = Placeholder::id(0);

// [[1],[2,3]] with distinct shares, so that a share that moves is noticed.
Layout weighted() {
    Layout layout = layoutOf({{1}, {2, 3}});
    layout.columns[0].weight = 1.5;
    layout.columns[1].weight = 0.5;
    layout.columns[1].weights = {2, 3};
    return layout;
}

// The grid a placeholder made when it joined three columns.
Layout gridFromPlaceholder() {
    Layout layout = layoutOf({{1}, {2}, {3}});
    layout.insert(placeholder, std::nullopt, 3, {}, std::nullopt);
    return layout;
}

}  // namespace

TEST(LayoutRemove, TakesTheWindowAndItsShareOut) {
    Layout layout = weighted();
    EXPECT_FALSE(layout.remove(9));
    EXPECT_EQ(layout, weighted());

    EXPECT_TRUE(layout.remove(2));
    EXPECT_EQ(shapeOf(layout), (Shape{{1}, {3}}));
    EXPECT_EQ(layout.columns[1].weights, Shares{3});
    EXPECT_EQ(layout.columns[1].weight, 0.5);

    // The only window of a column takes the column with it; the others keep their weights.
    layout = weighted();
    EXPECT_TRUE(layout.remove(1));
    EXPECT_EQ(shapeOf(layout), (Shape{{2, 3}}));
    EXPECT_EQ(layout.columns[0].weight, 0.5);
    EXPECT_EQ(layout.columns[0].weights, (Shares{2, 3}));
}

TEST(LayoutRemove, EndsFocusModeAndForgetsTheOwnersSize) {
    Layout layout = weighted();
    layout.spotlight = 1;
    layout.singleOwner = 2;
    layout.singleScale = 0.9;
    layout.singleHeight = 0.5;
    layout.area = Layout::Area{0.5, 0.5, {1, 2, 3}};

    EXPECT_TRUE(layout.remove(3));
    EXPECT_EQ(layout.spotlight, std::nullopt);
    EXPECT_EQ(layout.singleOwner, 2u);
    EXPECT_EQ(layout.singleScale, 0.9);
    // The area stays, and is ignored while the window set differs.
    EXPECT_TRUE(layout.area);

    EXPECT_TRUE(layout.remove(2));
    EXPECT_EQ(layout.singleOwner, std::nullopt);
    EXPECT_EQ(layout.singleScale, Layout::defaultSingleScale);
    EXPECT_EQ(layout.singleHeight, std::nullopt);
}

TEST(LayoutRemove, UndoesAnUntouchedGridWhenItsPlaceholderLeaves) {
    Layout layout = gridFromPlaceholder();
    ASSERT_EQ(shapeOf(layout), (Shape{{1, 2}, {3, placeholder}}));
    layout.spotlight = 1;
    layout.singleOwner = placeholder;
    layout.singleScale = 0.3;
    EXPECT_TRUE(layout.remove(placeholder));
    EXPECT_EQ(layout, layoutOf({{1}, {2}, {3}}));

    // Once the grid has changed, the placeholder just leaves and the record goes.
    layout = gridFromPlaceholder();
    layout.swap(1, 3);
    EXPECT_TRUE(layout.remove(placeholder));
    EXPECT_EQ(shapeOf(layout), (Shape{{3, 2}, {1}}));
    EXPECT_EQ(layout.beforeGrid, std::nullopt);

    // Another window leaving keeps the record for its placeholder.
    layout = gridFromPlaceholder();
    layout.remove(2);
    EXPECT_EQ(layout.beforeGrid->placeholder, placeholder);

    // The record goes when its placeholder is asked to leave, even when it is
    // not there to leave.
    layout = layoutOf({{1}});
    layout.beforeGrid = Layout::GridUndo{placeholder, {}, {}};
    EXPECT_FALSE(layout.remove(placeholder));
    EXPECT_EQ(layout, layoutOf({{1}}));
}

TEST(LayoutReplace, PutsTheNewWindowInTheOldOnesPlace) {
    Layout layout = weighted();
    layout.spotlight = 2;
    layout.singleOwner = 2;
    layout.singleScale = 0.8;
    EXPECT_TRUE(layout.replace(2, 7));
    EXPECT_EQ(shapeOf(layout), (Shape{{1}, {7, 3}}));
    EXPECT_EQ(layout.columns[1].weights, (Shares{2, 3}));
    EXPECT_EQ(layout.spotlight, 7u);
    EXPECT_EQ(layout.singleOwner, 7u);
    EXPECT_EQ(layout.singleScale, 0.8);

    const Layout before = layout;
    EXPECT_FALSE(layout.replace(7, 3));  // 3 is already there
    EXPECT_FALSE(layout.replace(7, 7));
    EXPECT_FALSE(layout.replace(9, 10));
    EXPECT_EQ(layout, before);
}

TEST(LayoutSwap, ExchangesPlacesWhileTheSharesStay) {
    Layout layout = weighted();
    layout.spotlight = 1;
    EXPECT_TRUE(layout.swap(1, 3));
    EXPECT_EQ(shapeOf(layout), (Shape{{3}, {2, 1}}));
    EXPECT_EQ(layout.columns[0].weight, 1.5);
    EXPECT_EQ(layout.columns[1].weights, (Shares{2, 3}));
    EXPECT_EQ(layout.spotlight, 1u);

    const Layout before = layout;
    EXPECT_FALSE(layout.swap(1, 1));
    EXPECT_FALSE(layout.swap(1, 9));
    EXPECT_FALSE(layout.swap(9, 1));
    EXPECT_EQ(layout, before);
}

TEST(LayoutRestore, GoesBackBesideItsOldNeighbours) {
    Layout older = layoutOf({{1}, {2, 3, 4}});
    older.columns[1].weights = {1, 0.7, 1};
    older.columns[1].weight = 1.4;

    // Between the window that stood above it and the one below, with its old share.
    Layout layout = layoutOf({{1}, {2, 4}});
    layout.spotlight = 1;
    EXPECT_TRUE(layout.restore(3, older));
    EXPECT_EQ(shapeOf(layout), (Shape{{1}, {2, 3, 4}}));
    EXPECT_EQ(layout.columns[1].weights, (Shares{1, 0.7, 1}));
    EXPECT_EQ(layout.spotlight, std::nullopt);

    // Nothing that stood above it is left: just above what stood below.
    layout = layoutOf({{4, 9}, {1}});
    EXPECT_TRUE(layout.restore(3, older));
    EXPECT_EQ(shapeOf(layout), (Shape{{3, 4, 9}, {1}}));

    // The first column from the left that holds an old column-mate takes it.
    layout = layoutOf({{9}, {2}, {4}});
    EXPECT_TRUE(layout.restore(3, older));
    EXPECT_EQ(shapeOf(layout), (Shape{{9}, {2, 3}, {4}}));
}

TEST(LayoutRestore, OpensAColumnAfterTheColumnsThatStoodLeftOfIt) {
    Layout older = layoutOf({{1}, {2, 3, 4}, {5}});
    older.columns[1].weights = {1, 0.7, 1};
    older.columns[1].weight = 1.4;

    Layout layout = layoutOf({{1}});
    EXPECT_TRUE(layout.restore(3, older));
    EXPECT_EQ(layout.columns, (std::vector<Column>{Column({1}), Column({3}, {{0.7}}, 1.4)}));

    // Only windows that stood further right: first.
    layout = layoutOf({{5}, {8}});
    EXPECT_TRUE(layout.restore(3, older));
    EXPECT_EQ(shapeOf(layout), (Shape{{3}, {5}, {8}}));

    // The rightmost column with a window from further left wins.
    older.columns[0] = Column({1, 9});
    layout = layoutOf({{1}, {5}, {9}});
    EXPECT_TRUE(layout.restore(3, older));
    EXPECT_EQ(shapeOf(layout), (Shape{{1}, {5}, {9}, {3}}));

    layout = Layout();
    EXPECT_TRUE(layout.restore(3, older));
    EXPECT_EQ(layout.columns, (std::vector<Column>{Column({3}, {{0.7}}, 1.4)}));
}

TEST(LayoutRestore, RefusesOrTakesBackTheSingleState) {
    Layout older = layoutOf({{1}, {2}});
    older.singleOwner = 2;
    older.singleScale = 0.9;
    older.singleHeight = 0.4;

    Layout layout = layoutOf({{1}, {2}});
    EXPECT_FALSE(layout.restore(2, older));  // already there
    EXPECT_FALSE(layout.restore(7, older));  // never there
    EXPECT_EQ(layout, layoutOf({{1}, {2}}));

    layout = layoutOf({{1}});
    EXPECT_TRUE(layout.restore(2, older));
    EXPECT_EQ(layout.singleOwner, 2u);
    EXPECT_EQ(layout.singleScale, 0.9);
    EXPECT_EQ(layout.singleHeight, 0.4);

    // A layout with an owner of its own keeps it.
    layout = layoutOf({{1}});
    layout.singleOwner = 1;
    EXPECT_TRUE(layout.restore(2, older));
    EXPECT_EQ(layout.singleOwner, 1u);
    EXPECT_EQ(layout.singleScale, Layout::defaultSingleScale);

    // Shares from a hand-made older layout that break the rules come back even.
    older.columns[1].weights = {};
    older.columns[1].weight = -2;
    layout = layoutOf({{1}});
    EXPECT_TRUE(layout.restore(2, older));
    EXPECT_EQ(layout.columns[1], Column({2}));
}

TEST(LayoutMove, SidewaysJoinsTheNeighbourOrSplitsOut) {
    Layout layout = layoutOf({{1}, {2}});
    layout.columns[1].weights = {3};
    layout.spotlight = 2;
    EXPECT_EQ(layout.move(1, Direction::right), Layout::MoveResult::moved);
    EXPECT_EQ(shapeOf(layout), (Shape{{2, 1}}));
    EXPECT_EQ(layout.columns[0].weights, (Shares{3, 3}));
    EXPECT_EQ(layout.spotlight, std::nullopt);

    layout = layoutOf({{1}, {2}, {3}});
    EXPECT_EQ(layout.move(3, Direction::left), Layout::MoveResult::moved);
    EXPECT_EQ(shapeOf(layout), (Shape{{1}, {2, 3}}));

    // A stacked window gets a column of its own with the mean column weight.
    layout = layoutOf({{1, 2}, {3}});
    layout.columns[0].weights = {1, 2};
    layout.columns[0].weight = 2;
    EXPECT_EQ(layout.move(2, Direction::right), Layout::MoveResult::moved);
    EXPECT_EQ(layout.columns,
              (std::vector<Column>{Column({1}, {{1}}, 2), Column({2}, {{1}}, 1.5), Column({3})}));
    layout = layoutOf({{1, 2}});
    EXPECT_EQ(layout.move(1, Direction::left), Layout::MoveResult::moved);
    EXPECT_EQ(shapeOf(layout), (Shape{{1}, {2}}));
}

TEST(LayoutMove, RowsSwapWithTheirSharesAndEdgesStop) {
    Layout layout = layoutOf({{1, 2, 3}});
    layout.columns[0].weights = {1, 2, 3};
    EXPECT_EQ(layout.move(3, Direction::up), Layout::MoveResult::moved);
    EXPECT_EQ(shapeOf(layout), (Shape{{1, 3, 2}}));
    EXPECT_EQ(layout.columns[0].weights, (Shares{1, 3, 2}));
    EXPECT_EQ(layout.move(1, Direction::down), Layout::MoveResult::moved);
    EXPECT_EQ(shapeOf(layout), (Shape{{3, 1, 2}}));

    // At an edge the windows stay but Focus mode still ends.
    layout = layoutOf({{1}, {2, 3}});
    layout.spotlight = 3;
    for (auto [window, direction] : {std::pair{1u, Direction::left},
                                     {2u, Direction::up},
                                     {3u, Direction::down},
                                     {1u, Direction::up}}) {
        EXPECT_EQ(layout.move(window, direction), Layout::MoveResult::edge);
        EXPECT_EQ(shapeOf(layout), (Shape{{1}, {2, 3}}));
    }
    EXPECT_EQ(layout.spotlight, std::nullopt);

    layout.spotlight = 3;
    EXPECT_EQ(layout.move(9, Direction::left), Layout::MoveResult::notFound);
    EXPECT_EQ(layout.spotlight, 3u);
    // A lone window in the last column goes nowhere right.
    EXPECT_EQ(layoutOf({{1}, {2}}).move(2, Direction::right), Layout::MoveResult::edge);
}
