#pragma once

// Fixtures and shorthands shared by the core tests (and the Cheat Sheet benchmark).

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "CorvalenCore/Calendar.h"
#include "CorvalenCore/CheatSheetSearch.h"
#include "CorvalenCore/Keymap.h"
#include "CorvalenCore/Layout.h"

namespace corvalen {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double evening = 1796424420;  // 2026-12-04 22:47 UTC
inline const Calendar berlin = *Calendar::inTimeZone("Europe/Berlin");

using Shape = std::vector<std::vector<uint32_t>>;
using Shares = std::vector<double>;

// With gap 8 its inner rectangle is (8, 8, 1424, 884), centred on (720, 450);
// two columns share 1416 points of it.
inline const CGRect display(0, 0, 1440, 900);
constexpr CGFloat gap = 8;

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

inline Shares columnWeights(const Layout& layout) {
    Shares weights;
    for (const Column& column : layout.columns) weights.push_back(column.weight);
    return weights;
}

// [[1],[2],[3]] after `placeholder` joined as the fourth window: [[1,2],[3,placeholder]].
inline Layout gridMadeFor(uint32_t placeholder) {
    Layout layout = layoutOf({{1}, {2}, {3}});
    layout.insert(placeholder, std::nullopt, 3, {}, std::nullopt);
    return layout;
}

inline void PrintTo(const CGRect& rect, std::ostream* out) {
    *out << "(" << rect.origin.x << ", " << rect.origin.y << ", " << rect.size.width << ", "
         << rect.size.height << ")";
}

// Every command's row under the default key map, as the Cheat Sheet shows them.
inline std::vector<CheatEntry> commandRows() {
    std::vector<CheatEntry> rows;
    Keymap keymap;
    for (Command command : allCases<Command>())
        rows.push_back({.id = std::string(rawValue(command)),
                        .keys = Keymap::keycaps(keymap.binding(command), {}),
                        .title = title(command),
                        .group = std::string(group(command)),
                        .keywords = keywords(command)});
    return rows;
}

}  // namespace corvalen
