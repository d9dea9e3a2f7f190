#pragma once

// Shorthands shared by the layout tests.

#include <initializer_list>
#include <ostream>
#include <vector>

#include "CorvalenCore/Layout.h"

namespace corvalen {

using Shape = std::vector<std::vector<uint32_t>>;

// Columns of the given windows, every share 1.
inline std::vector<Column> columnsOf(std::initializer_list<std::vector<uint32_t>> windows) {
    std::vector<Column> columns;
    for (const auto& column : windows) columns.emplace_back(column);
    return columns;
}

inline Layout layoutOf(std::initializer_list<std::vector<uint32_t>> windows) {
    return Layout(columnsOf(windows));
}

// The window lists of the columns, for comparing shapes.
inline std::vector<std::vector<uint32_t>> shapeOf(const Layout& layout) {
    std::vector<std::vector<uint32_t>> shape;
    for (const Column& column : layout.columns) shape.push_back(column.windows);
    return shape;
}

inline void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.toJSON().dump();
    if (layout.spotlight) *out << " spotlight " << *layout.spotlight;
    if (layout.beforeGrid) *out << " grid undo for " << layout.beforeGrid->placeholder;
}

inline void PrintTo(const CGRect& rect, std::ostream* out) {
    *out << "(" << rect.origin.x << ", " << rect.origin.y << ", " << rect.size.width << ", "
         << rect.size.height << ")";
}

}  // namespace corvalen
