#pragma once

// What the learned limits of a column's windows say about the column as a whole.

#include <algorithm>
#include <optional>

#include "CorvalenCore/Layout.h"
#include "CorvalenCore/SizeLimits.h"

namespace corvalen {

using SizeBound = std::optional<CGFloat> SizeLimits::*;

// The window's learned bound, none when the window or the bound is unknown.
inline std::optional<CGFloat> knownBound(const WindowLimits& limits, uint32_t window, SizeBound bound) {
    auto found = limits.find(window);
    return found == limits.end() ? std::nullopt : found->second.*bound;
}

// The largest bound known for any of the column's windows.
inline std::optional<CGFloat> largestKnownBound(const Column& column, const WindowLimits& limits,
                                                SizeBound bound) {
    std::optional<CGFloat> largest;
    for (uint32_t window : column.windows)
        if (auto known = knownBound(limits, window, bound))
            largest = largest ? std::max(*largest, *known) : *known;
    return largest;
}

// The largest bound of the column's windows when every one of them has it: a
// column is held back by maxima only when all its windows are.
inline std::optional<CGFloat> largestCommonBound(const Column& column, const WindowLimits& limits,
                                                 SizeBound bound) {
    std::optional<CGFloat> largest;
    for (uint32_t window : column.windows) {
        auto known = knownBound(limits, window, bound);
        if (!known) return std::nullopt;
        largest = largest ? std::max(*largest, *known) : *known;
    }
    return largest;
}

}  // namespace corvalen
