#include <gtest/gtest.h>

#include "CorvalenCore/Placeholder.h"
#include "CorvalenCoreTests/CoreTesting.h"

using namespace corvalen;

namespace {

using Columns = std::vector<Column>;

const uint32_t placeholder = Placeholder::id(0);

// [[1],[2,3]] with distinct shares, so that a share that moves is noticed.
Layout weighted() { return Layout({Column({1}, {{1}}, 1.5), Column({2, 3}, {{2, 3}}, 0.5)}); }

}  // namespace

TEST(LayoutRemove, TakesTheWindowItsShareAndAnEmptiedColumnOut) {
    Layout layout = weighted();
    layout.singleOwner = 2;
    layout.singleScale = 0.9;
    EXPECT_TRUE(layout.remove(3));
    EXPECT_EQ(layout.columns, (Columns{Column({1}, {{1}}, 1.5), Column({2}, {{2}}, 0.5)}));
    EXPECT_EQ(layout.singleScale, 0.9);  // not the owner's size
    EXPECT_TRUE(layout.remove(2));
    EXPECT_EQ(layout, Layout({Column({1}, {{1}}, 1.5)}));  // the owner's size goes with it
}

TEST(LayoutRemove, UndoesAnUntouchedGridWhenItsPlaceholderLeaves) {
    Layout layout = gridMadeFor(placeholder);
    ASSERT_EQ(shapeOf(layout), (Shape{{1, 2}, {3, placeholder}}));
    layout.spotlight = 1;
    layout.singleOwner = placeholder;
    EXPECT_TRUE(layout.remove(placeholder));
    EXPECT_EQ(layout, layoutOf({{1}, {2}, {3}}));

    // Once the grid has changed the placeholder just leaves, and the record with it.
    layout = gridMadeFor(placeholder);
    layout.swap(1, 3);
    EXPECT_TRUE(layout.remove(placeholder));
    EXPECT_EQ(shapeOf(layout), (Shape{{3, 2}, {1}}));
    EXPECT_EQ(layout.beforeGrid, std::nullopt);

    layout = gridMadeFor(placeholder);
    layout.remove(2);
    EXPECT_EQ(layout.beforeGrid->placeholder, placeholder);
}

TEST(LayoutReplaceAndSwap, ExchangeWindowsWhileTheSharesStay) {
    Layout layout = weighted();
    layout.singleOwner = 2;
    EXPECT_TRUE(layout.replace(2, 7));
    EXPECT_EQ(layout.columns[1], Column({7, 3}, {{2, 3}}, 0.5));
    EXPECT_EQ(layout.singleOwner, 7u);
    EXPECT_TRUE(layout.swap(1, 3));
    EXPECT_EQ(layout.columns, (Columns{Column({3}, {{1}}, 1.5), Column({7, 1}, {{2, 3}}, 0.5)}));
}

TEST(LayoutRestore, GoesBackBesideItsOldColumnMates) {
    const Layout older({Column({1}), Column({2, 3, 4}, {{1, 0.7, 1}}, 1.4), Column({5})});
    // Between what stood above and below it, with its old share.
    Layout layout = layoutOf({{1}, {2, 4}});
    EXPECT_TRUE(layout.restore(3, older));
    EXPECT_EQ(layout.columns[1], Column({2, 3, 4}, {{1, 0.7, 1}}));
    // Nothing from above is left: just above what stood below, in the first such column.
    layout = layoutOf({{9}, {4}, {8}});
    EXPECT_TRUE(layout.restore(3, older));
    EXPECT_EQ(shapeOf(layout), (Shape{{9}, {3, 4}, {8}}));
    EXPECT_FALSE(layout.restore(3, older));  // already there
    EXPECT_FALSE(layout.restore(6, older));  // never there
}

TEST(LayoutRestore, OpensAColumnAfterTheColumnsThatStoodLeftOfIt) {
    Layout older({Column({1, 9}), Column({2, 3}, {{1, 0.7}}, 1.4), Column({5})});
    older.singleOwner = 3;
    older.singleHeight = 0.4;

    Layout layout = layoutOf({{1}, {5}, {9}});
    EXPECT_TRUE(layout.restore(3, older));
    EXPECT_EQ(layout.columns.back(), Column({3}, {{0.7}}, 1.4));
    EXPECT_EQ(shapeOf(layout), (Shape{{1}, {5}, {9}, {3}}));
    // It was the owner, and this layout had none: its size comes back too.
    EXPECT_EQ(layout.singleOwner, 3u);
    EXPECT_EQ(layout.singleHeight, 0.4);

    layout = layoutOf({{5}});
    layout.singleOwner = 5;
    EXPECT_TRUE(layout.restore(3, older));
    EXPECT_EQ(shapeOf(layout), (Shape{{3}, {5}}));
    EXPECT_EQ(layout.singleOwner, 5u);

    // Shares that break the rules in a hand-made older layout come back even.
    older.columns[1].weights.clear();
    older.columns[1].weight = -2;
    layout = Layout();
    EXPECT_TRUE(layout.restore(3, older));
    EXPECT_EQ(layout.columns, Columns{Column({3})});
}

TEST(LayoutMove, SidewaysJoinsTheNeighbourOrSplitsOut) {
    Layout layout({Column({1}), Column({2}, {{3}})});
    EXPECT_EQ(layout.move(1, Direction::right), Layout::MoveResult::moved);
    EXPECT_EQ(layout.columns, Columns{Column({2, 1}, {{3, 3}})});

    // A stacked window splits out with the mean column weight.
    layout = Layout({Column({1, 2}, {{1, 2}}, 2), Column({3})});
    EXPECT_EQ(layout.move(2, Direction::right), Layout::MoveResult::moved);
    EXPECT_EQ(layout.columns, (Columns{Column({1}, {{1}}, 2), Column({2}, {{1}}, 1.5), Column({3})}));
    EXPECT_EQ(layout.move(1, Direction::left), Layout::MoveResult::edge);
    EXPECT_EQ(layout.move(3, Direction::left), Layout::MoveResult::moved);
    EXPECT_EQ(shapeOf(layout), (Shape{{1}, {2, 3}}));
}

// A lone window in a middle column joins the neighbour on the side it moves to, at its
// bottom, and its own column goes; the other neighbour is left as it was.
TEST(LayoutMove, ALoneWindowInAMiddleColumnJoinsTheNeighbourItMovesTo) {
    const Layout start({Column({1, 2}, {{1, 1}}, 1.2), Column({3}, {{1}}, 0.8), Column({4, 5}, {{2, 2}}, 1)});
    Layout layout = start;
    EXPECT_EQ(layout.move(3, Direction::left), Layout::MoveResult::moved);
    EXPECT_EQ(shapeOf(layout), (Shape{{1, 2, 3}, {4, 5}}));
    EXPECT_EQ(layout.columns[1], start.columns[2]);
    layout = start;
    EXPECT_EQ(layout.move(3, Direction::right), Layout::MoveResult::moved);
    EXPECT_EQ(shapeOf(layout), (Shape{{1, 2}, {4, 5, 3}}));
    EXPECT_EQ(layout.columns[0], start.columns[0]);
}

TEST(LayoutMove, RowsSwapWithTheirSharesAndEdgesStop) {
    Layout layout({Column({1, 2, 3}, {{1, 2, 3}})});
    EXPECT_EQ(layout.move(3, Direction::up), Layout::MoveResult::moved);
    EXPECT_EQ(layout.columns[0], Column({1, 3, 2}, {{1, 3, 2}}));
    EXPECT_EQ(layout.move(1, Direction::up), Layout::MoveResult::edge);
    EXPECT_EQ(layout.move(2, Direction::down), Layout::MoveResult::edge);
    EXPECT_EQ(layout.move(9, Direction::left), Layout::MoveResult::notFound);
}
