#include "CorvalenCore/Layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CorvalenCore/ColumnLimits.h"
#include "CorvalenCore/LayoutInvariants.h"
#include "CorvalenCore/Placeholder.h"

namespace corvalen {

namespace {

// The least height counted for any window in a stack.
constexpr CGFloat leastRowHeight = 80;
// The width assumed for a column with a window of unknown maximum when checking
// whether a window with a maximum still fits beside the columns.
constexpr CGFloat assumedColumnMaximum = 800;
// The width assumed for a window or column without width limits when checking
// whether a window that fits no stack gets a column after all.
constexpr CGFloat assumedWindowWidth = 400;

CGFloat stackedHeight(const WindowLimits& limits, uint32_t window) {
    return std::max(knownBound(limits, window, &SizeLimits::minHeight).value_or(0), leastRowHeight);
}

// Whether the grid's every column fits the room's height with at least 80
// points per window.
bool gridFits(const Layout& grid, const WindowLimits& limits, const Layout::Room& room) {
    return std::all_of(grid.columns.begin(), grid.columns.end(), [&](const Column& column) {
        CGFloat height = room.gap * (static_cast<CGFloat>(column.windows.size()) - 1);
        for (uint32_t window : column.windows) height += stackedHeight(limits, window);
        return height <= room.area.height;
    });
}

// Whether the column has height for one more window.
bool hasHeightFor(const Column& column, uint32_t window, const WindowLimits& limits,
                  const Layout::Room& room) {
    CGFloat height = stackedHeight(limits, window) + room.gap * static_cast<CGFloat>(column.windows.size());
    for (uint32_t stacked : column.windows) height += stackedHeight(limits, stacked);
    return height <= room.area.height;
}

// Width check by maxima: a window with a maximum width gets a column beyond the
// cap when it fits beside the columns at their maxima (800 where unknown).
bool fitsBesideByMaxima(const Layout& layout, uint32_t window, const WindowLimits& limits,
                        const Layout::Room& room) {
    auto most = knownBound(limits, window, &SizeLimits::maxWidth);
    if (!most) return false;
    CGFloat width = *most + room.gap * static_cast<CGFloat>(layout.columns.size());
    for (const Column& column : layout.columns)
        width += largestCommonBound(column, limits, &SizeLimits::maxWidth).value_or(assumedColumnMaximum);
    return width <= room.area.width;
}

// Width check by needs: the window's least useful width beside every column at
// the larger of its maximum (400 where unknown) and its windows' minima.
bool fitsBesideByNeeds(const Layout& layout, uint32_t window, const WindowLimits& limits,
                       const Layout::Room& room) {
    auto need = knownBound(limits, window, &SizeLimits::minWidth);
    if (!need) need = knownBound(limits, window, &SizeLimits::maxWidth);
    CGFloat width =
        need.value_or(assumedWindowWidth) + room.gap * static_cast<CGFloat>(layout.columns.size());
    for (const Column& column : layout.columns)
        width +=
            std::max(largestCommonBound(column, limits, &SizeLimits::maxWidth).value_or(assumedWindowWidth),
                     largestKnownBound(column, limits, &SizeLimits::minWidth).value_or(0));
    return width <= room.area.width;
}

Column newColumn(uint32_t window, double weight) { return Column({window}, {{1.0}}, weight); }

std::vector<std::size_t> everyColumn(const Layout& layout) {
    std::vector<std::size_t> all(layout.columns.size());
    for (std::size_t c = 0; c < all.size(); ++c) all[c] = c;
    return all;
}

// The columns among which a window that makes no grid is stacked, or none when
// it gets a column of its own.
std::optional<std::vector<std::size_t>> stackCandidates(const Layout& layout, uint32_t window, int maxColumns,
                                                        const WindowLimits& limits,
                                                        const std::optional<Layout::Room>& room) {
    if (std::ssize(layout.columns) < std::max(maxColumns, 1)) return std::nullopt;
    if (!room) return everyColumn(layout);
    if (fitsBesideByMaxima(layout, window, limits, *room)) return std::nullopt;
    std::vector<std::size_t> withHeight;
    for (std::size_t c = 0; c < layout.columns.size(); ++c)
        if (hasHeightFor(layout.columns[c], window, limits, *room)) withHeight.push_back(c);
    if (!withHeight.empty()) return withHeight;
    if (fitsBesideByNeeds(layout, window, limits, *room)) return std::nullopt;
    return everyColumn(layout);
}

// Stacks the window into the candidate with the fewest windows: just below
// `near` when its column is such a candidate, else at the bottom of the
// rightmost one.
void stack(Layout& layout, uint32_t window, const std::vector<std::size_t>& candidates,
           std::optional<uint32_t> near) {
    std::vector<Column>& columns = layout.columns;
    auto count = [&](std::size_t c) { return columns[c].windows.size(); };
    std::size_t fewest =
        count(*std::min_element(candidates.begin(), candidates.end(),
                                [&](std::size_t a, std::size_t b) { return count(a) < count(b); }));
    if (auto at = near ? layout.position(*near) : std::nullopt) {
        auto nearColumn = static_cast<std::size_t>(at->column);
        if (count(nearColumn) == fewest && std::ranges::find(candidates, nearColumn) != candidates.end())
            return columns[nearColumn].insertWindow(window, at->row + 1);
    }
    auto target = std::find_if(candidates.rbegin(), candidates.rend(),
                               [&](std::size_t c) { return count(c) == fewest; });
    Column& column = columns[*target];
    column.insertWindow(window, static_cast<int>(column.windows.size()));
}

// Where a new column goes: just after near's column, or last.
std::size_t newColumnPlace(const Layout& layout, std::optional<uint32_t> near) {
    if (auto at = near ? layout.position(*near) : std::nullopt)
        return static_cast<std::size_t>(at->column) + 1;
    return layout.columns.size();
}

}  // namespace

void Layout::insert(uint32_t window, std::optional<uint32_t> near, int maxColumns, const WindowLimits& limits,
                    std::optional<Room> room) {
    const LayoutInvariantCheck check(*this);
    if (contains(window)) return;
    spotlight.reset();
    if (columns.empty()) {
        columns.push_back(newColumn(window, 1.0));
        return;
    }
    if (windowCount() == 3) {
        Layout candidate = grid(window);
        if (!room || gridFits(candidate, limits, *room)) {
            std::vector<Column> before = std::exchange(columns, std::move(candidate.columns));
            beforeGrid.reset();
            if (Placeholder::isPlaceholder(window)) beforeGrid = GridUndo{window, std::move(before), columns};
            return;
        }
    }
    if (auto candidates = stackCandidates(*this, window, maxColumns, limits, room))
        return stack(*this, window, *candidates, near);
    auto place = columns.begin() + static_cast<std::ptrdiff_t>(newColumnPlace(*this, near));
    columns.insert(place, newColumn(window, averageColumnWeight()));
}

Layout Layout::grid(uint32_t adding) const {
    Layout result(columns, singleScale);
    result.singleHeight = singleHeight;
    result.singleOwner = singleOwner;
    result.area = area;

    std::vector<std::size_t> shape;
    for (const Column& column : columns) shape.push_back(column.windows.size());
    if (shape == std::vector<std::size_t>{2, 1} || shape == std::vector<std::size_t>{1, 2}) {
        result.columns[shape[0] == 1 ? 0 : 1].windows.push_back(adding);
    } else {
        std::vector<uint32_t> all = windows();
        auto split = all.begin() + std::min<std::ptrdiff_t>(2, std::ssize(all));
        std::vector<uint32_t> rest(split, all.end());
        rest.push_back(adding);
        result.columns = {Column(std::vector<uint32_t>(all.begin(), split)), Column(std::move(rest))};
        // Fewer than two windows before would leave the first column empty.
        std::erase_if(result.columns, [](const Column& column) { return column.windows.empty(); });
    }
    for (Column& column : result.columns) column = Column(std::move(column.windows));
    return result;
}

void Layout::insert(uint32_t window, Direction entering, double relativeX) {
    const LayoutInvariantCheck check(*this);
    if (contains(window)) return;
    spotlight.reset();
    if (columns.empty()) {
        columns.push_back(newColumn(window, 1.0));
        return;
    }
    switch (entering) {
        case Direction::up:
        case Direction::down: {
            // Clamped before scaling so that no position, however wild, can
            // overflow the conversion to a column index; NaN counts as the left edge.
            double fraction = std::isnan(relativeX) ? 0 : std::clamp(relativeX, 0.0, 1.0);
            auto index = static_cast<std::size_t>(fraction * static_cast<double>(columns.size()));
            Column& column = columns[std::min(index, columns.size() - 1)];
            int row = entering == Direction::up ? static_cast<int>(column.windows.size()) : 0;
            column.insertWindow(window, row);
            break;
        }
        case Direction::right:
            columns.insert(columns.begin(), newColumn(window, averageColumnWeight()));
            break;
        case Direction::left: columns.push_back(newColumn(window, averageColumnWeight())); break;
    }
}

}  // namespace corvalen
