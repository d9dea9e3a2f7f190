#include "CorvalenCore/ArrangementSize.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "CorvalenCore/ColumnLimits.h"
#include "CorvalenCore/LayoutShares.h"

namespace corvalen {

namespace {

using Side = Layout::Handle::Side;

// Sizes within half a point of the whole rectangle drop the area.
constexpr CGFloat fullSizeTolerance = 0.5;

// One axis of a drag: across the columns, or down the rows of one column.
struct Axis {
    std::vector<double>& weights;
    const std::vector<CGFloat>& least;  // per entry
    CGFloat leastTotal;                 // the least length of the whole arrangement
    CGFloat areaStart, areaLength;      // the arrangement as it is
    CGFloat fullMid, fullLength;        // the tiling rectangle
    CGFloat gap;
    // Whether an outer edge may leave the area shorter than the least length.
    bool outerMayUndercut;

    // The lengths of the entries in the area as it is, or none when some entry
    // has no length there.
    std::optional<std::vector<CGFloat>> lengths() const {
        const CGFloat room = areaLength - gap * static_cast<CGFloat>(weights.size() - 1);
        const double whole = sum(weights);
        std::vector<CGFloat> lengths;
        for (double weight : weights) {
            CGFloat length = room * weight / whole;
            if (!(std::isfinite(length) && length > 0)) return std::nullopt;
            lengths.push_back(length);
        }
        return lengths;
    }

    // The dragged entry takes up the change of the area's length; all shares
    // are renormalised to sum to the number of entries.
    bool absorb(std::size_t index, CGFloat& length) {
        auto lengths = this->lengths();
        if (!lengths) return false;
        std::vector<CGFloat>& sizes = *lengths;
        sizes[index] = std::max(length + sizes[index] - areaLength, least[index]);
        const CGFloat total = sum(sizes);
        const auto count = static_cast<double>(sizes.size());
        for (std::size_t i = 0; i < sizes.size(); ++i) weights[i] = sizes[i] / total * count;
        length = gap * (count - 1) + total;
        if (!outerMayUndercut) length = std::max(length, leastTotal);
        length = std::min(length, fullLength);
        return true;
    }

    // Moves the split between the entry and its neighbour on `side` to the
    // pointer, keeping the pair's total share and both entries' least lengths.
    bool split(std::size_t index, Side side, CGFloat pointer) {
        auto lengths = this->lengths();
        if (!lengths) return false;
        const std::size_t lo = side == Side::low ? index - 1 : index;
        const std::size_t hi = lo + 1;
        const CGFloat before = std::accumulate(lengths->begin(), lengths->begin() + lo, 0.0);
        const CGFloat pair = (*lengths)[lo] + (*lengths)[hi];
        // The neighbours' own least lengths do not fit the two of them: leave them.
        if (pair - least[hi] < least[lo]) return true;
        // Where the lower entry's far edge goes: the pointer, or a gap before it.
        const CGFloat edge = side == Side::high ? pointer : pointer - gap;
        CGFloat lower = edge - (areaStart + before + gap * static_cast<CGFloat>(lo));
        lower = ClosedRange{least[lo], pair - least[hi]}.clamped(lower);
        const double shared = weights[lo] + weights[hi];
        weights[lo] = lower / pair * shared;
        weights[hi] = shared - weights[lo];
        return true;
    }

    // Drags the entry's edge on `side` to the pointer; `length` becomes the
    // arrangement's new length on this axis. False when there is no room to split.
    bool drag(std::size_t index, Side side, CGFloat pointer, bool corner, CGFloat& length) {
        length = ClosedRange{leastTotal, fullLength}.clamped(2 * std::abs(fullMid - pointer));
        const std::size_t outer = side == Side::low ? 0 : weights.size() - 1;
        if (index == outer) return corner || absorb(index, length);
        length = areaLength;
        return split(index, side, pointer);
    }
};

}  // namespace

ArrangementSize ArrangementSize::least(const Layout& layout, CGFloat gap, const WindowLimits& limits) {
    ArrangementSize size;
    for (const Column& column : layout.columns) {
        CGFloat width = largestKnownBound(column, limits, &SizeLimits::minWidth).value_or(0);
        size.columnWidths.push_back(std::max(width, leastTile));
        std::vector<CGFloat>& rows = size.rowHeights.emplace_back();
        for (uint32_t window : column.windows)
            rows.push_back(
                std::max(knownBound(limits, window, &SizeLimits::minHeight).value_or(0), leastTile));
        CGFloat height = sum(rows) + gap * (static_cast<CGFloat>(rows.size()) - 1);
        size.height = std::max(size.height, height);
    }
    if (!layout.columns.empty())
        size.width = sum(size.columnWidths) + gap * (static_cast<CGFloat>(layout.columns.size()) - 1);
    return size;
}

bool Layout::isOuterHorizontal(uint32_t window, Handle::Side side) const {
    auto at = position(window);
    if (!at) return false;
    return side == Side::low ? at->column == 0 : static_cast<std::size_t>(at->column) + 1 == columns.size();
}

bool Layout::isOuterVertical(uint32_t window, Handle::Side side) const {
    auto at = position(window);
    if (!at) return false;
    const std::size_t rows = columns[static_cast<std::size_t>(at->column)].windows.size();
    return side == Side::low ? at->row == 0 : static_cast<std::size_t>(at->row) + 1 == rows;
}

std::optional<Layout> Layout::dragged(uint32_t window, Handle handle, CGPoint to, CGRect in, CGFloat gap,
                                      const WindowLimits& limits) const {
    auto at = position(window);
    if (!isArrangement() || !at || !std::isfinite(to.x) || !std::isfinite(to.y)) return std::nullopt;
    // The tiling rectangle as the frames see it.
    const CGRect full = rounded(in.insetBy(gap, gap));
    if (!(full.size.width > 0 && full.size.height > 0)) return std::nullopt;
    const CGRect current = arrangementArea(full);
    const ArrangementSize least = ArrangementSize::least(*this, gap, limits);
    const auto c = static_cast<std::size_t>(at->column);

    Layout result = *this;
    CGFloat width = current.size.width;
    CGFloat height = current.size.height;
    if (handle.horizontal) {
        std::vector<double> weights = columnShares(*this);
        Axis across{.weights = weights,
                    .least = least.columnWidths,
                    .leastTotal = least.width,
                    .areaStart = current.minX(),
                    .areaLength = current.size.width,
                    .fullMid = full.midX(),
                    .fullLength = full.size.width,
                    .gap = gap,
                    .outerMayUndercut = true};
        if (!across.drag(c, *handle.horizontal, to.x, handle.vertical.has_value(), width))
            return std::nullopt;
        setColumnShares(result, weights);
    }
    if (handle.vertical) {
        Axis down{.weights = result.columns[c].weights,
                  .least = least.rowHeights[c],
                  .leastTotal = least.height,
                  .areaStart = current.minY(),
                  .areaLength = current.size.height,
                  .fullMid = full.midY(),
                  .fullLength = full.size.height,
                  .gap = gap,
                  .outerMayUndercut = false};
        if (!down.drag(static_cast<std::size_t>(at->row), *handle.vertical, to.y,
                       handle.horizontal.has_value(), height))
            return std::nullopt;
    }

    if (width < full.size.width - fullSizeTolerance || height < full.size.height - fullSizeTolerance) {
        std::vector<uint32_t> all = windows();
        result.area = Area{.width = std::clamp(width / full.size.width, smallestArea, 1.0),
                           .height = std::clamp(height / full.size.height, smallestArea, 1.0),
                           .windows = {all.begin(), all.end()}};
    } else {
        result.area.reset();
    }
    return result;
}

}  // namespace corvalen
