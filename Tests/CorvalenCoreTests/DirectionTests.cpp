#include <gtest/gtest.h>

#include "CorvalenCore/Direction.h"

using namespace corvalen;

namespace {

const CGRect reference(0, 0, 100, 100);

std::optional<int> nearestTo(Direction direction, const std::map<int, CGRect>& candidates,
                             CGFloat tolerance = 24) {
    return nearest(reference, direction, candidates, tolerance);
}

}  // namespace

TEST(Direction, CasesRawValuesAndOpposites) {
    EXPECT_EQ(allCases<Direction>(), (std::array{Direction::left, Direction::right, Direction::up,
                                                 Direction::down}));
    for (Direction direction : allCases<Direction>()) {
        EXPECT_EQ(fromRawValue<Direction>(rawValue(direction)), direction);
        EXPECT_EQ(opposite(opposite(direction)), direction);
        EXPECT_NE(opposite(direction), direction);
        EXPECT_EQ(isHorizontal(opposite(direction)), isHorizontal(direction));
    }
    EXPECT_EQ(opposite(Direction::left), Direction::right);
    EXPECT_EQ(opposite(Direction::up), Direction::down);
    EXPECT_TRUE(isHorizontal(Direction::right));
    EXPECT_FALSE(isHorizontal(Direction::down));
    EXPECT_EQ(fromRawValue<Direction>("Left"), std::nullopt);
    EXPECT_EQ(fromRawValue<Direction>(""), std::nullopt);
}

TEST(Nearest, NothingQualifiesOnTheWrongSide) {
    EXPECT_EQ(nearestTo(Direction::right, {}), std::nullopt);
    std::map<int, CGRect> leftAndAbove{{1, CGRect(-200, 0, 100, 100)}, {2, CGRect(0, -300, 100, 100)}};
    EXPECT_EQ(nearestTo(Direction::right, leftAndAbove), std::nullopt);
    EXPECT_EQ(nearestTo(Direction::down, leftAndAbove), std::nullopt);
    EXPECT_EQ(nearestTo(Direction::left, leftAndAbove), 1);
    EXPECT_EQ(nearestTo(Direction::up, leftAndAbove), 2);
}

TEST(Nearest, StrictPassAllowsOverlapUpToTheTolerance) {
    EXPECT_EQ(nearestTo(Direction::right, {{1, CGRect(116, 0, 100, 100)}}), 1);
    EXPECT_EQ(nearestTo(Direction::down, {{1, CGRect(0, 80, 100, 100)}}), 1);
    // 30 points of overlap fail the strict pass; the loose pass still takes it,
    // but not while a candidate beyond the edge exists, however far.
    std::map<int, CGRect> overlapping{{1, CGRect(70, 0, 100, 100)}};
    EXPECT_EQ(nearestTo(Direction::right, overlapping), 1);
    overlapping[2] = CGRect(900, 500, 100, 100);
    EXPECT_EQ(nearestTo(Direction::right, overlapping), 2);
    EXPECT_EQ(nearestTo(Direction::right, overlapping, 2), 2);
    // The loose pass wants the centre more than one point beyond.
    EXPECT_EQ(nearestTo(Direction::right, {{1, CGRect(1, 0, 100, 100)}}), std::nullopt);
    EXPECT_EQ(nearestTo(Direction::right, {{1, CGRect(1.5, 0, 100, 100)}}), 1);
    EXPECT_EQ(nearestTo(Direction::up, {{1, CGRect(0, -1, 100, 100)}}), std::nullopt);
    EXPECT_EQ(nearestTo(Direction::up, {{1, CGRect(0, -1.5, 100, 100)}}), 1);
}

TEST(Nearest, OverlapThenGapThenOffsetThenPositionDecide) {
    // Overlapping across the direction beats being closer.
    EXPECT_EQ(nearestTo(Direction::right, {{1, CGRect(400, 50, 100, 100)},
                                           {2, CGRect(120, 300, 100, 100)}}),
              1);
    // Gaps of 10 and 10.4 are equal, so the smaller offset wins.
    EXPECT_EQ(nearestTo(Direction::right, {{1, CGRect(110, 40, 100, 100)},
                                           {2, CGRect(110.4, 0, 100, 100)}}),
              2);
    EXPECT_EQ(nearestTo(Direction::right, {{1, CGRect(110, 40, 100, 100)},
                                           {2, CGRect(111, 0, 100, 100)}}),
              1);
    // Equal gaps and offsets within half a point: the upper one wins, the
    // leftmost one going down, and an exact tie keeps the first key.
    EXPECT_EQ(nearestTo(Direction::right, {{1, CGRect(116, 20, 100, 100)},
                                           {2, CGRect(116, -20.4, 100, 100)}}),
              2);
    EXPECT_EQ(nearestTo(Direction::down, {{1, CGRect(30, 116, 100, 100)},
                                          {2, CGRect(-30, 116, 100, 100)}}),
              2);
    EXPECT_EQ(nearestTo(Direction::left, {{1, CGRect(-116, 0, 100, 100)},
                                          {2, CGRect(-116, 0, 100, 100)}}),
              1);
}

TEST(Nearest, AscendingKeysSettleComparisonsThatDoNotChain) {
    // a beats c on the gap; b beats a and c beats b on the offset, their gaps
    // being within half a point. Walking the keys in order picks the last winner.
    const CGRect a(100.0, 10, 100, 100), b(100.4, 5, 100, 100), c(100.8, 0, 100, 100);
    EXPECT_EQ(nearestTo(Direction::right, {{1, a}, {2, b}, {3, c}}), 3);
    EXPECT_EQ(nearestTo(Direction::right, {{1, c}, {2, b}, {3, a}}), 3);
    EXPECT_EQ(nearestTo(Direction::right, {{1, c}, {2, a}, {3, b}}), 3);
    EXPECT_EQ(nearestTo(Direction::right, {{1, b}, {2, c}, {3, a}}), 3);
}
