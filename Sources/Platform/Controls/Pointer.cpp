/*
 * Pointer finds the first window in window order that takes the point, converts the point to
 * window coordinates and searches the content views for the deepest one holding it. DragSession
 * sends dragging calls to one destination at a time: each moveTo hit-tests again and climbs to a
 * view taking a dragged type, drop and cancel both end in finish, and over_ makes that ending
 * happen once. The destination is held weakly, so a view freed between moves counts as none.
 */
#include "Platform/Controls/Pointer.h"

#include <atomic>

#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Clock.h"
#include "Platform/Views/Window.h"

namespace corvalen {

namespace {

// A window at (100, 200) turns the screen point (120, 400) into (20, 200).
CGPoint inWindow(const NSWindow& window, CGPoint screenPoint) {
    return {screenPoint.x - window.frame().minX(), screenPoint.y - window.frame().minY()};
}

NSView* deepestAt(NSView& view, CGPoint pointInWindow) {
    // A hidden view, or one missing the point, hides its whole subtree; subviews are tried last
    // first, so the later sibling wins where they overlap.
    if (view.isHidden() || !view.bounds().contains(view.convertPoint(pointInWindow, nullptr))) return nullptr;
    for (auto subview = view.subviews().rbegin(); subview != view.subviews().rend(); ++subview)
        if (NSView* found = deepestAt(**subview, pointInWindow)) return found;
    return &view;
}

bool applicationIsActive() {
    auto own = NSRunningApplication::withProcessIdentifier(currentProcessIdentifier());
    return own && own->isActive();
}

int nextDragSequence() {
    // Shared by every session in the process, so each gets its own number; the first is 1.
    static std::atomic<int> last{0};
    return ++last;
}

}  // namespace

NSWindow* Pointer::windowAt(CGPoint screenPoint) {
    for (NSWindow* window : NSWindow::orderedWindows())
        if (!window->ignoresMouseEvents && window->frame().contains(screenPoint)) return window;
    return nullptr;
}

NSView* Pointer::hitTest(NSWindow& window, CGPoint pointInWindow) {
    // The user aims at what the window shows, which it laid out before it drew.
    window.layoutIfNeeded();
    return window.contentView() ? deepestAt(*window.contentView(), pointInWindow) : nullptr;
}

NSView* Pointer::click(CGPoint screenPoint) {
    NSWindow* window = windowAt(screenPoint);
    if (!window) return nullptr;
    const CGPoint location = inWindow(*window, screenPoint);
    NSView* view = hitTest(*window, location);
    if (!view) return nullptr;
    const NSEvent down(NSEventType::leftMouseDown, location, window, 1, CACurrentMediaTime());
    // Only a click that would make the window key asks for the first mouse: a key
    // non-activating panel takes clicks while another application stays in front.
    if (!applicationIsActive() && !window->isKeyWindow() && !view->acceptsFirstMouse(&down)) return nullptr;
    // Holds the view so it outlives both events even if handling mouseDown removes it from its
    // superview.
    auto keepAlive = view->shared_from_this();
    view->mouseDown(down);
    view->mouseUp(NSEvent(NSEventType::leftMouseUp, location, window, 1, CACurrentMediaTime()));
    return view;
}

DragSession::DragSession(std::vector<NSPasteboardType> types, CGPoint screenPoint)
    : types_(std::move(types)), sequence_(nextDragSequence()), location_(screenPoint), over_(true) {
    moveTo(screenPoint);
}

DragSession::~DragSession() { finish(false); }

NSDraggingInfo DragSession::info(CGPoint screenPoint, NSWindow* window) const {
    return NSDraggingInfo(window ? inWindow(*window, screenPoint) : screenPoint, window, types_, sequence_);
}

NSView* DragSession::destination() const { return destination_.lock().get(); }

void DragSession::moveTo(CGPoint screenPoint) {
    if (!over_) return;
    location_ = screenPoint;
    NSWindow* window = Pointer::windowAt(screenPoint);
    NSView* target = window ? Pointer::hitTest(*window, inWindow(*window, screenPoint)) : nullptr;
    while (target && !target->takesAny(types_)) target = target->superview();

    auto current = destination_.lock();
    // Staying over the same view only updates it.
    if (current && current.get() == target) {
        operation_ = current->draggingUpdated(info(screenPoint, window));
        return;
    }
    if (current) {
        const NSDraggingInfo left = info(screenPoint, current->window());
        current->draggingExited(&left);
    }
    // Cleared before any new entry, so with no target both destination and operation read as none.
    destination_.reset();
    operation_ = NSDragOperation::none;
    if (!target) return;
    auto keepAlive = target->shared_from_this();
    destination_ = keepAlive;
    operation_ = target->draggingEntered(info(screenPoint, window));
}

bool DragSession::drop() {
    auto current = destination_.lock();
    const bool offered = current && operation_ != NSDragOperation::none;
    bool performed = false;
    if (offered && over_) {
        const NSDraggingInfo dropped = info(location_, current->window());
        // Perform runs only after prepare agrees, and conclude only after perform succeeds.
        performed = current->prepareForDragOperation(dropped) && current->performDragOperation(dropped);
        if (performed) current->concludeDragOperation(&dropped);
    }
    finish(offered);
    return performed;
}

void DragSession::cancel() { finish(false); }

// Ends the drag; a destination that was not offered the drop hears that the drag left.
void DragSession::finish(bool dropped) {
    // A second ending, such as the destructor after a drop, does nothing.
    if (!over_) return;
    over_ = false;
    auto current = destination_.lock();
    destination_.reset();
    if (!current) return;
    const NSDraggingInfo last = info(location_, current->window());
    if (!dropped) current->draggingExited(&last);
    current->draggingEnded(last);
}

}  // namespace corvalen
