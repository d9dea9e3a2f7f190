/*
 * Tests how a Layout handles placeholder ids mixed in with real windows. fill hands a
 * placeholder's tile to a real window and keeps the row shares, the spotlight and the grid record.
 * withoutPlaceholders returns a copy with the placeholders taken out, and undoes an untouched grid
 * whole. Each case builds a layout with layoutOf or gridMadeFor, changes it, then compares shapes
 * and fields.
 */
#include <gtest/gtest.h>

#include "CorvalenCore/Placeholder.h"
#include "CorvalenCoreTests/CoreTesting.h"

using namespace corvalen;

namespace {
// Placeholder ids from Placeholder::id, used next to plain window numbers such as 1, 2 and 7.
const uint32_t first = Placeholder::id(0);
const uint32_t second = Placeholder::id(1);
}  // namespace

TEST(LayoutFill, GivesThePlaceholdersTileToTheWindowOrChangesNothing) {
    Layout layout = layoutOf({{1, second}, {2, first}});
    // placeholders() follows window order, so second comes before first because it sits in the
    // first column.
    EXPECT_EQ(layout.placeholders(), (std::vector<uint32_t>{second, first}));
    layout.columns[1].weights = {1, 3};
    layout.spotlight = first;
    // A snapshot, so the three refused fills below can be shown to leave every field as it was.
    const Layout before = layout;
    EXPECT_FALSE(layout.fill(2, 7));  // a real window, though it is here
    EXPECT_FALSE(layout.fill(Placeholder::id(5), 7));
    EXPECT_FALSE(layout.fill(first, 1));  // the window is already tiled
    EXPECT_EQ(layout, before);

    // The window takes the placeholder's slot: column 1 keeps its row shares {1,3}, and the
    // spotlight moves from first to 7.
    EXPECT_TRUE(layout.fill(first, 7));
    EXPECT_EQ(shapeOf(layout), (Shape{{1, second}, {2, 7}}));
    EXPECT_EQ(layout.columns[1].weights, (Shares{1, 3}));
    EXPECT_EQ(layout.spotlight, 7u);
}

TEST(LayoutFill, KeepsTheGridItsPlaceholderMade) {
    Layout layout = gridMadeFor(first);
    layout.columns[0].windows[0] = second;
    // Filling a placeholder that is not the grid's own keeps the grid record.
    EXPECT_TRUE(layout.fill(second, 9));
    EXPECT_TRUE(layout.beforeGrid);
    // Filling the grid's own placeholder drops the record, so a later remove of first finds
    // nothing.
    EXPECT_TRUE(layout.fill(first, 4));
    EXPECT_EQ(layout.beforeGrid, std::nullopt);
    EXPECT_FALSE(layout.remove(first));
}

TEST(LayoutWithoutPlaceholders, UndoesAnUntouchedGridWhole) {
    Layout layout = gridMadeFor(first);
    layout.spotlight = 2;
    layout.singleOwner = first;
    Layout saved = layout.withoutPlaceholders();
    EXPECT_EQ(shapeOf(saved), (Shape{{1}, {2}, {3}}));
    EXPECT_EQ(saved.beforeGrid, std::nullopt);
    EXPECT_EQ(saved.spotlight, 2u);
    EXPECT_EQ(saved.singleOwner, std::nullopt);
    EXPECT_EQ(layout.beforeGrid->placeholder, first);

    // The grid's placeholder goes first, so that one before it in window order
    // does not spoil the undo: [[1],[2],[first]] made [[1,2],[first,second]].
    Layout withAnother = gridMadeFor(second);
    // Put first into the grid, the grid record and the layout before the grid alike, so the record
    // stays consistent with the layout.
    withAnother.columns[1].windows[0] = first;
    withAnother.beforeGrid->grid[1].windows[0] = first;
    withAnother.beforeGrid->before[2].windows[0] = first;
    EXPECT_EQ(shapeOf(withAnother.withoutPlaceholders()), (Shape{{1}, {2}}));
}

TEST(LayoutWithoutPlaceholders, TakesPlaceholdersOutOfAChangedLayout) {
    Layout layout = gridMadeFor(first);
    // The swap changes the grid, so no whole undo applies and the placeholders are simply taken
    // out.
    ASSERT_TRUE(layout.swap(1, 3));
    layout.spotlight = first;
    layout.singleOwner = first;
    layout.singleScale = 0.9;
    layout.area = Layout::Area{.width = 0.5, .height = 0.5, .windows = {1, 2, 3, first}};
    Layout saved = layout.withoutPlaceholders();
    EXPECT_EQ(shapeOf(saved), (Shape{{3, 2}, {1}}));
    EXPECT_EQ(saved.beforeGrid, std::nullopt);
    // Spotlight and owner pointed at the placeholder and are cleared, and the scale resets with
    // the owner; the area is kept as it was, placeholder and all.
    EXPECT_EQ(saved.spotlight, std::nullopt);
    EXPECT_EQ(saved.singleOwner, std::nullopt);
    EXPECT_EQ(saved.singleScale, Layout::defaultSingleScale);
    EXPECT_EQ(saved.area, layout.area);

    Layout plain = layoutOf({{1}, {2}});
    plain.spotlight = 2;
    // The record's placeholder is absent, so the copy comes back equal, record included.
    plain.beforeGrid = Layout::GridUndo{.placeholder = first};  // its placeholder has gone
    EXPECT_EQ(plain.withoutPlaceholders(), plain);
}
