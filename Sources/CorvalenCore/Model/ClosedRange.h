#pragma once

#include <algorithm>

namespace corvalen {

// A closed interval of numbers, such as the bounds a resize keeps a fraction in.
struct ClosedRange {
    double lowerBound = 0;
    double upperBound = 0;

    constexpr bool contains(double value) const { return lowerBound <= value && value <= upperBound; }

    // The lower bound is applied first, so an inverted range yields its upper bound.
    constexpr double clamped(double value) const { return std::min(std::max(value, lowerBound), upperBound); }

    friend bool operator==(const ClosedRange&, const ClosedRange&) = default;
};

}  // namespace corvalen
