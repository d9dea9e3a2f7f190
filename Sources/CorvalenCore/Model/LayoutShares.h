#pragma once

// What the layout's operations in several files work on alike: the shares as
// lists, the way resizing works on them (the column weights left to right, or
// one column's row weights top to bottom), and the single-window sizes.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "CorvalenCore/Layout.h"

namespace corvalen {

// The whole that shares (or lengths) add up to.
inline double sum(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

// A share that can be used as it is: finite and above 0. Stored layouts may
// hold anything, and scaling improper shares can give 0 or not-a-number.
inline bool isPositiveShare(double share) { return std::isfinite(share) && share > 0; }

inline std::vector<double> columnShares(const Layout& layout) {
    std::vector<double> shares;
    shares.reserve(layout.columns.size());
    for (const Column& column : layout.columns) shares.push_back(column.weight);
    return shares;
}

inline void setColumnShares(Layout& layout, const std::vector<double>& shares) {
    for (std::size_t c = 0; c < layout.columns.size(); ++c) layout.columns[c].weight = shares[c];
}

// Puts the window at `row` of the column with `share`. A column built short of
// shares gets the share after its last one, so the two lists never part further.
inline void insertRow(Column& column, uint32_t window, std::ptrdiff_t row, double share) {
    column.windows.insert(column.windows.begin() + row, window);
    column.weights.insert(column.weights.begin() + std::min(row, std::ssize(column.weights)), share);
}

// `Layout::adjust` on the column weights at the column, written back when changed.
inline bool adjustColumn(Layout& layout, int column, double delta) {
    std::vector<double> shares = columnShares(layout);
    if (!Layout::adjust(shares, column, delta)) return false;
    setColumnShares(layout, shares);
    return true;
}

// `Layout::adjust` on the row weights of the window's column at its row.
inline bool adjustRow(Layout& layout, Layout::Position at, double delta) {
    return Layout::adjust(layout.columns[static_cast<std::size_t>(at.column)].weights, at.row, delta);
}

// The single-window sizes belong to their owner: without it they go back to
// the defaults.
inline void forgetSingleState(Layout& layout) {
    layout.singleScale = Layout::defaultSingleScale;
    layout.singleHeight.reset();
    layout.singleOwner.reset();
}

// Makes `window` the owner of the single-window fractions `width` and `height`;
// false when it owned them already at sizes within `tolerance` of these.
inline bool ownSingleSize(Layout& layout, uint32_t window, double width, double height, double tolerance) {
    const bool same = layout.singleOwner == window && std::abs(width - layout.singleScale) <= tolerance &&
                      std::abs(height - layout.singleHeight.value_or(-1)) <= tolerance;
    layout.singleOwner = window;
    layout.singleScale = width;
    layout.singleHeight = height;
    return !same;
}

}  // namespace corvalen
