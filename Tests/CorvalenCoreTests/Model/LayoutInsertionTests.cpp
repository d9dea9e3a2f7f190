/*
 * Checks how Layout::insert places a new window: next to or below a near window, under a cap on
 * columns, by regridding, and against a given room and size limits. It also checks which shares a
 * new column or row receives, the undo record kept when a placeholder is gridded, and the form of
 * insert that takes a direction and a position. Table cases build a layout with layoutOf and
 * compare shapeOf the result, so they check only window order per column. Shares and weights are
 * checked in separate tests.
 */
#include <gtest/gtest.h>

#include "CorvalenCore/Placeholder.h"
#include "CorvalenCoreTests/CoreTesting.h"

using namespace corvalen;

namespace {

// Builds a room of the given size with 8 as its second field, the gap the case comments count
// between columns, e.g. 300 + 800 + 800 + 2 x 8 = 1916.
Layout::Room room(CGFloat width, CGFloat height) { return {{width, height}, 8}; }

// One table row: the label printed on failure, the starting shape, the window to insert, the
// optional window to place it near, the column cap, an optional room, the limits for the call and
// the expected shape.
struct Insertion {
    const char* what;
    Shape before;
    uint32_t window;
    std::optional<uint32_t> near;
    int maxColumns;
    std::optional<Layout::Room> room;
    WindowLimits limits;
    Shape after;
};

}  // namespace

// In the room cases, rows need 80 points each plus the gap, so two rows need 80 + 80 + 8 = 168. A
// minimum height of 500 makes window 2's column too tall to take another row within 587.
TEST(LayoutInsertion, PlacesWindowsByColumnsGridHeightAndWidth) {
    constexpr auto none = std::nullopt;
    // clang-format off
    const Insertion cases[] = {
        {"first window", {}, 1, none, 2, none, {}, {{1}}},
        {"column after near", {{1}, {2}}, 3, 1, 3, none, {}, {{1}, {3}, {2}}},
        {"near not in the layout", {{1}, {2}}, 3, 9, 3, none, {}, {{1}, {2}, {3}}},
        {"cap below 1 counts as 1", {{1}}, 2, none, 0, none, {}, {{1, 2}}},
        {"stacked below near", {{1}, {2}}, 3, 2, 2, none, {}, {{1}, {2, 3}}},
        {"near among the least", {{1}, {2}, {3, 4}}, 9, 1, 3, none, {}, {{1, 9}, {2}, {3, 4}}},
        {"rightmost least", {{1}, {2}, {3, 4}}, 9, 3, 3, room(1700, 900), {},
         {{1}, {2, 9}, {3, 4}}},
        {"just below near", {{1, 2}, {3, 4}}, 9, 1, 2, none, {}, {{1, 9, 2}, {3, 4}}},
        {"grid of three columns", {{1}, {2}, {3}}, 4, none, 4, none, {}, {{1, 2}, {3, 4}}},
        {"grid from [2, 1]", {{1, 2}, {3}}, 4, none, 1, none, {}, {{1, 2}, {3, 4}}},
        {"grid from [1, 2]", {{1}, {2, 3}}, 4, 2, 1, none, {}, {{1, 4}, {2, 3}}},
        {"grid from one column", {{1, 2, 3}}, 4, none, 1, none, {}, {{1, 2}, {3, 4}}},
        {"grid needs 80 + 80 + 8", {{1}, {2}, {3}}, 4, none, 4, room(1000, 167), {},
         {{1}, {2}, {3}, {4}}},
        {"grid fits", {{1}, {2}, {3}}, 4, none, 4, room(1000, 168), {}, {{1, 2}, {3, 4}}},
        {"grid counts minimum heights", {{1}, {2}, {3}}, 4, none, 4, room(1000, 587),
         {{2, {.minHeight = 500}}}, {{1}, {2}, {3}, {4}}},
        // 300 + 800 + 800 + 2 gaps = 1916.
        {"maximum fits beside", {{1}, {2}}, 3, 1, 2, room(1916, 1000),
         {{3, {.maxWidth = 300}}}, {{1}, {3}, {2}}},
        {"maximum does not fit", {{1}, {2}}, 3, 1, 2, room(1915, 1000),
         {{3, {.maxWidth = 300}}}, {{1, 3}, {2}}},
        // 500 + 600 + 800 + 800 + 3 gaps = 2724: a column counts at its maxima
        // only when all its windows have one.
        {"maxima of whole columns", {{1, 2}, {3}, {4}}, 9, none, 3, room(2724, 1000),
         {{1, {.maxWidth = 500}}, {2, {.maxWidth = 600}}, {9, {.maxWidth = 500}}},
         {{1, 2}, {3}, {4}, {9}}},
        {"maxima of part of a column", {{1, 2}, {3}, {4}}, 9, none, 3, room(2724, 1000),
         {{1, {.maxWidth = 500}}, {9, {.maxWidth = 500}}}, {{1, 2}, {3}, {4, 9}}},
        {"stack has height", {{1}, {2}}, 3, none, 2, room(1216, 168), {}, {{1}, {2, 3}}},
        {"no height, need of 400 fits", {{1}, {2}}, 3, 1, 2, room(1216, 167), {}, {{1}, {3}, {2}}},
        {"no height, need does not fit", {{1}, {2}}, 3, 1, 2, room(1215, 100), {}, {{1, 3}, {2}}},
        {"tall window skips a column", {{1, 2}, {4}, {3}}, 9, 3, 3, room(1000, 600),
         {{3, {.minHeight = 550}}}, {{1, 2}, {4, 9}, {3}}},
        // Column widths max(300, 900) and 400; the window needs its minimum, else its maximum.
        {"minima widen columns", {{1}, {2}}, 3, none, 2, room(1716, 100),
         {{1, {.minWidth = 900, .maxWidth = 300}}}, {{1}, {2}, {3}}},
        {"minima too wide", {{1}, {2}}, 3, none, 2, room(1715, 100),
         {{1, {.minWidth = 900, .maxWidth = 300}}}, {{1}, {2, 3}}},
        {"need is the minimum", {{1}, {2}}, 3, none, 2, room(1515, 100),
         {{3, {.minWidth = 700, .maxWidth = 200}}}, {{1}, {2, 3}}},
        {"need is the maximum", {{1}, {2}}, 3, none, 2, room(1316, 100),
         {{3, {.maxWidth = 500}}}, {{1}, {2}, {3}}},
    };
    // clang-format on
    for (const Insertion& insertion : cases) {
        // Each case gets a fresh layout, so one insertion never carries into the next.
        Layout layout = layoutOf(insertion.before);
        // The table lists the room before the limits, but insert takes the limits first.
        layout.insert(insertion.window, insertion.near, insertion.maxColumns, insertion.limits,
                      insertion.room);
        EXPECT_EQ(shapeOf(layout), insertion.after) << insertion.what;
    }
}

TEST(LayoutInsertion, SharesOfNewColumnsRowsAndGrids) {
    // Inserting 9 below window 1 gives it the mean of the column's shares {1, 3}, which is 2.
    Layout stacked = layoutOf({{1, 2}, {3, 4}});
    stacked.columns[0].weights = {1, 3};
    stacked.insert(9, 1, 2, {}, std::nullopt);
    EXPECT_EQ(stacked.columns[0], Column({1, 9, 2}, Shares{1, 2, 3}));

    Layout grid = layoutOf({{1, 2}, {3}});
    grid.columns[0].weights = {1, 3};
    grid.columns[1].weight = 2;
    grid.singleOwner = 1;
    grid.singleScale = 0.8;
    // The layout is already at its cap of 2 columns, so it regrids into 2 + 2.
    grid.insert(9, 1, 2, {}, std::nullopt);
    // Regridding resets every share and column weight to the default, but the single-window owner
    // and scale are left as they were.
    EXPECT_EQ(grid.columns, (std::vector<Column>{Column({1, 2}), Column({3, 9})}));
    EXPECT_EQ(grid.singleOwner, 1u);
    EXPECT_EQ(grid.singleScale, 0.8);

    Layout column = layoutOf({{1}, {2}});
    column.columns[1].weight = 2;
    // A new column after window 1 takes the mean column weight, (1 + 2) / 2 = 1.5.
    column.insert(9, 1, 4, {}, std::nullopt);
    EXPECT_EQ(column.columns[1], Column({9}, std::nullopt, 1.5));
}

// Gridding a placeholder records the columns before and after the change so the regrid can be
// undone, while a later grid for a real window clears that record.
TEST(LayoutInsertion, GridForAPlaceholderKeepsWhatItReplaced) {
    Layout three = layoutOf({{1}, {2}, {3}});
    three.columns[0].weight = 2.5;
    const uint32_t placeholder = Placeholder::id(7);
    Layout grid = three;
    grid.insert(placeholder, std::nullopt, 4, {}, std::nullopt);
    ASSERT_TRUE(grid.beforeGrid);
    EXPECT_EQ(*grid.beforeGrid, (Layout::GridUndo{placeholder, three.columns, grid.columns}));
    // A later grid for a real window replaces the record; grid() alone changes nothing.
    grid.columns = layoutOf({{1}, {2, 3}}).columns;
    // grid(5) returns the regridded result as a value, and 5 joins the first column because it is
    // the shorter one.
    EXPECT_EQ(shapeOf(grid.grid(5)), (Shape{{1, 5}, {2, 3}}));
    EXPECT_TRUE(grid.beforeGrid);
    grid.insert(5, std::nullopt, 4, {}, std::nullopt);
    EXPECT_EQ(grid.beforeGrid, std::nullopt);
    // An empty layout grids into one column that holds only the window.
    EXPECT_EQ(shapeOf(Layout().grid(2)), (Shape{{2}}));
}

// The direction is the way the window travels as it enters. With up it lands at the bottom of a
// column, with down at the top, with right in a new leftmost column, and with left in a new
// rightmost one. The position picks the column as a fraction of the width: 0.5 of three columns is
// the middle one, and 0.99 or 1.0 is the last.
TEST(LayoutInsertion, ArrivalsEnterAtTheirSideAndPosition) {
    const std::tuple<Direction, double, Shape> cases[] = {
        {Direction::up, 0.99, {{1}, {2}, {3, 9}}},
        {Direction::up, 1.0, {{1}, {2}, {3, 9}}},
        {Direction::down, 0.0, {{9, 1}, {2}, {3}}},
        {Direction::down, 0.5, {{1}, {9, 2}, {3}}},
        {Direction::right, 0.5, {{9}, {1}, {2}, {3}}},
        {Direction::left, 0.5, {{1}, {2}, {3}, {9}}},
        // Positions that are no fraction are clamped first; NaN counts as 0.
        {Direction::up, notANumber, {{1, 9}, {2}, {3}}},
        {Direction::up, infinity, {{1}, {2}, {3, 9}}},
        {Direction::up, -infinity, {{1, 9}, {2}, {3}}},
        {Direction::up, 1e300, {{1}, {2}, {3, 9}}},
        {Direction::down, -0.5, {{9, 1}, {2}, {3}}},
    };
    for (const auto& [direction, relativeX, after] : cases) {
        Layout layout = layoutOf({{1}, {2}, {3}});
        layout.insert(9, direction, relativeX);
        EXPECT_EQ(shapeOf(layout), after) << rawValue(direction) << " " << relativeX;
    }
    Layout layout = layoutOf({{1}, {2}});
    layout.columns[1].weights = {2};
    // The appended row takes the mean of the column's shares, here 2.
    layout.insert(9, Direction::up, 0.9);
    EXPECT_EQ(layout.columns[1].weights, (Shares{2, 2}));
    Layout empty;
    // An empty layout gets one column holding the window, whatever the direction.
    empty.insert(9, Direction::down, 0.5);
    EXPECT_EQ(shapeOf(empty), (Shape{{9}}));
}
