#include "CorvalenCore/Layout.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "CorvalenCore/LayoutInvariants.h"
#include "CorvalenCore/LayoutShares.h"

namespace corvalen {

namespace {

// A change of a share, fraction or ratio this small counts as none.
constexpr double negligible = 0.0001;
// Halvings in each of the two bisections of the visible-change search.
constexpr int bisections = 20;
// The least part of a step that trimming the amount must save to be worth it.
constexpr double worthTrimming = 0.05;

bool isUsableAmount(double amount) { return std::isfinite(amount) && amount != 0; }

// Whether the share at `index` of `n` has a neighbour on the side `forward` names: an
// edge pushed that way moves into it and the window grows; without one, the opposite
// edge follows and the window shrinks.
bool hasNeighbour(std::size_t index, std::size_t n, bool forward) {
    return forward ? index + 1 < n : index >= 1;
}

bool isForward(Direction toward) { return toward == Direction::right || toward == Direction::down; }

// A centred window grows right and up, and shrinks left and down.
bool growsCentred(Direction toward) { return toward == Direction::right || toward == Direction::up; }

// Moves the boundary between the share at `index` and its neighbour on one
// side by `by` of the whole; the window with no neighbour on that side shrinks
// toward the neighbour on the other side instead. No share ends below 0.12 of
// the whole, and the whole stays as it was.
bool push(std::vector<double>& shares, std::size_t index, double by, bool forward) {
    const std::size_t n = shares.size();
    if (n < 2 || index >= n) return false;
    const double total = sum(shares);
    if (!(total > 0) || !std::isfinite(total)) return false;
    // The share that gives room, and the one that takes it.
    std::size_t giver = index, taker = index;
    if (hasNeighbour(index, n, forward))
        giver = forward ? index + 1 : index - 1;
    else
        taker = forward ? index - 1 : index + 1;
    double moved = std::min(shares[giver] - Layout::minFraction * total, by * total);
    if (!(moved > negligible * total)) return false;
    shares[taker] += moved;
    shares[giver] -= moved;
    return true;
}

// The window's frame in a layout, as the limit-aware resizes see it, counting
// the frames it computes.
struct FrameProbe {
    uint32_t window;
    CGRect in;
    CGFloat gap;
    const WindowLimits& limits;
    int computed = 0;

    std::optional<CGRect> operator()(const Layout& layout) {
        ++computed;
        WindowFrames frames = layout.frames(in, gap, limits);
        auto found = frames.find(window);
        return found == frames.end() ? std::nullopt : std::optional(found->second);
    }
};

// Whether two frames would look different in size: a point or more in width
// or height, or one of them missing.
bool differ(const std::optional<CGRect>& a, const std::optional<CGRect>& b) {
    if (!a || !b) return a.has_value() != b.has_value();
    return !(std::abs(a->size.width - b->size.width) < 1) || !(std::abs(a->size.height - b->size.height) < 1);
}

// Whether the window's size went from `a` to `b` visibly the other way than
// `sense` means (+1 larger, -1 smaller, 0 either) on either axis.
bool wentAgainst(const std::optional<CGRect>& a, const std::optional<CGRect>& b, double sense) {
    if (!a || !b) return false;
    return sense * (b->size.width - a->size.width) <= -1 || sense * (b->size.height - a->size.height) <= -1;
}

// A change applied to a layout by an amount; its result says whether it changed anything.
using Change = std::function<bool(Layout&, double)>;

// Finds the amount of `change`, a multiple of `delta`, that changes the
// window's frame visibly by one step the way `sense` says: the part of the
// amount that changes nothing on screen is stepped over, and the part beyond
// what shows is trimmed off. Columns crowded below their minima round to whole
// points unevenly, so a share that only shrinks can show its window a point
// wider; such an amount shows nothing the user asked for. Every trial works on
// a fresh copy, and the layout is written once, at the end.
bool searchVisibleChange(Layout& layout, double delta, double sense, FrameProbe& frameOf,
                         const Change& change) {
    if (delta == 0) return false;
    const std::optional<CGRect> present = frameOf(layout);
    auto trial = [&](double factor) {
        Layout copy = layout;
        change(copy, delta * factor);
        return frameOf(copy);
    };
    auto shows = [&](const std::optional<CGRect>& frame) {
        return differ(frame, present) && !wentAgainst(present, frame, sense);
    };

    double quiet = 0;
    if (!shows(trial(1))) {
        // A factor that moves a whole share of 1.
        const double most = std::max(1 / std::abs(delta), 1.0);
        if (!shows(trial(most))) return false;
        double low = 1, high = most;
        for (int i = 0; i < bisections; ++i) {
            double mid = (low + high) / 2;
            (shows(trial(mid)) ? high : low) = mid;
        }
        quiet = low;
    }

    double factor = quiet + 1;
    const std::optional<CGRect> target = trial(factor);
    if (wentAgainst(present, target, sense)) return false;
    double low = quiet, high = factor;
    for (int i = 0; i < bisections; ++i) {
        double mid = (low + high) / 2;
        (differ(trial(mid), target) ? low : high) = mid;
    }
    if (factor - high >= worthTrimming) factor = high;

    Layout changed = layout;
    if (!change(changed, delta * factor) || changed == layout) return false;
    layout = std::move(changed);
    return true;
}

// One search, counted into the tally when there is one.
bool visibly(Layout& layout, uint32_t window, double delta, double sense, CGRect in, CGFloat gap,
             const WindowLimits& limits, Layout::FrameTally* tally, const Change& change) {
    FrameProbe frameOf{window, in, gap, limits};
    bool changed = searchVisibleChange(layout, delta, sense, frameOf, change);
    if (tally) {
        ++tally->searches;
        tally->frames += frameOf.computed;
        tally->mostInOneSearch = std::max(tally->mostInOneSearch, frameOf.computed);
    }
    return changed;
}

// Whether pushing the window's edge `toward` makes it larger (+1) or smaller
// (-1); 0 for a window not in the layout.
double pushSense(const Layout& layout, uint32_t window, Direction toward) {
    auto at = layout.position(window);
    if (!at) return 0;
    if (layout.showsCentered(window)) return growsCentred(toward) ? 1 : -1;
    const bool horizontal = isHorizontal(toward);
    const auto index = static_cast<std::size_t>(horizontal ? at->column : at->row);
    const std::size_t count = horizontal
                                  ? layout.columns.size()
                                  : layout.columns[static_cast<std::size_t>(at->column)].windows.size();
    return hasNeighbour(index, count, isForward(toward)) ? 1 : -1;
}

}  // namespace

bool Layout::showsCentered(uint32_t window) const { return windowCount() == 1 || spotlight == window; }

bool Layout::adjust(std::vector<double>& shares, int index, double delta) {
    const std::size_t n = shares.size();
    if (n < 2 || index < 0 || static_cast<std::size_t>(index) >= n || !std::isfinite(delta)) return false;
    const auto i = static_cast<std::size_t>(index);
    const double total = sum(shares);
    if (!(total > 0) || !std::isfinite(total)) return false;
    // From ten shares on, leaving 0.12 to every other share leaves nothing for
    // this one: it would end at 0 or below.
    const double ceiling = 1 - static_cast<double>(n - 1) * minFraction;
    if (!(ceiling > 0)) return false;

    const double current = shares[i] / total;
    const double target = ClosedRange{minFraction, ceiling}.clamped(current + delta);
    if (std::abs(target - current) <= negligible) return false;
    // Where the ceiling lies below the floor (from nine shares on) it may lie below the
    // share itself: a grow must not shrink it.
    if ((target - current) * delta < 0) return false;
    const double rest = total - shares[i];
    std::vector<double> adjusted(n);
    for (std::size_t j = 0; j < n; ++j)
        adjusted[j] = j == i     ? target
                      : rest > 0 ? (1 - target) * shares[j] / rest
                                 : (1 - target) / static_cast<double>(n - 1);
    // Shares that were no proper shares to begin with can scale to nothing.
    if (!std::ranges::all_of(adjusted, isPositiveShare)) return false;
    shares = std::move(adjusted);
    return true;
}

bool Layout::resize(uint32_t window, double by) {
    const LayoutInvariantCheck check(*this);
    auto at = position(window);
    if (!at || !isUsableAmount(by)) return false;
    if (!showsCentered(window)) {
        bool changed = columns.size() >= 2 && adjustColumn(*this, at->column, by);
        return adjustRow(*this, *at, by) || changed;
    }

    const bool wasOwner = singleOwner == window;
    if (!wasOwner) {
        forgetSingleState(*this);
        singleOwner = window;
    }
    const double base = singleScale;
    double scale = singleScaleRange.clamped(base + by);
    std::optional<double> height = singleHeight;
    if (wasOwner && singleHeight) {
        // Keep the proportions, and the height fraction within its range.
        const double h = *singleHeight;
        double ratio = std::min(scale / base, singleHeightRange.upperBound / h);
        if (ratio <= singleHeightRange.lowerBound / h) ratio = singleHeightRange.lowerBound / h;
        // A height already outside its range (measured on a tall, narrow display) must
        // not turn a shrink into a grow, or a grow into a shrink, on its way back in.
        if ((ratio - 1) * by < 0) return false;
        if (std::abs(ratio - 1) <= negligible) return false;
        scale = base * ratio;
        height = h * ratio;
    }
    if (std::abs(scale - base) <= negligible) return false;
    singleScale = scale;
    singleHeight = height;
    return true;
}

bool Layout::resize(uint32_t window, double by, bool horizontal, CGRect in, CGFloat gap) {
    const LayoutInvariantCheck check(*this);
    auto at = position(window);
    if (!at || !isUsableAmount(by)) return false;
    if (!showsCentered(window)) {
        if (horizontal) return columns.size() >= 2 && adjustColumn(*this, at->column, by);
        return adjustRow(*this, *at, by);
    }

    const CGRect bounds = in.insetBy(gap, gap);
    if (!(bounds.size.width > 0 && bounds.size.height > 0)) return false;
    const CGRect shown = centeredFrame(window, bounds);
    double width = shown.size.width / bounds.size.width;
    double height = shown.size.height / bounds.size.height;
    if (horizontal)
        width = singleScaleRange.clamped(width + by);
    else
        height = singleHeightRange.clamped(height + by);
    return ownSingleSize(*this, window, width, height, negligible);
}

bool Layout::resize(uint32_t window, Direction toward, double by, CGRect in, CGFloat gap) {
    const LayoutInvariantCheck check(*this);
    auto at = position(window);
    if (!at || !isUsableAmount(by)) return false;
    const bool horizontal = isHorizontal(toward);
    if (showsCentered(window)) return resize(window, growsCentred(toward) ? by : -by, horizontal, in, gap);
    if (horizontal) {
        std::vector<double> shares = columnShares(*this);
        if (!push(shares, static_cast<std::size_t>(at->column), by, isForward(toward))) return false;
        setColumnShares(*this, shares);
        return true;
    }
    return push(columns[static_cast<std::size_t>(at->column)].weights, static_cast<std::size_t>(at->row), by,
                isForward(toward));
}

bool Layout::resize(uint32_t window, double by, CGRect in, CGFloat gap, const WindowLimits& limits,
                    FrameTally* tally) {
    const LayoutInvariantCheck check(*this);
    if (!contains(window) || !isUsableAmount(by)) return false;
    auto search = [&](const Change& change) {
        return visibly(*this, window, by, by > 0 ? 1 : -1, in, gap, limits, tally, change);
    };
    if (showsCentered(window))
        return search([window](Layout& layout, double delta) { return layout.resize(window, delta); });

    bool changed = false;
    if (columns.size() >= 2)
        changed = search([window](Layout& layout, double delta) {
            return adjustColumn(layout, layout.position(window)->column, delta);
        });
    // The rows are searched on the columns as that search left them.
    const Position at = *position(window);
    if (columns[static_cast<std::size_t>(at.column)].windows.size() >= 2)
        changed =
            search([at](Layout& layout, double delta) { return adjustRow(layout, at, delta); }) || changed;
    return changed;
}

bool Layout::resize(uint32_t window, Direction toward, double by, CGRect in, CGFloat gap,
                    const WindowLimits& limits, FrameTally* tally) {
    const LayoutInvariantCheck check(*this);
    return visibly(
        *this, window, by, pushSense(*this, window, toward), in, gap, limits, tally,
        [=](Layout& layout, double delta) { return layout.resize(window, toward, delta, in, gap); });
}

}  // namespace corvalen
