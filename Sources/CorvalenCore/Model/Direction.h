#pragma once

#include <map>
#include <optional>
#include <string_view>

#include "CorvalenCore/Enumeration.h"
#include "Geometry/Geometry.h"

namespace corvalen {

// A way to go on screen, in coordinates where y grows downward: `up` is toward smaller y.
enum class Direction { left, right, up, down };

template <>
struct EnumCases<Direction> {
    static constexpr std::array all{Direction::left, Direction::right, Direction::up, Direction::down};
};

constexpr std::string_view rawValue(Direction direction) {
    switch (direction) {
        case Direction::left: return "left";
        case Direction::right: return "right";
        case Direction::up: return "up";
        case Direction::down: return "down";
    }
    return {};
}

constexpr bool isHorizontal(Direction direction) {
    return direction == Direction::left || direction == Direction::right;
}

constexpr Direction opposite(Direction direction) {
    switch (direction) {
        case Direction::left: return Direction::right;
        case Direction::right: return Direction::left;
        case Direction::up: return Direction::down;
        case Direction::down: return Direction::up;
    }
    return direction;
}

namespace nearestDetail {

// The strict pass takes candidates beyond the facing edge (overlapping it by up
// to the tolerance); the loose pass, tried only when the strict one finds
// nothing, takes candidates whose centre lies beyond by more than a point.
enum class Pass { strict, loose };

bool qualifies(const CGRect& from, const CGRect& candidate, Direction direction, Pass pass,
               CGFloat tolerance);

// How near a qualifying candidate lies, in the order the comparison weighs it.
struct Score {
    bool overlaps = false;  // shares some extent with the reference across the direction
    CGFloat gap = 0;        // from the reference's facing edge, never below 0
    CGFloat offset = 0;     // between the centres across the direction
    CGFloat position = 0;   // top edge for left and right, left edge for up and down
};

Score score(const CGRect& from, const CGRect& candidate, Direction direction);

// Whether `candidate` is strictly better than `best`. Gaps and offsets within half
// a point count as equal, so this is not transitive.
bool isBetter(const Score& candidate, const Score& best);

}  // namespace nearestDetail

// The candidate that lies next from `from` in `direction`, or none. The caller
// leaves the reference's own entry out of `candidates`. Candidates are weighed
// in ascending key order, which settles ties and, since the comparison is not
// transitive, makes the choice reproducible.
template <class Key>
std::optional<Key> nearest(const CGRect& from, Direction direction, const std::map<Key, CGRect>& candidates,
                           CGFloat tolerance) {
    using namespace nearestDetail;
    for (Pass pass : {Pass::strict, Pass::loose}) {
        std::optional<Key> best;
        Score bestScore;
        for (const auto& [key, rect] : candidates) {
            if (!qualifies(from, rect, direction, pass, tolerance)) continue;
            Score candidateScore = score(from, rect, direction);
            if (best && !isBetter(candidateScore, bestScore)) continue;
            best = key;
            bestScore = candidateScore;
        }
        if (best) return best;
    }
    return std::nullopt;
}

}  // namespace corvalen
