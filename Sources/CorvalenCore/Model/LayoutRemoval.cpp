#include "CorvalenCore/Layout.h"

#include <algorithm>

#include "CorvalenCore/LayoutInvariants.h"
#include "CorvalenCore/LayoutShares.h"

namespace corvalen {

namespace {

// A share read from an older layout, which may come from storage: anything but
// a finite positive number counts as an even share.
double usableShare(const std::vector<double>& shares, std::size_t index) {
    double share = index < shares.size() ? shares[index] : 1.0;
    return isPositiveShare(share) ? share : 1.0;
}

// Takes the window at `at` and its row share out of its column, and the column
// out of the layout when that leaves it empty.
void takeOut(std::vector<Column>& columns, Layout::Position at) {
    Column& column = columns[static_cast<std::size_t>(at.column)];
    auto row = static_cast<std::size_t>(at.row);
    column.windows.erase(column.windows.begin() + at.row);
    if (row < column.weights.size()) column.weights.erase(column.weights.begin() + at.row);
    if (column.windows.empty()) columns.erase(columns.begin() + at.column);
}

// Puts the columns back as they were before the automatic grid that
// `placeholder` made, while nothing has changed the grid since. The undo record
// goes whenever its placeholder leaves.
bool undoGrid(Layout& layout, uint32_t placeholder) {
    if (!layout.beforeGrid || layout.beforeGrid->placeholder != placeholder) return false;
    Layout::GridUndo undo = std::move(*layout.beforeGrid);
    layout.beforeGrid.reset();
    if (layout.columns != undo.grid) return false;
    layout.columns = std::move(undo.before);
    return true;
}

bool holdsAny(const Column& column, const std::vector<uint32_t>& windows) {
    return std::ranges::any_of(
        column.windows, [&](uint32_t window) { return std::ranges::find(windows, window) != windows.end(); });
}

// The row of `column` at which a window goes back among its old column-mates:
// just below the lowest of those that stood above it, else just above the
// first of those that stood below it, else at the bottom.
std::size_t rowAmong(const Column& column, const std::vector<uint32_t>& above,
                     const std::vector<uint32_t>& below) {
    const std::vector<uint32_t>& windows = column.windows;
    for (std::size_t row = windows.size(); row-- > 0;)
        if (std::ranges::find(above, windows[row]) != above.end()) return row + 1;
    for (std::size_t row = 0; row < windows.size(); ++row)
        if (std::ranges::find(below, windows[row]) != below.end()) return row;
    return windows.size();
}

// Where a window that shares no column with its old column-mates gets its own
// column: after the rightmost column holding a window that stood left of its
// old column, else first.
std::size_t placeForOwnColumn(const Layout& layout, const Layout& from, int oldColumn) {
    for (std::size_t c = layout.columns.size(); c-- > 0;) {
        for (uint32_t window : layout.columns[c].windows) {
            auto then = from.position(window);
            if (then && then->column < oldColumn) return c + 1;
        }
    }
    return 0;
}

}  // namespace

bool Layout::remove(uint32_t window) {
    const LayoutInvariantCheck check(*this);
    if (!undoGrid(*this, window)) {
        auto at = position(window);
        if (!at) return false;
        takeOut(columns, *at);
    }
    spotlight.reset();
    if (singleOwner == window) forgetSingleState(*this);
    return true;
}

bool Layout::replace(uint32_t window, uint32_t with) {
    const LayoutInvariantCheck check(*this);
    auto at = position(window);
    if (!at || contains(with)) return false;
    columns[static_cast<std::size_t>(at->column)].windows[static_cast<std::size_t>(at->row)] = with;
    if (singleOwner == window) singleOwner = with;
    if (spotlight == window) spotlight = with;
    // The placeholder that made the automatic grid has left: nothing can undo the grid.
    if (beforeGrid && beforeGrid->placeholder == window) beforeGrid.reset();
    return true;
}

bool Layout::swap(uint32_t a, uint32_t b) {
    const LayoutInvariantCheck check(*this);
    auto atA = position(a);
    auto atB = position(b);
    if (a == b || !atA || !atB) return false;
    std::swap(columns[static_cast<std::size_t>(atA->column)].windows[static_cast<std::size_t>(atA->row)],
              columns[static_cast<std::size_t>(atB->column)].windows[static_cast<std::size_t>(atB->row)]);
    return true;
}

bool Layout::restore(uint32_t window, const Layout& from) {
    const LayoutInvariantCheck check(*this);
    auto then = from.position(window);
    if (!then || contains(window)) return false;
    spotlight.reset();

    const Column& old = from.columns[static_cast<std::size_t>(then->column)];
    const auto row = static_cast<std::size_t>(then->row);
    const double share = usableShare(old.weights, row);
    auto shared = std::ranges::find_if(columns, [&](const Column& c) { return holdsAny(c, old.windows); });
    if (shared != columns.end()) {
        std::vector<uint32_t> above(old.windows.begin(), old.windows.begin() + then->row);
        std::vector<uint32_t> below(old.windows.begin() + then->row + 1, old.windows.end());
        insertRow(*shared, window, static_cast<std::ptrdiff_t>(rowAmong(*shared, above, below)), share);
    } else {
        double weight = usableShare({old.weight}, 0);
        auto place = static_cast<std::ptrdiff_t>(placeForOwnColumn(*this, from, then->column));
        columns.insert(columns.begin() + place, Column({window}, {{share}}, weight));
    }

    if (from.singleOwner == window && !singleOwner) {
        singleOwner = window;
        singleScale = from.singleScale;
        singleHeight = from.singleHeight;
    }
    return true;
}

Layout::MoveResult Layout::move(uint32_t window, Direction direction) {
    const LayoutInvariantCheck check(*this);
    auto at = position(window);
    if (!at) return MoveResult::notFound;
    spotlight.reset();
    const auto c = static_cast<std::size_t>(at->column);
    const auto r = static_cast<std::size_t>(at->row);

    if (!isHorizontal(direction)) {
        std::vector<uint32_t>& windows = columns[c].windows;
        if (direction == Direction::up ? r == 0 : r + 1 == windows.size()) return MoveResult::edge;
        std::size_t other = direction == Direction::up ? r - 1 : r + 1;
        std::swap(windows[r], windows[other]);
        std::vector<double>& weights = columns[c].weights;
        if (std::max(r, other) < weights.size()) std::swap(weights[r], weights[other]);
        return MoveResult::moved;
    }

    const bool leftward = direction == Direction::left;
    if (columns[c].windows.size() == 1) {
        if (leftward ? c == 0 : c + 1 == columns.size()) return MoveResult::edge;
        columns.erase(columns.begin() + at->column);
        Column& neighbour = columns[leftward ? c - 1 : c];
        neighbour.insertWindow(window, static_cast<int>(neighbour.windows.size()));
        return MoveResult::moved;
    }
    // A stacked window can always split out into a column of its own.
    double weight = averageColumnWeight();
    takeOut(columns, *at);
    auto place = columns.begin() + at->column + (leftward ? 0 : 1);
    columns.insert(place, Column({window}, {{1.0}}, weight));
    return MoveResult::moved;
}

}  // namespace corvalen
