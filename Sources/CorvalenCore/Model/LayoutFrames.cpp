#include "CorvalenCore/Layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "CorvalenCore/ColumnLimits.h"

namespace corvalen {

namespace {

constexpr CGFloat infinity = std::numeric_limits<CGFloat>::infinity();
// The room each entry without a minimum is allowed when minima crowd a length.
constexpr CGFloat leastAllowance = 80;
// The share a weight of 0 or less counts as: next to nothing, but no division by 0.
constexpr double leastWeight = 0.0001;
constexpr ClosedRange shelfCardWidth{160, 420};

// Splits lengths among entries by weight within minima and maxima. It keeps its
// working storage, so that one frames call sets it up once however many columns
// and rows it splits.
class Splitter {
public:
    explicit Splitter(std::size_t most) : capacity(most), numbers(4 * most), isSet(most) {}

    // Makes room for `entries` entries (at most the capacity), which the caller
    // then fills in through `weights`, `minima` and `maxima`.
    void prepare(std::size_t entries) { count = entries; }
    std::span<double> weights() { return part(0); }
    std::span<CGFloat> minima() { return part(1); }
    std::span<CGFloat> maxima() { return part(2); }

    // The lengths, valid until the next `prepare`.
    std::span<const CGFloat> split(CGFloat total) {
        fitMinima(total);
        // Minima win over maxima: a window whose limits contradict each other is
        // fitted to its minimum, and its share must hold that.
        std::span<CGFloat> most = maxima();
        std::span<const CGFloat> least = minima();
        for (std::size_t i = 0; i < count; ++i) most[i] = std::max(most[i], least[i]);
        std::span<CGFloat> lengths = part(3);
        std::fill_n(isSet.begin(), count, false);
        // Every pass but the last sets at least one entry.
        for (std::size_t pass = 0; pass <= count; ++pass)
            if (!settleOnce(total)) break;
        for (std::size_t i = 0; i < count; ++i) lengths[i] = isSet[i] ? rounded(lengths[i]) : 0;
        correctRemainder(total);
        return lengths;
    }

private:
    std::span<double> part(std::size_t index) { return {numbers.data() + index * capacity, count}; }

    // Minima that do not fit beside an allowance for the entries without one are
    // scaled down to fit, as often as that leaves further entries without one.
    void fitMinima(CGFloat total) {
        std::span<CGFloat> least = minima();
        // Every rescale that does not settle it adds an entry without a minimum,
        // so this ends within count + 2 rounds; the bound guards against minima
        // that are unreasonable themselves.
        for (std::size_t round = 0; round < count + 3; ++round) {
            CGFloat sum = 0;
            std::size_t withoutMinimum = 0;
            for (CGFloat minimum : least) {
                sum += minimum;
                if (minimum <= 0) ++withoutMinimum;
            }
            CGFloat allowed = total - leastAllowance * static_cast<CGFloat>(withoutMinimum);
            if (!(sum > allowed)) return;
            if (sum == 0) {
                // Nothing to scale: no minima at all, and so nothing counts as
                // free of them when the remainder is corrected.
                std::fill(least.begin(), least.end(), std::numeric_limits<CGFloat>::quiet_NaN());
                return;
            }
            CGFloat scale = std::max(allowed, 0.0) / sum;
            for (CGFloat& minimum : least) minimum = std::floor(scale * minimum);
        }
    }

    // One pass: every entry not yet set takes its share of what is left, unless
    // some fall below their minimum (they are pinned there and the others wait
    // for the next pass) or, failing that, above their maximum (likewise).
    // Returns whether entries remain unset.
    bool settleOnce(CGFloat total) {
        std::span<CGFloat> lengths = part(3);
        std::span<const double> weight = weights();
        CGFloat setSum = 0;
        double weightSum = 0;
        bool anyUnset = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (isSet[i]) {
                setSum += lengths[i];
            } else {
                weightSum += std::max(weight[i], leastWeight);
                anyUnset = true;
            }
        }
        if (!anyUnset) return false;
        CGFloat remainder = total - setSum;
        for (std::size_t i = 0; i < count; ++i)
            if (!isSet[i]) lengths[i] = remainder * std::max(weight[i], leastWeight) / weightSum;
        if (pin(minima(), std::less<>()) || pin(maxima(), std::greater<>())) return true;
        std::fill_n(isSet.begin(), count, true);
        return false;
    }

    // Sets every unset entry whose share lies beyond its bound to that bound.
    template <class Beyond>
    bool pin(std::span<const CGFloat> bounds, Beyond beyond) {
        std::span<CGFloat> lengths = part(3);
        bool pinned = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (isSet[i] || !beyond(lengths[i], bounds[i])) continue;
            lengths[i] = bounds[i];
            isSet[i] = true;
            pinned = true;
        }
        return pinned;
    }

    // Rounding leaves the lengths a few points off the total; the last entry
    // that is pinned to neither bound takes up the difference.
    void correctRemainder(CGFloat total) {
        std::span<CGFloat> lengths = part(3);
        std::span<const CGFloat> least = minima(), most = maxima();
        CGFloat difference = total;
        for (CGFloat length : lengths) difference -= length;
        if (!(std::abs(difference) < static_cast<CGFloat>(count + 1))) return;
        for (std::size_t i = count; i-- > 0;) {
            if (least[i] < lengths[i] && lengths[i] < most[i]) {
                lengths[i] += difference;
                return;
            }
        }
    }

    std::size_t capacity;
    std::size_t count = 0;
    std::vector<double> numbers;
    std::vector<bool> isSet;
};

// Fits frames to the learned limits of their windows, keeping them inside the
// tiling rectangle where the limits allow.
struct LimitFitter {
    CGRect inner;
    const WindowLimits& limits;

    CGRect operator()(uint32_t window, CGRect frame) const {
        auto found = limits.find(window);
        if (found == limits.end()) return frame;
        CGSize size = found->second.clamp(frame.size);
        if (size == frame.size) return frame;
        CGFloat x = rounded(frame.midX() - size.width / 2);
        CGFloat y = rounded(frame.midY() - size.height / 2);
        // A minimum larger than the rectangle still applies: the frame then
        // starts at its left or top edge and overflows the other one.
        x = std::max(inner.minX(), std::min(x, inner.maxX() - size.width));
        y = std::max(inner.minY(), std::min(y, inner.maxY() - size.height));
        return {x, y, size.width, size.height};
    }
};

std::size_t tallestColumn(const std::vector<Column>& columns) {
    std::size_t tallest = 0;
    for (const Column& column : columns) tallest = std::max(tallest, column.windows.size());
    return tallest;
}

// Where the `lengths` split from `available` start so that a block held back
// by maxima is centred.
CGFloat blockStart(CGFloat start, CGFloat available, std::span<const CGFloat> lengths) {
    CGFloat used = 0;
    for (CGFloat length : lengths) used += length;
    return start + rounded(std::max((available - used) / 2, 0.0));
}

// Each column is at least as wide as its widest minimum allows and held back
// only when every window in it has a maximum.
std::vector<CGFloat> columnWidths(Splitter& splitter, const std::vector<Column>& columns,
                                  const WindowLimits& limits, CGFloat available) {
    splitter.prepare(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        auto least = largestKnownBound(columns[c], limits, &SizeLimits::minWidth);
        auto most = largestCommonBound(columns[c], limits, &SizeLimits::maxWidth);
        splitter.weights()[c] = columns[c].weight;
        splitter.minima()[c] = std::min(least.value_or(0), available);
        splitter.maxima()[c] = most.value_or(infinity);
    }
    std::span<const CGFloat> widths = splitter.split(available);
    return {widths.begin(), widths.end()};
}

// Stacks the column's windows in the strip at `x` of `space`.
void placeRows(Splitter& splitter, const Column& column, CGFloat x, CGFloat width, const CGRect& space,
               CGFloat gap, const LimitFitter& fit, WindowFrames& result) {
    const std::size_t rows = column.windows.size();
    const CGFloat available = space.height() - gap * (static_cast<CGFloat>(rows) - 1);
    splitter.prepare(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        uint32_t window = column.windows[r];
        splitter.weights()[r] = r < column.weights.size() ? column.weights[r] : 1.0;
        splitter.minima()[r] =
            std::min(knownBound(fit.limits, window, &SizeLimits::minHeight).value_or(0), available);
        splitter.maxima()[r] = knownBound(fit.limits, window, &SizeLimits::maxHeight).value_or(infinity);
    }
    std::span<const CGFloat> heights = splitter.split(available);
    CGFloat y = blockStart(space.minY(), available, heights);
    for (std::size_t r = 0; r < rows; ++r) {
        uint32_t window = column.windows[r];
        result.insert_or_assign(window, fit(window, CGRect(x, y, width, heights[r])));
        y += heights[r] + gap;
    }
}

}  // namespace

WindowFrames Layout::frames(CGRect in, CGFloat gap, const WindowLimits& limits) const {
    WindowFrames result;
    int count = windowCount();
    if (count == 0) return result;
    const CGRect inner = rounded(in.insetBy(gap, gap));
    LimitFitter fit{inner, limits};

    if (count == 1) {
        auto column =
            std::find_if(columns.begin(), columns.end(), [](const Column& c) { return !c.windows.empty(); });
        uint32_t window = column->windows.front();
        result.emplace(window, fit(window, centeredFrame(window, inner)));
        return result;
    }

    if (spotlight && contains(*spotlight)) {
        CGRect front = fit(*spotlight, centeredFrame(*spotlight, inner));
        std::vector<uint32_t> aside = shelved();
        std::vector<CGRect> cards = shelfFrames(static_cast<int>(aside.size()), front, inner, gap);
        result.emplace(*spotlight, front);
        for (std::size_t i = 0; i < aside.size(); ++i) result.insert_or_assign(aside[i], cards[i]);
        return result;
    }

    CGRect space = arrangementArea(inner);
    Splitter splitter(std::max(columns.size(), tallestColumn(columns)));
    CGFloat available = space.width() - gap * (static_cast<CGFloat>(columns.size()) - 1);
    std::vector<CGFloat> widths = columnWidths(splitter, columns, limits, available);
    CGFloat x = blockStart(space.minX(), available, widths);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        placeRows(splitter, columns[c], x, widths[c], space, gap, fit, result);
        x += widths[c] + gap;
    }
    return result;
}

CGRect Layout::centeredFrame(uint32_t window, CGRect in) const {
    CGFloat width;
    CGFloat rawHeight;
    if (singleOwner == window) {
        // A full-width owner without a height of its own fills the rectangle.
        if (singleScale >= 0.9999 && !singleHeight) return in;
        width = std::min(rounded(singleScale * in.width()), in.width());
        rawHeight = singleHeight ? *singleHeight * in.height() : width / singleAspect;
    } else {
        width = std::min(rounded(defaultSingleScale * in.width()), in.width());
        rawHeight = width / singleAspect;
    }
    CGFloat height = std::min(rounded(rawHeight), in.height());
    return {rounded(in.midX() - width / 2), rounded(in.midY() - height / 2), width, height};
}

std::vector<CGRect> Layout::shelfFrames(int count, CGRect beside, CGRect in, CGFloat gap) {
    if (count < 1) return {};
    const auto cards = static_cast<CGFloat>(count);
    CGFloat width = rounded(shelfCardWidth.clamped(beside.minX() - in.minX() - gap));
    CGFloat height =
        std::min(std::floor((in.height() - gap * (cards - 1)) / cards), rounded(width / singleAspect));
    CGFloat y = rounded(in.minY() + (in.height() - (gap * (cards - 1) + height * cards)) / 2);
    std::vector<CGRect> frames;
    frames.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i, y += height + gap) frames.emplace_back(in.minX(), y, width, height);
    return frames;
}

std::vector<CGFloat> Layout::distribute(CGFloat total, const std::vector<double>& weights,
                                        const std::vector<CGFloat>& mins, const std::vector<CGFloat>& maxs) {
    Splitter splitter(weights.size());
    splitter.prepare(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i) {
        splitter.weights()[i] = weights[i];
        splitter.minima()[i] = i < mins.size() ? mins[i] : 0;
        splitter.maxima()[i] = i < maxs.size() ? maxs[i] : infinity;
    }
    std::span<const CGFloat> lengths = splitter.split(total);
    return {lengths.begin(), lengths.end()};
}

}  // namespace corvalen
