/*
 * Exercises Layout::insert in its two forms: placing a window beside a neighbour `near` under a
 * column cap, optionally checked against a room size and per-window limits, and placing an arrival
 * by the side it came from and a relative x. Each case works on a copy, through the `inserted`
 * helper or a lambda, so the starting layout stays available for comparison, and reads the result
 * through shapeOf, which lists window ids per column. Together the cases fix the order of
 * decisions: present windows change nothing, columns open beside near up to the cap, a fourth
 * window regroups into a grid, and with a room the height and width needs choose between stacking
 * and a new column.
 */
#include <gtest/gtest.h>

#include <limits>

#include "CorvalenCore/Layout.h"
#include "CorvalenCore/Placeholder.h"
#include "CorvalenCoreTests/LayoutTesting.h"

using namespace corvalen;

namespace {

using Shape = std::vector<std::vector<uint32_t>>;

// A placeholder id, so a grid it causes keeps an undo record that a real window's grid never gets.
const uint32_t placeholder = Placeholder::id(7);

// Takes the layout by value and returns the changed copy; note that Layout::insert takes the
// limits before the room, the reverse of this helper's parameters.
Layout inserted(Layout layout, uint32_t window, std::optional<uint32_t> near, int maxColumns,
                std::optional<Layout::Room> room = std::nullopt, const WindowLimits& limits = {}) {
    layout.insert(window, near, maxColumns, limits, room);
    return layout;
}

// The second member, 8, is the gap the cases add between rows and between columns, as in 80 + 80 +
// 8.
Layout::Room room(CGFloat width, CGFloat height) { return {{width, height}, 8}; }

}  // namespace

TEST(LayoutInsertion, PresentWindowsChangeNothingAndNewOnesEndFocus) {
    Layout focused = layoutOf({{1}, {2, 3}, {4}});
    focused.spotlight = 2;
    // Window 3 is already present, so the layout stays equal, spotlight included.
    EXPECT_EQ(inserted(focused, 3, std::nullopt, 4), focused);

    Layout withNew = inserted(focused, 5, std::nullopt, 4);
    EXPECT_EQ(withNew.spotlight, std::nullopt);
    // Three columns under a cap of 4 and no near: the new window opens a fourth column at the end.
    EXPECT_EQ(shapeOf(withNew), (Shape{{1}, {2, 3}, {4}, {5}}));

    Layout owned;
    owned.singleScale = 0.8;
    owned.singleOwner = 9;
    // Owner 9 is not in the empty layout, so near counts as missing; the first window gets its own
    // column with share 1.0, and the single-window settings pass through untouched.
    Layout first = inserted(owned, 1, 9, 3);
    EXPECT_EQ(shapeOf(first), (Shape{{1}}));
    EXPECT_EQ(first.columns[0].weights, std::vector<double>{1.0});
    EXPECT_EQ(first.singleScale, 0.8);
    EXPECT_EQ(first.singleOwner, 9u);
}

TEST(LayoutInsertion, OpensColumnsBesideNearUpToTheCap) {
    Layout layout = inserted(Layout(), 1, std::nullopt, 2);
    // The cap of 2 still allows a second column, opened right after near's.
    layout = inserted(layout, 2, 1, 2);
    EXPECT_EQ(shapeOf(layout), (Shape{{1}, {2}}));
    // At the cap both columns hold one window, so near's column takes window 3 below window 2.
    EXPECT_EQ(shapeOf(inserted(layout, 3, 2, 2)), (Shape{{1}, {2, 3}}));

    Layout weighted = layoutOf({{1}, {2}});
    weighted.columns[0].weight = 1.0;
    weighted.columns[1].weight = 2.0;
    Layout beside = inserted(weighted, 3, 1, 4);
    EXPECT_EQ(shapeOf(beside), (Shape{{1}, {3}, {2}}));
    // The new column takes the mean column weight: (1.0 + 2.0) / 2 = 1.5.
    EXPECT_EQ(beside.columns[1].weight, 1.5);
    // A `near` that is not in the layout counts as missing: the column goes last.
    EXPECT_EQ(shapeOf(inserted(weighted, 3, 99, 4)), (Shape{{1}, {2}, {3}}));

    // A cap below 1 counts as 1.
    EXPECT_EQ(shapeOf(inserted(layoutOf({{1}}), 2, std::nullopt, 0)), (Shape{{1, 2}}));
    EXPECT_EQ(shapeOf(inserted(layoutOf({{1}}), 2, std::nullopt, -5)), (Shape{{1, 2}}));
}

TEST(LayoutInsertion, StacksIntoTheLeastFilledColumnPreferringNear) {
    Layout layout = layoutOf({{1}, {2}, {3, 4}});
    // Columns {1} and {2} tie as least filled and no near is given; the rightmost, window 2's,
    // takes 9.
    EXPECT_EQ(shapeOf(inserted(layout, 9, std::nullopt, 3)), (Shape{{1}, {2, 9}, {3, 4}}));
    // Near 1 sits in a least filled column, so that column wins the tie.
    EXPECT_EQ(shapeOf(inserted(layout, 9, 1, 3)), (Shape{{1, 9}, {2}, {3, 4}}));
    // Near's column is not among the least filled: the rightmost of those wins.
    EXPECT_EQ(shapeOf(inserted(layout, 9, 3, 3)), (Shape{{1}, {2, 9}, {3, 4}}));

    // Into near's column the window goes just below near, with the mean row share.
    Layout stacks = layoutOf({{1, 2}, {3, 4}, {5, 6}});
    // Shares 1 and 3 make the new row's mean share visible.
    stacks.columns[0].weights = {1.0, 3.0};
    Layout belowNear = inserted(stacks, 9, 1, 3);
    EXPECT_EQ(shapeOf(belowNear), (Shape{{1, 9, 2}, {3, 4}, {5, 6}}));
    // (1.0 + 3.0) / 2 = 2.0 goes between the two rows; the existing shares keep their values.
    EXPECT_EQ(belowNear.columns[0].weights, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(belowNear.columns[0].weight, 1.0);

    // With room: every column can take another row, so the same rule applies.
    EXPECT_EQ(shapeOf(inserted(layout, 9, std::nullopt, 3, room(1700, 900))),
              (Shape{{1}, {2, 9}, {3, 4}}));
}

TEST(LayoutInsertion, FourthWindowMakesATwoByTwoGrid) {
    Layout threeColumns = layoutOf({{1}, {2}, {3}});
    threeColumns.columns[0].weight = 2.5;
    threeColumns.singleScale = 0.8;
    threeColumns.singleOwner = 1;
    // The cap of 4 would allow a fourth column, yet the fourth window regroups all four into two
    // columns of two in column-major order.
    Layout grid = inserted(threeColumns, 4, std::nullopt, 4);
    EXPECT_EQ(shapeOf(grid), (Shape{{1, 2}, {3, 4}}));
    for (const Column& column : grid.columns) {
        EXPECT_EQ(column.weight, 1.0);
        EXPECT_EQ(column.weights, (std::vector<double>{1.0, 1.0}));
    }
    // A grid made for a real window leaves no undo record.
    EXPECT_EQ(grid.beforeGrid, std::nullopt);
    EXPECT_EQ(grid.singleScale, 0.8);
    EXPECT_EQ(grid.singleOwner, 1u);

    // The same regroup for a placeholder records the columns before and after, so the grid can be
    // undone later.
    Layout forPlaceholder = inserted(threeColumns, placeholder, std::nullopt, 4);
    ASSERT_TRUE(forPlaceholder.beforeGrid);
    EXPECT_EQ(forPlaceholder.beforeGrid->placeholder, placeholder);
    EXPECT_EQ(forPlaceholder.beforeGrid->before, threeColumns.columns);
    EXPECT_EQ(forPlaceholder.beforeGrid->grid, forPlaceholder.columns);
    // A later grid made for a real window replaces the undo record.
    Layout regrid = forPlaceholder;
    // Three windows in two columns with the old record still set, so window 5 is the fourth.
    regrid.columns = columnsOf({{1}, {2, 3}});
    EXPECT_EQ(inserted(regrid, 5, std::nullopt, 4).beforeGrid, std::nullopt);

    // Under a cap of 1 the fourth window still ends as two columns of two; 4 lands below 3, the
    // lone window of its column.
    EXPECT_EQ(shapeOf(inserted(layoutOf({{1, 2}, {3}}), 4, std::nullopt, 1)), (Shape{{1, 2}, {3, 4}}));
    // Near 2's column already holds two, so window 4 goes below window 1 instead.
    EXPECT_EQ(shapeOf(inserted(layoutOf({{1}, {2, 3}}), 4, 2, 1)), (Shape{{1, 4}, {2, 3}}));
    // Even a single column of three becomes a 2 x 2 grid under a cap of 1.
    EXPECT_EQ(shapeOf(inserted(layoutOf({{1, 2, 3}}), 4, std::nullopt, 1)), (Shape{{1, 2}, {3, 4}}));

    // grid leaves its receiver alone and never makes an empty column.
    EXPECT_EQ(shapeOf(threeColumns.grid(4)), (Shape{{1, 2}, {3, 4}}));
    EXPECT_EQ(shapeOf(threeColumns), (Shape{{1}, {2}, {3}}));
    // One window plus the new one gives two single-window columns.
    EXPECT_EQ(shapeOf(layoutOf({{1}}).grid(2)), (Shape{{1}, {2}}));
    // From an empty layout, grid yields one column holding just the new window.
    EXPECT_EQ(shapeOf(Layout().grid(2)), (Shape{{2}}));
}

TEST(LayoutInsertion, GridNeedsHeightForTwoRowsInTheRoom) {
    Layout layout = layoutOf({{1}, {2}, {3}});
    // Two rows need 80 + 80 + 8 = 168 points.
    Layout flat = inserted(layout, 4, std::nullopt, 4, room(1000, 150));
    // 150 is short of 168, so no grid; the cap of 4 lets the window open a fourth column.
    EXPECT_EQ(shapeOf(flat), (Shape{{1}, {2}, {3}, {4}}));
    // Exactly 168 is enough, so the needed height may equal the room's height.
    EXPECT_EQ(shapeOf(inserted(layout, 4, std::nullopt, 4, room(1000, 168))),
              (Shape{{1, 2}, {3, 4}}));

    // Window 2 would share the grid's first column with window 1, needing 500 + 80 + 8 = 588
    // points.
    WindowLimits tall{{2, {.minHeight = 500}}};
    EXPECT_EQ(shapeOf(inserted(layout, 4, std::nullopt, 4, room(1000, 587), tall)),
              (Shape{{1}, {2}, {3}, {4}}));
    EXPECT_EQ(shapeOf(inserted(layout, 4, std::nullopt, 4, room(1000, 588), tall)),
              (Shape{{1, 2}, {3, 4}}));
}

TEST(LayoutInsertion, BeyondTheCapAWindowWithAMaximumGetsAColumnWhenItFits) {
    Layout layout = layoutOf({{1}, {2}});
    // 300 + 800 + 800 + 2 gaps of 8 = 1916 points.
    WindowLimits narrow{{3, {.maxWidth = 300}}};
    // Exactly 1916 fits, so window 3 gets a column beside near 1 even past the cap of 2.
    EXPECT_EQ(shapeOf(inserted(layout, 3, 1, 2, room(1916, 1000), narrow)), (Shape{{1}, {3}, {2}}));
    // One point short: window 3 stacks below near 1.
    EXPECT_EQ(shapeOf(inserted(layout, 3, 1, 2, room(1915, 1000), narrow)), (Shape{{1, 3}, {2}}));
    WindowLimits wider{{3, {.maxWidth = 400}}};
    // 400 + 800 + 800 + 16 = 2016 exceeds 2000, so it stacks.
    EXPECT_EQ(shapeOf(inserted(layout, 3, 1, 2, room(2000, 1000), wider)), (Shape{{1, 3}, {2}}));

    // A column counts at its largest maximum only when all its windows have one.
    Layout stacked = layoutOf({{1, 2}, {3}});
    stacked.columns.emplace_back(std::vector<uint32_t>{4});
    // Window 9's own maximum is listed too, since that sets its width need of 500.
    WindowLimits capped{{1, {.maxWidth = 500}}, {2, {.maxWidth = 600}}, {9, {.maxWidth = 500}}};
    // 500 + 600 + 800 + 800 + 3 gaps = 2724.
    EXPECT_EQ(shapeOf(inserted(stacked, 9, std::nullopt, 3, room(2724, 1000), capped)),
              (Shape{{1, 2}, {3}, {4}, {9}}));
    // Window 2 loses its maximum, so column {1, 2} no longer counts at 600 and the total no longer
    // fits.
    capped.erase(2);
    // Stacking then picks the rightmost of the least filled columns {3} and {4}.
    EXPECT_EQ(shapeOf(inserted(stacked, 9, std::nullopt, 3, room(2724, 1000), capped)),
              (Shape{{1, 2}, {3}, {4, 9}}));
}

TEST(LayoutInsertion, StacksOnlyWhereTheColumnHasHeight) {
    // Two rows need 80 + 80 + 8 points; without them the width check opens a column.
    Layout pair = layoutOf({{1}, {2}});
    // Height 168 lets a column take a second row, so window 3 stacks into the rightmost least
    // filled column although 400 x 3 + 16 = 1216 would fit a third column.
    EXPECT_EQ(shapeOf(inserted(pair, 3, std::nullopt, 2, room(1216, 168))), (Shape{{1}, {2, 3}}));
    // At 167 no column can stack, so the width check opens a third column past the cap.
    EXPECT_EQ(shapeOf(inserted(pair, 3, std::nullopt, 2, room(1216, 167))), (Shape{{1}, {2}, {3}}));

    Layout layout = layoutOf({{1, 2}, {4}, {3}});
    // Only window 3 is tall; column {1, 2} already holds two and is not least filled.
    WindowLimits tall{{3, {.minHeight = 550}}};
    // Window 3 needs 550 + 80 + 8 > 600, so the column of 4 takes the window.
    EXPECT_EQ(shapeOf(inserted(layout, 9, 3, 3, room(1000, 600), tall)),
              (Shape{{1, 2}, {4, 9}, {3}}));
    // Window 9's own 600 leaves no column a second row: 600 + 80 + 8 > 600.
    WindowLimits tallNewcomer{{9, {.minHeight = 600}}};
    // Only the window's own height rules out every column; 400 + 3 x 400 + 3 gaps fit 1624.
    EXPECT_EQ(shapeOf(inserted(layout, 9, 3, 3, room(1624, 600), tallNewcomer)),
              (Shape{{1, 2}, {4}, {3}, {9}}));
}

TEST(LayoutInsertion, WithNoHeightAnywhereTheWidthNeedsDecide) {
    Layout layout = layoutOf({{1}, {2}});
    // No column takes another 80-point row in 100 points; 400 + 400 + 400 + 16 = 1216.
    EXPECT_EQ(shapeOf(inserted(layout, 3, 1, 2, room(1216, 100))), (Shape{{1}, {3}, {2}}));
    // One point short of 1216: window 3 stacks below near 1.
    EXPECT_EQ(shapeOf(inserted(layout, 3, 1, 2, room(1215, 100))), (Shape{{1, 3}, {2}}));

    // Minima widen the columns and the window's own need; a maximum stands in
    // for the window's need when it has no minimum.
    WindowLimits wide{{1, {.minWidth = 900, .maxWidth = 300}}};
    // Window 1 counts at its minimum 900 and its maximum 300 plays no part: 900 + 400 + 400 + 16 =
    // 1716.
    EXPECT_EQ(shapeOf(inserted(layout, 3, std::nullopt, 2, room(1716, 100), wide)),
              (Shape{{1}, {2}, {3}}));
    // 1715 falls short, so window 3 joins window 2's column, the rightmost least filled.
    EXPECT_EQ(shapeOf(inserted(layout, 3, std::nullopt, 2, room(1715, 100), wide)),
              (Shape{{1}, {2, 3}}));
    WindowLimits needy{{3, {.minWidth = 700, .maxWidth = 200}}};
    // The minimum 700 outweighs the maximum 200: 400 + 400 + 700 + 16 = 1516, one more than 1515,
    // so it stacks.
    EXPECT_EQ(shapeOf(inserted(layout, 3, std::nullopt, 2, room(1515, 100), needy)),
              (Shape{{1}, {2, 3}}));
    WindowLimits small{{3, {.maxWidth = 500}}};
    // With only a maximum, the need is 400 + 400 + 500 + 16 = 1316, which fits exactly.
    EXPECT_EQ(shapeOf(inserted(layout, 3, std::nullopt, 2, room(1316, 100), small)),
              (Shape{{1}, {2}, {3}}));
}

TEST(LayoutInsertion, ArrivalsFromANeighbourEnterAtTheirSide) {
    Layout layout = layoutOf({{1}, {2}, {3}});
    // A lone share of 2.0 makes the new row's mean share visible.
    layout.columns[2].weights = {2.0};
    layout.spotlight = 1;
    // Each arrival works on a copy and must end Focus mode, clearing the spotlight set above.
    auto entering = [&](Direction direction, double relativeX) {
        Layout copy = layout;
        copy.insert(9, direction, relativeX);
        EXPECT_EQ(copy.spotlight, std::nullopt);
        return copy;
    };
    // Moving up means arriving from below, so the window goes to the bottom; 0.99 of three columns
    // falls in the third.
    Layout fromBelow = entering(Direction::up, 0.99);
    EXPECT_EQ(shapeOf(fromBelow), (Shape{{1}, {2}, {3, 9}}));
    // The new row takes the mean of the column's shares, 2.0.
    EXPECT_EQ(fromBelow.columns[2].weights, (std::vector<double>{2.0, 2.0}));
    // x = 1.0 is the right edge and stays in the last column rather than past it.
    EXPECT_EQ(shapeOf(entering(Direction::up, 1.0)), (Shape{{1}, {2}, {3, 9}}));
    // Arriving from above puts the window at the top; 0.0 picks the first column.
    EXPECT_EQ(shapeOf(entering(Direction::down, 0.0)), (Shape{{9, 1}, {2}, {3}}));
    // 0.5 of three columns falls in the middle one.
    EXPECT_EQ(shapeOf(entering(Direction::down, 0.5)), (Shape{{1}, {9, 2}, {3}}));

    Layout fromLeft = entering(Direction::right, 0.5);
    // A sideways arrival opens a new column at its edge whatever x is.
    EXPECT_EQ(shapeOf(fromLeft), (Shape{{9}, {1}, {2}, {3}}));
    // The new column takes the mean column weight, here 1.0.
    EXPECT_EQ(fromLeft.columns[0].weight, 1.0);
    EXPECT_EQ(shapeOf(entering(Direction::left, 0.5)), (Shape{{1}, {2}, {3}, {9}}));

    Layout empty;
    empty.insert(9, Direction::left, 0.5);
    // An empty layout simply gets one column.
    EXPECT_EQ(shapeOf(empty), (Shape{{9}}));
    EXPECT_EQ(entering(Direction::up, 0.2).spotlight, std::nullopt);
    Layout present = layout;
    // Window 2 is already present, so nothing changes and spotlight 1 stays.
    present.insert(2, Direction::up, 0.5);
    EXPECT_EQ(present, layout);
}

TEST(LayoutInsertion, ArrivalPositionsOutsideTheDisplayAreClamped) {
    Layout layout = layoutOf({{1}, {2}, {3}});
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Each x is paired with the shape window 9 must give when arriving from below; NaN goes to the
    // first column, and values past either edge go to that edge's column.
    const std::pair<double, Shape> cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), {{1, 9}, {2}, {3}}},
        {infinity, {{1}, {2}, {3, 9}}},
        {-infinity, {{1, 9}, {2}, {3}}},
        {1e300, {{1}, {2}, {3, 9}}},
        {-1e300, {{1, 9}, {2}, {3}}},
        {-0.5, {{1, 9}, {2}, {3}}},
    };
    for (const auto& [relativeX, shape] : cases) {
        Layout copy = layout;
        copy.insert(9, Direction::up, relativeX);
        // The failing x is printed with the message.
        EXPECT_EQ(shapeOf(copy), shape) << relativeX;
    }
}
