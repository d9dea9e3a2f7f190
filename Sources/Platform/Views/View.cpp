/*
 * Holds a tree of views. Each view owns its subviews through shared_ptr and points back to its
 * superview and window through raw pointers. setWindow pushes the window pointer down the subtree.
 * Size changes in setFrame push the new geometry into the backing layer, stretch autoresizing
 * subviews and mark the view for layout. Constraints are held both as owned references and as weak
 * references from other views. Coordinate conversion goes through the tree's root, mirroring y
 * wherever a view's flipping differs from its superview's.
 */
#include "Platform/Views/View.h"

#include <algorithm>

#include "Platform/Layers/InterfaceClock.h"
#include "Platform/Views/AutoLayout.h"
#include "Platform/Views/Window.h"

namespace corvalen {

NSView::NSView(CGRect frame) : frame_(frame) {}

NSView::~NSView() {
    // Subviews that are still owned elsewhere lose their dangling superview and window pointers.
    // Constraints are told to forget this view.
    for (auto& view : subviews_) {
        view->superview_ = nullptr;
        view->setWindow(nullptr);
    }
    for (auto& constraint : constraints_) constraint->forget(this);
    for (auto& reference : references_)
        if (auto constraint = reference.lock()) constraint->forget(this);
}

void NSView::setFrame(CGRect frame) {
    const CGSize oldSize = frame_.size;
    frame_ = frame;
    // Stopping the running frame animation makes the presented frame jump to the new one.
    animations_.stop("frame");
    if (layer_) {
        // The layer's position is the frame's centre. For example, frame {10, 20, 100, 50} gives
        // bounds {0, 0, 100, 50} and position {60, 45}.
        layer_->setBounds({0, 0, frame.size.width, frame.size.height});
        layer_->setPosition({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
    }
    // A move with no change in size neither resizes subviews nor marks the view for layout.
    if (oldSize != frame.size) {
        resizeSubviews(oldSize);
        needsLayout_ = true;
    }
}

// Subviews that are flexible in a dimension grow and shrink with their superview.
void NSView::resizeSubviews(CGSize oldSize) {
    // For example, if the view grows from 200 to 260 wide, dx is 60, and a width-flexible subview
    // 100 wide becomes 160. The margin bits are not read here.
    const double dx = frame_.size.width - oldSize.width;
    const double dy = frame_.size.height - oldSize.height;
    for (auto& view : subviews_) {
        if (!view->translatesAutoresizingMaskIntoConstraints) continue;
        CGRect frame = view->frame_;
        if (view->autoresizingMask & NSAutoresizingMaskOptions::width) frame.size.width += dx;
        if (view->autoresizingMask & NSAutoresizingMaskOptions::height) frame.size.height += dy;
        if (frame != view->frame_) view->setFrame(frame);
    }
}

bool NSView::isHiddenOrHasHiddenAncestor() const {
    for (const NSView* view = this; view; view = view->superview_)
        if (view->isHidden_) return true;
    return false;
}

void NSView::setAlphaValue(double alpha) {
    alphaValue_ = alpha;
    animations_.stop("alphaValue");
}

void NSView::addSubview(std::shared_ptr<NSView> view) {
    // Adding this view's own ancestor is refused, because it would form a cycle.
    if (!view || view.get() == this || isDescendant(view.get())) return;
    if (view->superview_) view->removeFromSuperview();
    view->superview_ = this;
    view->setWindow(window_);
    subviews_.push_back(std::move(view));
    needsLayout_ = true;
}

void NSView::removeFromSuperview() {
    if (!superview_) return;
    // The superview's vector may hold the last owner, so erasing it could destroy this view
    // mid-call.
    auto keepAlive = shared_from_this();
    auto& siblings = superview_->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keepAlive), siblings.end());
    superview_->needsLayout_ = true;
    superview_ = nullptr;
    setWindow(nullptr);
}

NSWindow* NSView::window() const { return window_; }

NSResponder* NSView::nextResponder() const {
    if (superview_) return superview_;
    // Only the window's content view has the window as its next responder. Other roots have none.
    if (window_ && window_->contentView().get() == this) return window_;
    return nullptr;
}

bool NSView::performKeyEquivalent(const NSEvent& event) {
    // A hidden view keeps its whole subtree from key equivalents. Otherwise the subviews are tried
    // depth first in order, and the first to take the event stops the search.
    if (isHidden_) return false;
    // Copied: a button's action may change the tree.
    const auto views = subviews_;
    for (const auto& view : views)
        if (view->performKeyEquivalent(event)) return true;
    return false;
}

void NSView::setWindow(NSWindow* window) {
    window_ = window;
    for (auto& view : subviews_) view->setWindow(window);
}

bool NSView::isDescendant(const NSView* ancestor) const {
    for (const NSView* view = this; view; view = view->superview_)
        if (view == ancestor) return true;
    return false;
}

void NSView::setWantsLayer(bool wants) {
    wantsLayer_ = wants;
    if (!wants || layer_) return;
    layer_ = CALayer::make();
    layer_->setBacksView(true);
    layer_->setBounds(bounds());
    layer_->setPosition({frame_.midX(), frame_.midY()});
}

NSAppearance NSView::effectiveAppearance() const {
    for (const NSView* view = this; view; view = view->superview_)
        if (view->appearance) return *view->appearance;
    if (window_ && window_->appearance) return *window_->appearance;
    return NSAppearance::systemAppearance();
}

void NSView::store(const ConstraintRef& constraint) {
    constraints_.push_back(constraint);
    needsLayout_ = true;
}

void NSView::drop(const NSLayoutConstraint* constraint) {
    // Matching is by address, so every entry that holds the constraint is dropped.
    std::erase_if(constraints_, [constraint](const ConstraintRef& held) { return held.get() == constraint; });
    needsLayout_ = true;
}

void NSView::noteReference(const ConstraintRef& constraint) {
    // Expired weak references are pruned here, so the list does not grow without bound.
    std::erase_if(references_, [](const auto& reference) { return reference.expired(); });
    references_.push_back(constraint);
}

std::vector<ConstraintRef> NSView::constraintsAffectingLayout() const {
    // The view's own constraints are all included. Constraints from other views count only while
    // they are alive and active.
    std::vector<ConstraintRef> result = constraints_;
    for (const auto& reference : references_)
        if (auto constraint = reference.lock(); constraint && constraint->isActive())
            result.push_back(constraint);
    return result;
}

CGSize NSView::fittingSize() const { return autolayout::constrainedSize(*this); }

void NSView::layoutSubtreeIfNeeded() {
    // Two passes, so that sizes that depend on views laid out later settle.
    for (int pass = 0; pass < 2; ++pass) autolayout::layoutTree(*this);
}

void NSView::layout() { arrangeSubviews(); }

void NSView::arrangeSubviews() { autolayout::placeSubviews(*this); }

void NSView::draw(CGRect) {}

ViewAnimator NSView::animator() { return ViewAnimator(*this); }

double NSView::presentedAlphaValue(double time) const {
    // std::get throws if the presented value does not hold a double.
    return std::get<double>(animations_.presented("alphaValue", alphaValue_, time));
}

CGRect NSView::presentedFrame(double time) const {
    return std::get<CGRect>(animations_.presented("frame", frame_, time));
}

std::shared_ptr<const CABasicAnimation> NSView::animation(const std::string& key) const {
    return animations_.animation(key);
}

void ViewAnimator::setAlphaValue(double alpha) {
    // The presented value is read before it is set, so an interrupted animation restarts from what
    // was on screen.
    const double shown = view_.presentedAlphaValue(interface::now());
    view_.setAlphaValue(alpha);
    view_.animations_.change("alphaValue", shown, alpha);
}

void ViewAnimator::setFrame(CGRect frame) {
    const CGRect shown = view_.presentedFrame(interface::now());
    // setFrame stops the old frame animation, and change then adds the new one, so the calls must
    // stay in this order.
    view_.setFrame(frame);
    view_.animations_.change("frame", shown, frame);
}

const NSView& NSView::root() const {
    const NSView* view = this;
    while (view->superview_) view = view->superview_;
    return *view;
}

// A point in this view's coordinates in the root's, and back.
CGPoint NSView::toRoot(CGPoint point) const {
    // When flipping differs, y is mirrored within the view's height before the origin is added.
    // For example, height 50 and y 10 give 40.
    for (const NSView* view = this; view->superview_; view = view->superview_) {
        if (view->isFlipped() != view->superview_->isFlipped()) point.y = view->frame_.size.height - point.y;
        point = {point.x + view->frame_.origin.x, point.y + view->frame_.origin.y};
    }
    return point;
}

CGPoint NSView::fromRoot(CGPoint point) const {
    std::vector<const NSView*> chain;
    for (const NSView* view = this; view->superview_; view = view->superview_) chain.push_back(view);
    // Walks down from the root and undoes toRoot's steps in reverse order: first the origin is
    // subtracted, then y is mirrored.
    for (auto view = chain.rbegin(); view != chain.rend(); ++view) {
        point = {point.x - (*view)->frame_.origin.x, point.y - (*view)->frame_.origin.y};
        if ((*view)->isFlipped() != (*view)->superview_->isFlipped())
            point.y = (*view)->frame_.size.height - point.y;
    }
    return point;
}

CGPoint NSView::convertPoint(CGPoint point, const NSView* from) const {
    if (!from) return fromRoot(point);
    return fromRoot(from->toRoot(point));
}

CGPoint NSView::convertPointToView(CGPoint point, const NSView* to) const {
    if (!to) return toRoot(point);
    return to->fromRoot(toRoot(point));
}

CGRect NSView::convertRectToView(CGRect rect, const NSView* to) const {
    CGPoint a = convertPointToView({rect.minX(), rect.minY()}, to);
    CGPoint b = convertPointToView({rect.maxX(), rect.maxY()}, to);
    // Mirroring can swap the corners' order, so the rectangle is rebuilt from the minimums and
    // absolute extents.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

}  // namespace corvalen
