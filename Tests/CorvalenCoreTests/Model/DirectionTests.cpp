#include <gtest/gtest.h>

#include "CorvalenCore/Direction.h"

using namespace corvalen;

namespace {

std::optional<int> nearestTo(Direction direction, const std::map<int, CGRect>& candidates,
                             CGFloat tolerance = 24) {
    return nearest(CGRect(0, 0, 100, 100), direction, candidates, tolerance);
}

}  // namespace

TEST(Nearest, StrictPassThenLoosePass) {
    const std::map<int, CGRect> leftAndAbove{{1, CGRect(-200, 0, 100, 100)}, {2, CGRect(0, -300, 100, 100)}};
    EXPECT_EQ(nearestTo(Direction::right, {}), std::nullopt);
    EXPECT_EQ(nearestTo(Direction::right, leftAndAbove), std::nullopt);
    EXPECT_EQ(nearestTo(Direction::left, leftAndAbove), 1);
    EXPECT_EQ(nearestTo(Direction::up, leftAndAbove), 2);
    EXPECT_EQ(nearestTo(Direction::down, {{1, CGRect(0, 80, 100, 100)}}), 1);
    // 30 points of overlap fail the strict pass: the loose pass takes it, but
    // not while any candidate lies beyond the edge, however far.
    EXPECT_EQ(nearestTo(Direction::right, {{1, CGRect(70, 0, 100, 100)}}), 1);
    EXPECT_EQ(nearestTo(Direction::right, {{1, CGRect(70, 0, 100, 100)}, {2, CGRect(900, 500, 9, 9)}}), 2);
    // The loose pass wants the centre more than a point beyond.
    EXPECT_EQ(nearestTo(Direction::right, {{1, CGRect(1, 0, 100, 100)}}), std::nullopt);
    EXPECT_EQ(nearestTo(Direction::right, {{1, CGRect(1.5, 0, 100, 100)}}), 1);
    EXPECT_EQ(nearestTo(Direction::up, {{1, CGRect(0, -1, 100, 100)}}), std::nullopt);
}

TEST(Nearest, OverlapThenGapThenOffsetThenPositionDecide) {
    auto right = [](CGRect a, CGRect b) { return nearestTo(Direction::right, {{1, a}, {2, b}}); };
    // Overlapping across the direction beats being closer.
    EXPECT_EQ(right(CGRect(400, 50, 100, 100), CGRect(120, 300, 100, 100)), 1);
    // Gaps of 10 and 10.4 are equal, so the smaller offset wins; 10 and 11 are not.
    EXPECT_EQ(right(CGRect(110, 40, 100, 100), CGRect(110.4, 0, 100, 100)), 2);
    EXPECT_EQ(right(CGRect(110, 40, 100, 100), CGRect(111, 0, 100, 100)), 1);
    // Offsets within half a point: the upper one wins, the left one going down,
    // and an exact tie keeps the first key.
    EXPECT_EQ(right(CGRect(116, 20, 100, 100), CGRect(116, -20.4, 100, 100)), 2);
    EXPECT_EQ(nearestTo(Direction::down, {{1, CGRect(30, 116, 100, 100)}, {2, CGRect(-30, 116, 100, 100)}}),
              2);
    EXPECT_EQ(right(CGRect(116, 0, 100, 100), CGRect(116, 0, 100, 100)), 1);
}

TEST(Nearest, AscendingKeysSettleComparisonsThatDoNotChain) {
    // a beats c on the gap; b beats a and c beats b on the offset, their gaps
    // lying within half a point. Walking the keys in order picks the last winner.
    const CGRect a(100.0, 10, 100, 100), b(100.4, 5, 100, 100), c(100.8, 0, 100, 100);
    EXPECT_EQ(nearestTo(Direction::right, {{1, a}, {2, b}, {3, c}}), 3);
    EXPECT_EQ(nearestTo(Direction::right, {{1, c}, {2, b}, {3, a}}), 3);
    EXPECT_EQ(nearestTo(Direction::right, {{1, b}, {2, c}, {3, a}}), 3);
}

// Columns of a display 900 high: a window on its own at the left (1), a stack of three
// (2, 3, 4) and a stack of two (5, 6), 8 apart. Into a stack, from either side, focus goes
// to the window level with where it comes from, not to the top one; along a row of
// windows side by side, up and down likewise go to the one straight above or below.
TEST(Nearest, IntoAStackFocusGoesToTheWindowLevelWithItsCentre) {
    const std::map<int, CGRect> columns{{1, CGRect(0, 0, 400, 900)},     {2, CGRect(408, 0, 400, 295)},
                                        {3, CGRect(408, 303, 400, 294)}, {4, CGRect(408, 605, 400, 295)},
                                        {5, CGRect(816, 0, 400, 446)},   {6, CGRect(816, 454, 400, 446)}};
    // The same turned on its side: rows of windows side by side.
    std::map<int, CGRect> rows;
    for (const auto& [id, frame] : columns)
        rows[id] = CGRect(frame.minY(), frame.minX(), frame.height(), frame.width());
    auto next = [](std::map<int, CGRect> frames, int from, Direction direction) {
        const CGRect origin = frames.at(from);
        frames.erase(from);
        return nearest(origin, direction, frames, 24);
    };
    EXPECT_EQ(next(columns, 1, Direction::right), 3);
    EXPECT_EQ(next(columns, 6, Direction::left), 4);
    EXPECT_EQ(next(columns, 5, Direction::left), 2);
    EXPECT_EQ(next(columns, 4, Direction::right), 6);
    EXPECT_EQ(next(columns, 4, Direction::left), 1);
    EXPECT_EQ(next(rows, 1, Direction::down), 3);
    EXPECT_EQ(next(rows, 6, Direction::up), 4);
    EXPECT_EQ(next(rows, 5, Direction::up), 2);
    EXPECT_EQ(next(rows, 4, Direction::down), 6);
}
