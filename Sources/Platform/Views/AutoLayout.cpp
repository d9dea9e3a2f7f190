#include "Platform/Views/AutoLayout.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "Platform/Views/View.h"

namespace corvalen::autolayout {

namespace {

// Positions along one axis, in the superview's layout space: x from the left, y
// from the top (layout constants grow downward whether or not a view is flipped).
enum class Part { min, max, mid, size };

struct Span {
    double start = 0;
    double size = 0;

    double at(Part part) const {
        switch (part) {
            case Part::min: return start;
            case Part::max: return start + size;
            case Part::mid: return start + size / 2;
            case Part::size: return size;
        }
        return start;
    }
};

std::optional<Part> partOf(NSLayoutAttribute attribute, bool horizontal) {
    using A = NSLayoutAttribute;
    switch (attribute) {
        case A::left:
        case A::leading: return horizontal ? std::optional(Part::min) : std::nullopt;
        case A::right:
        case A::trailing: return horizontal ? std::optional(Part::max) : std::nullopt;
        case A::centerX: return horizontal ? std::optional(Part::mid) : std::nullopt;
        case A::width: return horizontal ? std::optional(Part::size) : std::nullopt;
        case A::top: return horizontal ? std::nullopt : std::optional(Part::min);
        case A::bottom: return horizontal ? std::nullopt : std::optional(Part::max);
        case A::centerY: return horizontal ? std::nullopt : std::optional(Part::mid);
        case A::height: return horizontal ? std::nullopt : std::optional(Part::size);
        case A::notAnAttribute: return std::nullopt;
    }
    return std::nullopt;
}

bool isHorizontal(NSLayoutAttribute attribute) { return partOf(attribute, true).has_value(); }

// `view`'s span along one axis in `space`'s layout space.
Span spanIn(const NSView& view, const NSView& space, bool horizontal) {
    CGRect rect = &view == &space              ? space.bounds()
                  : view.superview() == &space ? view.frame()
                                               : view.convertRectToView(view.bounds(), &space);
    if (horizontal) return {rect.minX(), rect.width()};
    const double top = space.isFlipped() ? rect.minY() : space.bounds().height() - rect.maxY();
    return {top, rect.height()};
}

// One constraint seen from the view being placed: part REL value.
struct Bound {
    Part part;
    NSLayoutRelation relation;
    double value;
};

NSLayoutRelation reversed(NSLayoutRelation relation) {
    switch (relation) {
        case NSLayoutRelation::lessThanOrEqual: return NSLayoutRelation::greaterThanOrEqual;
        case NSLayoutRelation::greaterThanOrEqual: return NSLayoutRelation::lessThanOrEqual;
        case NSLayoutRelation::equal: return NSLayoutRelation::equal;
    }
    return relation;
}

// The constraints on `view` along one axis whose other side is known, in the
// layout space of `space` (the view's superview).
std::vector<Bound> boundsOf(const NSView& view, const NSView& space, bool horizontal) {
    std::vector<Bound> result;
    for (const auto& constraint : view.constraintsAffectingLayout()) {
        if (!constraint->isActive()) continue;
        const bool viewIsFirst = constraint->firstItem() == &view;
        const NSLayoutAttribute own =
            viewIsFirst ? constraint->firstAttribute() : constraint->secondAttribute();
        auto part = partOf(own, horizontal);
        if (!part) continue;
        const NSView* other = viewIsFirst ? constraint->secondItem() : constraint->firstItem();
        const NSLayoutAttribute otherAttribute =
            viewIsFirst ? constraint->secondAttribute() : constraint->firstAttribute();
        // A subview's constraint to this view places the subview, not this view; so does
        // a sibling's that names the sibling first ("subtitle.top = title.bottom + 1"
        // places the subtitle below the title, never the title above the subtitle).
        if (other && other != &view && other->isDescendant(&view)) continue;
        if (!viewIsFirst && other && other != &view && other->superview() == view.superview()) continue;
        double otherValue = 0;
        if (other) {
            const bool otherHorizontal = isHorizontal(otherAttribute);
            auto otherPart = partOf(otherAttribute, otherHorizontal);
            if (!otherPart) continue;
            if (&other->root() != &view.root()) continue;
            // A size compares with a size; an edge only with edges along the same axis.
            if ((*part == Part::size) != (*otherPart == Part::size)) continue;
            if (*part != Part::size && otherHorizontal != horizontal) continue;
            otherValue =
                spanIn(*other, other == &view ? *view.superview() : space, otherHorizontal).at(*otherPart);
        }
        const double m = constraint->multiplier();
        const double c = constraint->constant();
        if (viewIsFirst) {
            result.push_back({*part, constraint->relation(), (other ? otherValue * m : 0) + c});
        } else if (m != 0) {
            // first = view × m + c, so view = (first − c) / m.
            const auto relation = m > 0 ? reversed(constraint->relation()) : constraint->relation();
            result.push_back({*part, relation, (otherValue - c) / m});
        }
    }
    return result;
}

std::optional<double> equalTo(const std::vector<Bound>& bounds, Part part) {
    for (const Bound& bound : bounds)
        if (bound.part == part && bound.relation == NSLayoutRelation::equal) return bound.value;
    return std::nullopt;
}

double intrinsicOrFrame(const NSView& view, bool horizontal);

// How `subview`'s edges along one axis relate to `view`'s: its offset from the
// leading or top edge (an equality), and its distance from the trailing or bottom
// edge (an equality or a minimum distance).
struct Pinning {
    std::optional<double> start;
    std::optional<double> gap;
};

Pinning pinning(const NSView& subview, const NSView& view, bool horizontal) {
    Pinning result;
    for (const auto& constraint : subview.constraintsAffectingLayout()) {
        if (!constraint->isActive() || constraint->multiplier() != 1) continue;
        const NSView* first = constraint->firstItem();
        const NSView* second = constraint->secondItem();
        const bool subviewFirst = first == &subview && second == &view;
        if (!subviewFirst && !(first == &view && second == &subview)) continue;
        auto part = partOf(constraint->firstAttribute(), horizontal);
        if (!part || part != partOf(constraint->secondAttribute(), horizontal)) continue;
        // As subview.edge RELATION view.edge + offset.
        const double offset = subviewFirst ? constraint->constant() : -constraint->constant();
        const auto relation = subviewFirst ? constraint->relation() : reversed(constraint->relation());
        if (*part == Part::min && relation == NSLayoutRelation::equal) result.start = offset;
        if (*part == Part::max && relation != NSLayoutRelation::greaterThanOrEqual)
            result.gap = std::max(result.gap.value_or(-offset), -offset);
    }
    return result;
}

// What the subviews pinned to both of `view`'s edges along an axis need of it.
std::optional<double> contentExtent(const NSView& view, bool horizontal) {
    std::optional<double> needed;
    for (const auto& subview : view.subviews()) {
        const Pinning pinned = pinning(*subview, view, horizontal);
        if (!pinned.start || !pinned.gap) continue;
        const CGSize size = constrainedSize(*subview);
        const double extent = *pinned.start + (horizontal ? size.width : size.height) + *pinned.gap;
        needed = std::max(needed.value_or(extent), extent);
    }
    return needed;
}

double intrinsicOrFrame(const NSView& view, bool horizontal) {
    const CGSize intrinsic = view.intrinsicContentSize();
    const double value = horizontal ? intrinsic.width : intrinsic.height;
    if (value != noIntrinsicMetric) return value;
    if (auto content = contentExtent(view, horizontal)) return *content;
    return horizontal ? view.frame().size.width : view.frame().size.height;
}

Span solve(const NSView& view, const std::vector<Bound>& bounds, Span current, bool horizontal) {
    auto min = equalTo(bounds, Part::min);
    auto max = equalTo(bounds, Part::max);
    auto mid = equalTo(bounds, Part::mid);
    double size;
    if (auto fixed = equalTo(bounds, Part::size))
        size = *fixed;
    else if (min && max)
        size = *max - *min;
    else if (min && mid)
        size = 2 * (*mid - *min);
    else if (max && mid)
        size = 2 * (*max - *mid);
    else
        size = intrinsicOrFrame(view, horizontal);
    for (const Bound& bound : bounds) {
        if (bound.part != Part::size) continue;
        if (bound.relation == NSLayoutRelation::lessThanOrEqual) size = std::min(size, bound.value);
    }
    for (const Bound& bound : bounds) {
        if (bound.part != Part::size) continue;
        if (bound.relation == NSLayoutRelation::greaterThanOrEqual) size = std::max(size, bound.value);
    }
    size = std::max(size, 0.0);

    Span span{current.start, size};
    if (min)
        span.start = *min;
    else if (mid)
        span.start = *mid - size / 2;
    else if (max)
        span.start = *max - size;

    // Keep minimum distances to the edges by giving up size on the free side(s).
    for (const Bound& bound : bounds) {
        const bool atLeastStart =
            bound.part == Part::min && bound.relation == NSLayoutRelation::greaterThanOrEqual;
        const bool atMostEnd = bound.part == Part::max && bound.relation == NSLayoutRelation::lessThanOrEqual;
        double excess = atLeastStart ? bound.value - span.start
                        : atMostEnd  ? span.at(Part::max) - bound.value
                                     : 0;
        if (excess <= 0) continue;
        if (mid && !min && !max) {
            span.size = std::max(0.0, span.size - 2 * excess);
            span.start = *mid - span.size / 2;
        } else if (atLeastStart && !min) {
            span.start += excess;
            if (max) span.size = std::max(0.0, span.size - excess);
        } else if (atMostEnd && !max) {
            if (min)
                span.size = std::max(0.0, span.size - excess);
            else
                span.start -= excess;
        }
    }
    return span;
}

void place(NSView& view, NSView& superview) {
    const bool flipped = superview.isFlipped();
    const double height = superview.bounds().height();
    auto horizontalBounds = boundsOf(view, superview, true);
    Span x = spanIn(view, superview, true);
    if (!horizontalBounds.empty()) x = solve(view, horizontalBounds, x, true);
    CGRect frame = view.frame();
    frame.origin.x = x.start;
    frame.size.width = x.size;
    // A frame that stays is not set again: that would stop its animation.
    if (!horizontalBounds.empty() && frame != view.frame()) view.setFrame(frame);

    auto verticalBounds = boundsOf(view, superview, false);
    if (verticalBounds.empty()) return;
    Span y = solve(view, verticalBounds, spanIn(view, superview, false), false);
    frame.size.height = y.size;
    frame.origin.y = flipped ? y.start : height - y.start - y.size;
    if (frame != view.frame()) view.setFrame(frame);
}

// The views whose constrained size is being worked out, innermost last. An equality
// with one of them leads round a cycle (a row as wide as the column that fits its
// rows), and gives way to the sizes the views have by themselves.
thread_local std::vector<const NSView*> sizing;

class Sizing {
public:
    explicit Sizing(const NSView& view) { sizing.push_back(&view); }
    ~Sizing() { sizing.pop_back(); }
    Sizing(const Sizing&) = delete;
    Sizing& operator=(const Sizing&) = delete;
};

bool isSizing(const NSView* view) { return std::ranges::find(sizing, view) != sizing.end(); }

}  // namespace

void layoutTree(NSView& view) {
    if (view.needsLayout_) {
        view.needsLayout_ = false;
        view.layout();
    } else {
        view.arrangeSubviews();
    }
    // Copied: a subview's layout may not rearrange its superview, but keep it safe.
    auto subviews = view.subviews();
    for (auto& subview : subviews) layoutTree(*subview);
}

void placeSubviews(NSView& view) {
    auto subviews = view.subviews();
    for (auto& subview : subviews) place(*subview, view);
}

CGSize constrainedSize(const NSView& view) {
    const Sizing guard(view);
    CGSize size{intrinsicOrFrame(view, true), intrinsicOrFrame(view, false)};
    auto dimension = [](CGSize& of, NSLayoutAttribute attribute) -> double& {
        return attribute == NSLayoutAttribute::width ? of.width : of.height;
    };
    auto isDimension = [](NSLayoutAttribute attribute) {
        return attribute == NSLayoutAttribute::width || attribute == NSLayoutAttribute::height;
    };
    // Equalities with constants or with other views' constrained sizes first, then
    // dimensions tied to the view's other dimension (a square), then limits against
    // constants or other views as they are now.
    for (int round = 0; round < 3; ++round) {
        for (const auto& constraint : view.constraints()) {
            const NSLayoutAttribute attribute = constraint->firstAttribute();
            if (!constraint->isActive() || !isDimension(attribute)) continue;
            const bool equal = constraint->relation() == NSLayoutRelation::equal;
            const NSView* other = constraint->secondItem();
            if (other && !isDimension(constraint->secondAttribute())) continue;
            if ((round == 0) != (equal && other != &view)) continue;
            if ((round == 1) != (equal && other == &view)) continue;
            if (round == 2 && equal) continue;
            if (round == 0 && isSizing(other)) continue;
            double value = constraint->constant();
            if (other) {
                CGSize otherSize = other == &view ? size
                                   : equal        ? constrainedSize(*other)
                                                  : other->frame().size;
                value += dimension(otherSize, constraint->secondAttribute()) * constraint->multiplier();
            }
            double& target = dimension(size, attribute);
            if (constraint->relation() == NSLayoutRelation::lessThanOrEqual)
                target = std::min(target, value);
            else if (constraint->relation() == NSLayoutRelation::greaterThanOrEqual)
                target = std::max(target, value);
            else
                target = value;
        }
    }
    return size;
}

}  // namespace corvalen::autolayout
