#pragma once

#include <vector>

#include "CorvalenCore/Layout.h"
#include "CorvalenCore/SizeLimits.h"

namespace corvalen {

// The least room the tiles of an arrangement need: 80 points a column and a
// row, more where a window's learned minimum asks for it, and the gaps between.
struct ArrangementSize {
    static constexpr CGFloat leastTile = 80;

    std::vector<CGFloat> columnWidths = {};             // per column
    std::vector<std::vector<CGFloat>> rowHeights = {};  // per column, top to bottom
    CGFloat width = 0;                                  // all columns side by side
    CGFloat height = 0;                                 // the tallest column

    static ArrangementSize least(const Layout& layout, CGFloat gap, const WindowLimits& limits);
};

}  // namespace corvalen
