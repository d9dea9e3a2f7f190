#pragma once

// Views: rectangles in a window's content, nested, optionally backed by a layer.
// Frames are in the superview's coordinates; y grows upward unless the superview
// is flipped.
//
// Layout. `layoutSubtreeIfNeeded` places the views of a subtree by their active
// constraints, each axis on its own, the superview before its subviews:
// - size: an equality with a constant or with another resolved dimension (times
//   its multiplier, plus its constant); else the pair of edges or the edge and
//   centre pinned by equalities; else the intrinsic size (a stack's fitting size);
//   else what its subviews pinned to both its edges need (each one's offset from
//   the leading or top edge, its size, and its equal or least distance from the
//   other edge); else the frame's size. Less-or-equal and greater-or-equal
//   constraints on the size then clamp it.
// - position: the first equality on an edge or centre against the superview or a
//   placed sibling. Inequalities between an edge and the superview's same edge
//   then shrink a view that is placed by its centre evenly on both sides, or by
//   one edge on the other side, so that it keeps its distance.
// A constraint between two siblings places the first of them only ("subtitle.top =
// title.bottom + 1" moves the subtitle, never the title). Leading is left and trailing
// is right (left-to-right text). A view placed by no
// constraint keeps its frame; a subview whose autoresizing mask makes it flexible
// in width and height follows its superview's size.
//
// Every pass places every view of the subtree (the constraint engine answers for all
// of them), but calls `layout()` only of the views that need layout: those made, resized,
// given subviews or constraints since their last pass, or marked with `setNeedsLayout`.
// Nobody has to ask: a window lays its views out in its display cycle, before it is
// ordered in, redrawn by `setFrame(frame, true)`, drawn by the renderer or clicked
// (Window.h). `layoutSubtreeIfNeeded` is for reading laid-out frames before then.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Geometry/Geometry.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Layers/Animation.h"
#include "Platform/Layers/Layer.h"
#include "Platform/Views/AnimationContext.h"
#include "Platform/Views/Constraint.h"
#include "Platform/Views/Dragging.h"
#include "Platform/Views/Events.h"

namespace corvalen {

class NSWindow;
class NSView;

namespace autolayout {
void layoutTree(NSView& view);
}

struct NSAutoresizingMaskOptions {
    static constexpr unsigned notSizable = 0;
    static constexpr unsigned minXMargin = 1;
    static constexpr unsigned width = 2;
    static constexpr unsigned maxXMargin = 4;
    static constexpr unsigned minYMargin = 8;
    static constexpr unsigned height = 16;
    static constexpr unsigned maxYMargin = 32;
};

// No intrinsic size along an axis.
inline constexpr double noIntrinsicMetric = -1;

class ViewAnimator;

class NSView : public NSResponder, public NSDraggingDestination, public std::enable_shared_from_this<NSView> {
public:
    static std::shared_ptr<NSView> make(CGRect frame = {}) { return std::make_shared<NSView>(frame); }
    explicit NSView(CGRect frame = {});
    NSView(const NSView&) = delete;
    NSView& operator=(const NSView&) = delete;
    virtual ~NSView();

    CGRect frame() const { return frame_; }
    void setFrame(CGRect frame);
    void setFrameSize(CGSize size) { setFrame({frame_.origin, size}); }
    void setFrameOrigin(CGPoint origin) { setFrame({origin, frame_.size}); }
    CGRect bounds() const { return {0, 0, frame_.size.width, frame_.size.height}; }
    virtual bool isFlipped() const { return false; }

    bool isHidden() const { return isHidden_; }
    void setHidden(bool hidden) { isHidden_ = hidden; }
    // Hidden itself or inside a hidden view.
    bool isHiddenOrHasHiddenAncestor() const;
    double alphaValue() const { return alphaValue_; }
    void setAlphaValue(double alpha);
    std::string identifier;
    std::optional<std::string> toolTip = std::nullopt;

    // The tree.
    NSView* superview() const { return superview_; }
    const std::vector<std::shared_ptr<NSView>>& subviews() const { return subviews_; }
    void addSubview(std::shared_ptr<NSView> view);
    void removeFromSuperview();
    // The window whose content this view is in, if any.
    NSWindow* window() const;
    bool isDescendant(const NSView* ancestor) const;
    // The superview; for a window's content view, the window.
    NSResponder* nextResponder() const override;
    // Offers a key-down to the views of the subtree that have key equivalents (buttons);
    // whether one took it.
    virtual bool performKeyEquivalent(const NSEvent& event);

    // Layer backing: setting `wantsLayer` gives the view its own layer, which takes
    // the view's bounds and never animates implicitly.
    bool wantsLayer() const { return wantsLayer_; }
    void setWantsLayer(bool wants);
    const std::shared_ptr<CALayer>& layer() const { return layer_; }

    // Appearance: the view's own, else its superview's, else its window's, else the
    // system's.
    std::optional<NSAppearance> appearance = std::nullopt;
    NSAppearance effectiveAppearance() const;
    // Called when the effective appearance changes: the system's switches between
    // light and dark (Controls/Appearance.h) for a view that follows it.
    virtual void viewDidChangeEffectiveAppearance() {}

    // Autoresizing and constraints.
    unsigned autoresizingMask = NSAutoresizingMaskOptions::notSizable;
    bool translatesAutoresizingMaskIntoConstraints = true;
    NSLayoutAnchor leadingAnchor() { return {this, NSLayoutAttribute::leading}; }
    NSLayoutAnchor trailingAnchor() { return {this, NSLayoutAttribute::trailing}; }
    NSLayoutAnchor leftAnchor() { return {this, NSLayoutAttribute::left}; }
    NSLayoutAnchor rightAnchor() { return {this, NSLayoutAttribute::right}; }
    NSLayoutAnchor topAnchor() { return {this, NSLayoutAttribute::top}; }
    NSLayoutAnchor bottomAnchor() { return {this, NSLayoutAttribute::bottom}; }
    NSLayoutAnchor widthAnchor() { return {this, NSLayoutAttribute::width}; }
    NSLayoutAnchor heightAnchor() { return {this, NSLayoutAttribute::height}; }
    NSLayoutAnchor centerXAnchor() { return {this, NSLayoutAttribute::centerX}; }
    NSLayoutAnchor centerYAnchor() { return {this, NSLayoutAttribute::centerY}; }
    // The active constraints whose first view is this one.
    const std::vector<ConstraintRef>& constraints() const { return constraints_; }
    // Every active constraint that names this view, as first or second view.
    std::vector<ConstraintRef> constraintsAffectingLayout() const;

    // The size the view's content wants; `noIntrinsicMetric` along a free axis.
    virtual CGSize intrinsicContentSize() const { return {noIntrinsicMetric, noIntrinsicMetric}; }
    // The smallest size that satisfies the view's constraints and content.
    virtual CGSize fittingSize() const;
    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    // Places this view's subtree now (see the header comment).
    void layoutSubtreeIfNeeded();
    // Called during a layout pass of a view that needs layout, once its frame is
    // known, before its subviews' own passes. An override calls NSView::layout() first,
    // which places the subviews.
    virtual void layout();

    // Drawing. `draw` paints the view's own content into the current graphics context,
    // in the view's coordinates; the renderer calls it.
    virtual void draw(CGRect dirtyRect);
    bool needsDisplay = false;
    // Whether the view's subviews show only inside its bounds.
    bool clipsToBounds = false;

    // Animates `alphaValue` and `frame` inside an animation group.
    ViewAnimator animator();
    // What is on screen at media time `time`.
    double presentedAlphaValue(double time) const;
    CGRect presentedFrame(double time) const;
    std::shared_ptr<const CABasicAnimation> animation(const std::string& key) const;

    // Converts between this view's coordinates and another view's in the same tree,
    // or the coordinates of the view's window (nullptr): the content view's.
    CGPoint convertPoint(CGPoint point, const NSView* from) const;
    CGPoint convertPointToView(CGPoint point, const NSView* to) const;
    CGRect convertRectToView(CGRect rect, const NSView* to) const;
    // The topmost view of this view's tree.
    const NSView& root() const;

protected:
    // Called when the window of the view's tree changes; keeps `window()` current.
    void setWindow(NSWindow* window);
    // The platform's placing of the subviews in every layout pass: by their
    // constraints; views that arrange their subviews themselves (stacks) override it.
    virtual void arrangeSubviews();
    friend class NSWindow;
    friend class NSLayoutConstraint;
    friend class ViewAnimator;
    friend void autolayout::layoutTree(NSView& view);

private:
    void store(const ConstraintRef& constraint);
    void drop(const NSLayoutConstraint* constraint);
    void noteReference(const ConstraintRef& constraint);
    void resizeSubviews(CGSize oldSize);
    CGPoint toRoot(CGPoint point) const;
    CGPoint fromRoot(CGPoint point) const;

    CGRect frame_;
    bool isHidden_ = false;
    double alphaValue_ = 1;
    NSView* superview_ = nullptr;
    NSWindow* window_ = nullptr;
    std::vector<std::shared_ptr<NSView>> subviews_;
    bool wantsLayer_ = false;
    std::shared_ptr<CALayer> layer_;
    std::vector<ConstraintRef> constraints_;
    std::vector<std::weak_ptr<NSLayoutConstraint>> references_;
    bool needsLayout_ = true;
    AnimatedProperties animations_;
};

using ViewRef = std::shared_ptr<NSView>;

// Proxy through which changes animate within the current animation group.
class ViewAnimator {
public:
    explicit ViewAnimator(NSView& view) : view_(view) {}
    void setAlphaValue(double alpha);
    void setFrame(CGRect frame);

private:
    NSView& view_;
};

}  // namespace corvalen
