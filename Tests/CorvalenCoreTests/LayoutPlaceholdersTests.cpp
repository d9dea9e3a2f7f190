/*
 * Covers how placeholder ids live in a layout: listing them, filling one with a real window, and
 * stripping them with withoutPlaceholders, which restores the columns from before a placeholder's
 * grid when that grid is unchanged. gridMadeFor builds such a grid with its beforeGrid record from
 * three single-window columns. The last case checks QuitMemory::layout, which gives a remembered
 * window's tile to a new window.
 */
#include <gtest/gtest.h>

#include "CorvalenCore/Layout.h"
#include "CorvalenCore/Placeholder.h"
#include "CorvalenCore/QuitMemory.h"
#include "CorvalenCoreTests/LayoutTesting.h"

using namespace corvalen;

namespace {

const uint32_t first = Placeholder::id(0);
const uint32_t second = Placeholder::id(1);

// [[1],[2],[3]] after `placeholder` joined it as the fourth window: the automatic grid.
Layout gridMadeFor(uint32_t placeholder) {
    Layout layout = layoutOf({{1}, {2}, {3}});
    // The fourth window makes the 2 x 2 grid even under a cap of 3, and a placeholder leaves a
    // beforeGrid record.
    layout.insert(placeholder, std::nullopt, 3, {}, std::nullopt);
    return layout;
}

}  // namespace

TEST(LayoutPlaceholders, AreListedInWindowOrder) {
    EXPECT_TRUE(layoutOf({{1, 2}}).placeholders().empty());
    // firstID - 1 is a real window just below the placeholder range; placeholders are listed in
    // column-major order.
    Layout layout = layoutOf({{1, second}, {Placeholder::firstID - 1, first}});
    EXPECT_EQ(layout.placeholders(), (std::vector<uint32_t>{second, first}));
}

TEST(LayoutFill, GivesThePlaceholdersTileToTheWindow) {
    Layout layout = layoutOf({{1}, {2, first}});
    layout.columns[1].weights = {1, 3};
    layout.spotlight = first;
    layout.singleOwner = first;
    EXPECT_TRUE(layout.fill(first, 7));
    EXPECT_EQ(shapeOf(layout), (Shape{{1}, {2, 7}}));
    // The new window keeps the placeholder's place and share, and the spotlight and single owner
    // follow the id.
    EXPECT_EQ(layout.columns[1].weights, (std::vector<double>{1, 3}));
    EXPECT_EQ(layout.spotlight, 7u);
    EXPECT_EQ(layout.singleOwner, 7u);
}

TEST(LayoutFill, ChangesNothingWhenTheReplacementCannotBeMade) {
    Layout layout = layoutOf({{1}, {2, first}});
    layout.spotlight = first;
    const Layout before = layout;
    // A real window is never filled, even one that is in the layout.
    EXPECT_FALSE(layout.fill(2, 7));
    // second is not in the layout.
    EXPECT_FALSE(layout.fill(second, 7));
    // The window is already tiled.
    EXPECT_FALSE(layout.fill(first, 1));
    EXPECT_EQ(layout, before);
}

TEST(LayoutFill, KeepsTheGridItsPlaceholderMade) {
    Layout layout = gridMadeFor(first);
    ASSERT_TRUE(layout.beforeGrid);
    Layout other = layout;
    // Filling keeps the grid as it stands and drops the record, since no placeholder remains to
    // undo it.
    EXPECT_TRUE(layout.fill(first, 4));
    EXPECT_EQ(shapeOf(layout), (Shape{{1, 2}, {3, 4}}));
    EXPECT_EQ(layout.beforeGrid, std::nullopt);
    EXPECT_FALSE(layout.remove(first));

    // Another placeholder's record stays.
    other.columns[0].windows[0] = second;
    EXPECT_TRUE(other.fill(second, 9));
    EXPECT_TRUE(other.beforeGrid);
}

TEST(LayoutWithoutPlaceholders, UndoesAnUntouchedGridWhole) {
    Layout layout = gridMadeFor(first);
    layout.spotlight = 2;
    layout.singleOwner = first;
    Layout saved = layout.withoutPlaceholders();
    // The grid is unchanged, so the columns from before it come back whole.
    EXPECT_EQ(shapeOf(saved), (Shape{{1}, {2}, {3}}));
    EXPECT_EQ(saved.beforeGrid, std::nullopt);
    // A spotlight on a real window survives.
    EXPECT_EQ(saved.spotlight, 2u);
    // No placeholder id survives into the saved form, not even as the single owner.
    EXPECT_EQ(saved.singleOwner, std::nullopt);
    // The receiver is unchanged.
    EXPECT_TRUE(layout.beforeGrid);
    EXPECT_TRUE(layout.contains(first));

    // The grid's placeholder goes first, so a later placeholder does not spoil the undo.
    // [[1],[2],[first]] became the grid [[1,2],[first,second]] when `second` joined.
    Layout withAnother = gridMadeFor(second);
    withAnother.columns[1].windows[0] = first;
    withAnother.beforeGrid->grid[1].windows[0] = first;
    withAnother.beforeGrid->before[2].windows[0] = first;
    EXPECT_EQ(shapeOf(withAnother.withoutPlaceholders()), (Shape{{1}, {2}}));
}

TEST(LayoutWithoutPlaceholders, TakesPlaceholdersOutOfAChangedLayout) {
    Layout layout = gridMadeFor(first);
    // The swap changes the grid, so the undo no longer applies and only the placeholder goes.
    ASSERT_TRUE(layout.swap(1, 3));
    layout.spotlight = first;
    layout.singleOwner = first;
    layout.singleScale = 0.9;
    layout.singleHeight = 0.5;
    layout.area = Layout::Area{.width = 0.5, .height = 0.5, .windows = {1, 2, 3, first}};
    Layout saved = layout.withoutPlaceholders();
    EXPECT_EQ(shapeOf(saved), (Shape{{3, 2}, {1}}));
    EXPECT_EQ(saved.beforeGrid, std::nullopt);
    EXPECT_EQ(saved.spotlight, std::nullopt);
    EXPECT_EQ(saved.singleOwner, std::nullopt);
    // The owner was the placeholder, so the scale and height reset with it.
    EXPECT_EQ(saved.singleScale, Layout::defaultSingleScale);
    EXPECT_EQ(saved.singleHeight, std::nullopt);
    // The area is kept as it was, placeholder id and all.
    EXPECT_EQ(saved.area, layout.area);
    EXPECT_TRUE(saved.placeholders().empty());
}

TEST(LayoutWithoutPlaceholders, KeepsWhatNeedsNoChange) {
    Layout layout = layoutOf({{1}, {2}});
    layout.spotlight = 2;
    layout.singleOwner = 1;
    layout.singleScale = 0.8;
    // Without placeholders the copy equals the receiver, spotlight, owner and scale included.
    EXPECT_EQ(layout.withoutPlaceholders(), layout);

    // A record whose placeholder has already gone is not touched.
    layout.beforeGrid = Layout::GridUndo{.placeholder = first};
    EXPECT_EQ(layout.withoutPlaceholders(), layout);
}

TEST(QuitMemoryLayout, GivesTheRememberedTileToTheNewWindow) {
    Layout snapshot = layoutOf({{1}, {2, 3}});
    snapshot.columns[1].weights = {1, 2};
    QuitMemory::Spot spot{.window = 3, .layout = snapshot};
    // Window 30 takes window 3's tile in the snapshot.
    Layout reopened = QuitMemory::layout(spot, 30);
    EXPECT_EQ(shapeOf(reopened), (Shape{{1}, {2, 30}}));
    EXPECT_EQ(reopened.columns[1].weights, (std::vector<double>{1, 2}));
    // The shares carry over and the spot itself is unchanged.
    EXPECT_EQ(spot.layout, snapshot);

    spot.window = 9;
    // Window 9 was never in the snapshot, so it comes back as it is.
    EXPECT_EQ(QuitMemory::layout(spot, 30), snapshot);
}
