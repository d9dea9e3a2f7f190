/*
 * Four screen directions with their case list and raw strings, so the generic enumeration helpers
 * work for them, plus an axis test and a reversal.
 */
#pragma once

#include <string_view>

#include "CorvalenCore/Enumeration.h"

namespace corvalen {

// A way to go on screen, in coordinates where y grows downward: `up` is toward smaller y.
enum class Direction { left, right, up, down };

// Cases in declaration order; allCases and fromRawValue walk this list.
template <>
struct EnumCases<Direction> {
    static constexpr std::array all{Direction::left, Direction::right, Direction::up,
                                    Direction::down};
};

// These strings are what fromRawValue matches, so renaming one changes which text parses.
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

// Keeps the axis: isHorizontal gives the same answer for a direction and its opposite.
constexpr Direction opposite(Direction direction) {
    switch (direction) {
        case Direction::left: return Direction::right;
        case Direction::right: return Direction::left;
        case Direction::up: return Direction::down;
        case Direction::down: return Direction::up;
    }
    return direction;
}

}  // namespace corvalen
