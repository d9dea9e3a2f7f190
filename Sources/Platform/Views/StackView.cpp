/*
 * Lays out a stack view's arranged subviews along its orientation, and paints a visual effect
 * view's material. Arranged views are kept in order in arranged_, while gravities and custom
 * spacings live in maps keyed by raw view pointer. fittingSize sums the visible views' constrained
 * sizes plus the gaps between them. arrangeSubviews uses that sum to find the spare room, places
 * each visible view in turn, and then lets NSView's own layout place the other subviews.
 */
#include "Platform/Views/StackView.h"

#include <algorithm>

#include "Platform/Graphics/Drawing.h"
#include "Platform/Views/AutoLayout.h"

namespace corvalen {

// Each view goes through addArrangedSubview, so null views are skipped and a repeated view ends up
// once, at the last position.
std::shared_ptr<NSStackView> NSStackView::make(std::vector<ViewRef> views) {
    auto stack = std::make_shared<NSStackView>();
    for (auto& view : views) stack->addArrangedSubview(std::move(view));
    return stack;
}

NSLayoutAttribute NSStackView::effectiveAlignment() const {
    if (alignment) return *alignment;
    return orientation == NSUserInterfaceLayoutOrientation::horizontal ? NSLayoutAttribute::centerY
                                                                       : NSLayoutAttribute::centerX;
}

void NSStackView::addArrangedSubview(ViewRef view) {
    insertArrangedSubview(std::move(view), arranged_.size());
}

// Removing first turns a re-insert into a move, so a view is never arranged twice. The index is
// clamped after that removal: re-adding the first of three views passes 3, which is clamped to 2,
// so the view goes last.
void NSStackView::insertArrangedSubview(ViewRef view, std::size_t index) {
    if (!view) return;
    removeArrangedSubview(view.get());
    if (view->superview() != this) addSubview(view);
    index = std::min(index, arranged_.size());
    arranged_.insert(arranged_.begin() + static_cast<std::ptrdiff_t>(index), std::move(view));
    setNeedsLayout();
}

// Matches by pointer. A view that is not arranged leaves the list unchanged but still marks layout
// as needed, and the view stays a subview either way.
void NSStackView::removeArrangedSubview(const NSView* view) {
    std::erase_if(arranged_, [view](const ViewRef& held) { return held.get() == view; });
    gravities_.erase(view);
    setNeedsLayout();
}

// The key is taken before the move empties view. The gravity is stored after addArrangedSubview
// because its removal step erases any earlier gravity for the view.
void NSStackView::addView(ViewRef view, NSStackViewGravity gravity) {
    const NSView* key = view.get();
    addArrangedSubview(std::move(view));
    gravities_[key] = gravity;
}

// Keeps arrangement order; views added without a gravity belong to no group.
std::vector<ViewRef> NSStackView::views(NSStackViewGravity gravity) const {
    std::vector<ViewRef> result;
    for (const auto& view : arranged_) {
        auto found = gravities_.find(view.get());
        if (found != gravities_.end() && found->second == gravity) result.push_back(view);
    }
    return result;
}

void NSStackView::setCustomSpacing(double points, const NSView* after) { customSpacings_[after] = points; }

std::optional<double> NSStackView::customSpacing(const NSView* after) const {
    auto found = customSpacings_.find(after);
    if (found == customSpacings_.end()) return std::nullopt;
    return found->second;
}

// With detachesHiddenViews off, hidden views still take room.
std::vector<NSView*> NSStackView::visibleArranged() const {
    std::vector<NSView*> result;
    for (const auto& view : arranged_)
        if (!detachesHiddenViews || !view->isHidden()) result.push_back(view.get());
    return result;
}

// A custom spacing set for the view wins over spacing, even a custom 0.
double NSStackView::gapAfter(const NSView* view) const { return customSpacing(view).value_or(spacing); }

// Example: a row of views 40 and 60 wide with spacing 8 and left and right insets of 10 gives
// along 40 + 8 + 60 = 108 and a width of 128. No gap is counted after the last view.
CGSize NSStackView::fittingSize() const {
    const bool horizontal = orientation == NSUserInterfaceLayoutOrientation::horizontal;
    double along = 0;
    double across = 0;
    const auto views = visibleArranged();
    for (std::size_t index = 0; index < views.size(); ++index) {
        CGSize size = autolayout::constrainedSize(*views[index]);
        along += horizontal ? size.width : size.height;
        across = std::max(across, horizontal ? size.height : size.width);
        if (index + 1 < views.size()) along += gapAfter(views[index]);
    }
    if (horizontal)
        return {along + edgeInsets.left + edgeInsets.right, across + edgeInsets.top + edgeInsets.bottom};
    return {across + edgeInsets.left + edgeInsets.right, along + edgeInsets.top + edgeInsets.bottom};
}

void NSStackView::arrangeSubviews() {
    const bool horizontal = orientation == NSUserInterfaceLayoutOrientation::horizontal;
    const auto views = visibleArranged();
    const CGSize fitting = fittingSize();
    // The stack's length minus what the views, gaps and insets need. It is negative when crowded,
    // and then no view grows.
    const double room = horizontal ? bounds().width() - fitting.width : bounds().height() - fitting.height;
    std::vector<bool> flexible;
    for (const NSView* view : views) {
        const CGSize own = autolayout::constrainedSize(*view);
        const CGSize intrinsic = view->intrinsicContentSize();
        // A view is flexible only when it has no intrinsic length along the axis and its
        // constrained length is 0. With room 100 and two flexible views, each gains 50.
        flexible.push_back((horizontal ? intrinsic.width : intrinsic.height) == noIntrinsicMetric &&
                           (horizontal ? own.width : own.height) == 0);
    }
    const auto flexibleCount = std::count(flexible.begin(), flexible.end(), true);
    const double extra = room > 0 && flexibleCount > 0 ? room / static_cast<double>(flexibleCount) : 0;

    const double crossRoom = horizontal ? bounds().height() - edgeInsets.top - edgeInsets.bottom
                                        : bounds().width() - edgeInsets.left - edgeInsets.right;
    // `cursor` runs from the leading edge or from the top.
    double cursor = horizontal ? edgeInsets.left : edgeInsets.top;
    for (std::size_t index = 0; index < views.size(); ++index) {
        NSView* view = views[index];
        CGSize size = autolayout::constrainedSize(*view);
        if (flexible[index]) (horizontal ? size.width : size.height) += extra;
        const double length = horizontal ? size.width : size.height;
        const double thickness = horizontal ? size.height : size.width;
        // The offset is measured across the stack inside the insets, from the top for a row or
        // from the leading edge for a column. The default centerX and centerY alignments keep the
        // centred value.
        double offset = (crossRoom - thickness) / 2;  // centred
        switch (effectiveAlignment()) {
            case NSLayoutAttribute::leading:
            case NSLayoutAttribute::left:
            case NSLayoutAttribute::top: offset = 0; break;
            case NSLayoutAttribute::trailing:
            case NSLayoutAttribute::right:
            case NSLayoutAttribute::bottom: offset = crossRoom - thickness; break;
            default: break;
        }
        if (horizontal) {
            // `top` and `bottom` are edges in layout space, which runs downward.
            const double fromTop = edgeInsets.top + offset;
            // In an unflipped view y grows upward, so the top-based offset is turned into y by
            // subtracting it and the view's thickness from the height.
            const double y = isFlipped() ? fromTop : bounds().height() - fromTop - thickness;
            view->setFrame({cursor, y, length, thickness});
        } else {
            // In a column the cursor counts from the top, so in an unflipped view y is the height
            // minus the cursor minus the view's length.
            const double y = isFlipped() ? cursor : bounds().height() - cursor - length;
            view->setFrame({edgeInsets.left + offset, y, thickness, length});
        }
        // A gap is also added after the last view, but nothing is placed after it.
        cursor += length + gapAfter(views[index]);
    }
    // Views the stack does not arrange are placed by their constraints.
    NSView::arrangeSubviews();
}

// One colour pair per material, picked light or dark from the appearance that is shown; materials
// not listed share the last pair.
CGColor NSVisualEffectView::materialColor(const NSAppearance& shown) const {
    const bool dark = shown.isDark();
    switch (material) {
        case NSVisualEffectMaterial::hudWindow:
            return dark ? CGColor{0.11, 0.11, 0.12, 0.82} : CGColor{0.9, 0.9, 0.92, 0.82};
        case NSVisualEffectMaterial::popover:
        case NSVisualEffectMaterial::menu:
            return dark ? CGColor{0.17, 0.17, 0.18, 0.9} : CGColor{0.97, 0.97, 0.97, 0.9};
        default: return dark ? CGColor{0.2, 0.2, 0.21, 0.95} : CGColor{0.93, 0.93, 0.93, 0.95};
    }
}

void NSVisualEffectView::draw(CGRect) {
    NSGraphicsContext* context = NSGraphicsContext::current();
    if (!context) return;
    // Sets the context's fill directly, using the colour for the view's effective appearance.
    context->fillColor = materialColor(effectiveAppearance());
    NSBezierPath::rect(bounds()).fill();
}

}  // namespace corvalen
