#pragma once

// A row or column of views. The stack places its arranged subviews itself, one
// after another from the leading edge (horizontal) or the top (vertical), with
// `spacing` or a custom spacing after a view between them; hidden views take no
// room. Across the stack they follow `alignment`. Each arranged view takes its
// own size (size equalities, else its intrinsic or fitting size); when the stack
// is longer than they need, views without a size of their own (empty flexible
// views) share the extra room, else it stays at the end.

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Views/View.h"

namespace corvalen {

enum class NSUserInterfaceLayoutOrientation { horizontal, vertical };

enum class NSStackViewDistribution {
    gravityAreas,
    fill,
    fillEqually,
    fillProportionally,
    equalSpacing,
    equalCentering,
};

enum class NSStackViewGravity { leading, center, trailing };

struct NSEdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

class NSStackView : public NSView {
public:
    static std::shared_ptr<NSStackView> make(std::vector<ViewRef> views = {});

    NSUserInterfaceLayoutOrientation orientation = NSUserInterfaceLayoutOrientation::horizontal;
    double spacing = 8;
    NSStackViewDistribution distribution = NSStackViewDistribution::gravityAreas;
    NSEdgeInsets edgeInsets;
    bool detachesHiddenViews = true;
    // Centre-Y for a row and centre-X for a column unless set (top, bottom, leading,
    // trailing, centerX or centerY).
    std::optional<NSLayoutAttribute> alignment = std::nullopt;
    NSLayoutAttribute effectiveAlignment() const;

    const std::vector<ViewRef>& arrangedSubviews() const { return arranged_; }
    void addArrangedSubview(ViewRef view);
    void insertArrangedSubview(ViewRef view, std::size_t index);
    // Stops arranging the view; it stays a subview.
    void removeArrangedSubview(const NSView* view);
    void addView(ViewRef view, NSStackViewGravity gravity);
    std::vector<ViewRef> views(NSStackViewGravity gravity) const;
    void setCustomSpacing(double points, const NSView* after);
    std::optional<double> customSpacing(const NSView* after) const;

    CGSize fittingSize() const override;
    CGSize intrinsicContentSize() const override { return fittingSize(); }

    using NSView::NSView;

protected:
    void arrangeSubviews() override;

private:
    std::vector<NSView*> visibleArranged() const;
    double gapAfter(const NSView* view) const;
    std::vector<ViewRef> arranged_;
    std::map<const NSView*, NSStackViewGravity> gravities_;
    std::map<const NSView*, double> customSpacings_;
};

enum class NSVisualEffectMaterial {
    titlebar = 3,
    selection = 4,
    menu = 5,
    popover = 6,
    sidebar = 7,
    headerView = 10,
    sheet = 11,
    windowBackground = 12,
    hudWindow = 13,
    fullScreenUI = 15,
    toolTip = 17,
    contentBackground = 18,
    underWindowBackground = 21,
    underPageBackground = 22,
};
enum class NSVisualEffectBlendingMode { behindWindow = 0, withinWindow = 1 };
enum class NSVisualEffectState { followsWindowActiveState = 0, active = 1, inactive = 2 };

// The translucent material behind panels. The renderer paints what lies behind it
// blurred beyond reading (behind the window, or behind the view within it), then this
// view's tinted fill, which depends on the material and the effective appearance; an
// inactive material is the fill alone.
class NSVisualEffectView : public NSView {
public:
    static std::shared_ptr<NSVisualEffectView> make(CGRect frame = {}) {
        return std::make_shared<NSVisualEffectView>(frame);
    }

    NSVisualEffectMaterial material = NSVisualEffectMaterial::windowBackground;
    NSVisualEffectBlendingMode blendingMode = NSVisualEffectBlendingMode::behindWindow;
    NSVisualEffectState state = NSVisualEffectState::followsWindowActiveState;

    // The fill the renderer paints for the material in the appearance `shown`.
    CGColor materialColor(const NSAppearance& shown) const;
    void draw(CGRect dirtyRect) override;

    using NSView::NSView;
};

}  // namespace corvalen
