#include "CorvalenCore/Layout.h"

#include <algorithm>
#include <cmath>

#include "CorvalenCore/LayoutInvariants.h"
#include "CorvalenCore/LayoutShares.h"

namespace corvalen {

namespace {

// Adopted fractions this close to the stored ones count as the same size.
constexpr double adoptionTolerance = 0.005;
// Display width per column before new windows stack.
constexpr CGFloat widthPerColumn = 800;
constexpr int mostColumns = 4;

// A measured length as a fraction of the room it had; below a point of room
// the length is taken as the fraction itself.
double fractionOf(CGFloat length, CGFloat room) { return room >= 1 ? length / room : length; }

// The share of the whole that `length` takes of `room` split among `count`
// entries with `gap` between them.
double wantedShare(CGFloat length, CGFloat room, CGFloat gap, std::size_t count) {
    return length / (room - gap * static_cast<CGFloat>(count - 1));
}

}  // namespace

void Layout::balance() {
    const LayoutInvariantCheck check(*this);
    for (Column& column : columns) {
        column.weight = 1;
        column.weights.assign(column.windows.size(), 1.0);
    }
    forgetSingleState(*this);
    area.reset();
}

bool Layout::toggleSpotlight(uint32_t window) {
    const LayoutInvariantCheck check(*this);
    if (spotlight) {
        spotlight.reset();
        return true;
    }
    if (windowCount() < 2 || !contains(window)) return false;
    spotlight = window;
    return true;
}

std::vector<uint32_t> Layout::shelved() const {
    if (!spotlight || !contains(*spotlight) || windowCount() < 2) return {};
    std::vector<uint32_t> aside = windows();
    std::erase(aside, *spotlight);
    return aside;
}

bool Layout::adopt(uint32_t window, CGSize size, CGRect in, CGFloat gap) {
    const LayoutInvariantCheck check(*this);
    auto at = position(window);
    if (!at || !std::isfinite(size.width) || !std::isfinite(size.height)) return false;
    const CGRect inner = in.insetBy(gap, gap);

    if (showsCentered(window)) {
        double width = singleScaleRange.clamped(fractionOf(size.width, inner.size.width));
        double height = singleHeightRange.clamped(fractionOf(size.height, inner.size.height));
        return ownSingleSize(*this, window, width, height, adoptionTolerance);
    }

    const CGRect space = arrangementArea(inner);
    bool changed = false;
    if (columns.size() >= 2) {
        std::vector<double> shares = columnShares(*this);
        const double current = columns[static_cast<std::size_t>(at->column)].weight / sum(shares);
        const double wanted = wantedShare(size.width, space.size.width, gap, columns.size());
        changed = adjustColumn(*this, at->column, wanted - current);
    }
    const Column& column = columns[static_cast<std::size_t>(at->column)];
    if (column.windows.size() >= 2) {
        const std::vector<double>& rows = column.weights;
        const double current = rows[static_cast<std::size_t>(at->row)] / sum(rows);
        const double wanted = wantedShare(size.height, space.size.height, gap, column.windows.size());
        changed = adjustRow(*this, *at, wanted - current) || changed;
    }
    return changed;
}

int Layout::maxColumns(CGFloat width) {
    // Clamped before the conversion, which a width beyond any int could not survive.
    double columns = std::clamp(width / widthPerColumn, 1.0, static_cast<double>(mostColumns));
    return std::isnan(columns) ? 1 : static_cast<int>(columns);
}

}  // namespace corvalen
