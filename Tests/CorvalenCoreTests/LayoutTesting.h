#pragma once

// Shorthands shared by the layout tests.

#include <initializer_list>
#include <ostream>
#include <vector>

#include "CorvalenCore/Layout.h"

namespace corvalen {

using Shape = std::vector<std::vector<uint32_t>>;

// A layout of the given columns, every share 1.
inline Layout layoutOf(const Shape& shape) {
    Layout layout;
    for (const auto& windows : shape) layout.columns.emplace_back(windows);
    return layout;
}

inline Shape shapeOf(const Layout& layout) {
    Shape shape;
    for (const Column& column : layout.columns) shape.push_back(column.windows);
    return shape;
}

inline void PrintTo(const CGRect& rect, std::ostream* out) {
    *out << "(" << rect.origin.x << ", " << rect.origin.y << ", " << rect.size.width << ", "
         << rect.size.height << ")";
}

}  // namespace corvalen
