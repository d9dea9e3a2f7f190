#include "Platform/Controls/Pointer.h"

#include <atomic>

#include "Platform/AppKit/ApplicationState.h"
#include "Platform/Clock.h"
#include "Platform/Views/Window.h"

namespace corvalen {

namespace {

CGPoint inWindow(const NSWindow& window, CGPoint screenPoint) {
    return {screenPoint.x - window.frame().minX(), screenPoint.y - window.frame().minY()};
}

int nextDragSequence() {
    static std::atomic<int> last{0};
    return ++last;
}

}  // namespace

NSWindow* Pointer::windowAt(CGPoint screenPoint) {
    for (NSWindow* window : NSWindow::orderedWindows())
        if (!window->ignoresMouseEvents() && window->frame().contains(screenPoint)) return window;
    return nullptr;
}

NSView* Pointer::hitTest(NSWindow& window, CGPoint pointInWindow) {
    return appkit::viewAt(window, pointInWindow);
}

NSView* Pointer::click(CGPoint screenPoint) {
    NSWindow* window = windowAt(screenPoint);
    if (!window) return nullptr;
    const NSEvent down(NSEventType::leftMouseDown, screenPoint, nullptr, 1, CACurrentMediaTime(),
                       NSEvent::currentModifierFlags());
    NSView* view = appkit::receiveMouse(down, window->windowNumber());
    if (!view) return nullptr;
    // The release finds the view that took the press by itself, if it is still there.
    appkit::receiveMouse(NSEvent(NSEventType::leftMouseUp, screenPoint, nullptr, 1, CACurrentMediaTime(),
                                 NSEvent::currentModifierFlags()),
                         0);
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
    if (current && current.get() == target) {
        operation_ = current->draggingUpdated(info(screenPoint, window));
        return;
    }
    if (current) {
        const NSDraggingInfo left = info(screenPoint, current->window());
        current->draggingExited(&left);
    }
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
        performed = current->prepareForDragOperation(dropped) && current->performDragOperation(dropped);
        if (performed) current->concludeDragOperation(&dropped);
    }
    finish(offered);
    return performed;
}

void DragSession::cancel() { finish(false); }

// Ends the drag; a destination that was not offered the drop hears that the drag left.
void DragSession::finish(bool dropped) {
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
