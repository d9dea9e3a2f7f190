#pragma once

// TEST CONTROL: not for application code.
//
// The mouse over the application's own windows, at points of the bottom-left screen
// space. The window under a point is the frontmost visible one that contains it and
// does not ignore mouse events; other applications' windows never take the pointer.
//
//     Pointer::click({120, 400});                   // the view there: mouseDown, mouseUp
//     DragSession drag({NSPasteboardTypes::fileURL}, {100, 300});
//     drag.moveTo({110, 500});                      // exited / entered / updated
//     drag.drop();                                  // or drag.cancel(); both end the drag
//
// A click goes the way of the user's presses on the simulated desktop
// (appkit::receiveMouse): it brings an application that is not active (see
// Desktop::activate and Desktop::setOwnProcess) forward unless the window is a
// non-activating panel, makes the window key where it can become key, and reaches the
// view only when its window was the key window (a non-activating panel) or the
// application active, or when the view accepts the first mouse. While a menu is open
// the click goes to the menus instead. What a view does not handle goes up to its
// superview. The title bar's buttons take the user's presses on the simulated desktop
// (DesktopBehaviour::titleBarButtons), not these clicks.

#include <memory>
#include <vector>

#include "Geometry/Geometry.h"
#include "Platform/Views/Dragging.h"

namespace corvalen {

class NSView;
class NSWindow;

namespace Pointer {

// The application's window under the point, if any.
NSWindow* windowAt(CGPoint screenPoint);
// The deepest visible view of the window's content that holds the point (window
// coordinates), if any.
NSView* hitTest(NSWindow& window, CGPoint pointInWindow);
// A left click: the view that received it, or null.
NSView* click(CGPoint screenPoint);

}  // namespace Pointer

// One drag over the application's windows, from its start to its drop or cancel.
// Its destination at a point is the deepest view under it, or an ancestor of that
// view, that registered for one of the dragged types.
class DragSession {
public:
    DragSession(std::vector<NSPasteboardType> types, CGPoint screenPoint);
    // A drag still going when the session goes is cancelled.
    ~DragSession();
    DragSession(const DragSession&) = delete;
    DragSession& operator=(const DragSession&) = delete;

    void moveTo(CGPoint screenPoint);
    // Whether the destination took the drop.
    bool drop();
    void cancel();

    // The view the drag is over now, if any.
    NSView* destination() const;
    // The operation the destination offered last.
    unsigned operation() const { return operation_; }

private:
    NSDraggingInfo info(CGPoint screenPoint, NSWindow* window) const;
    void finish(bool dropped);

    std::vector<NSPasteboardType> types_;
    int sequence_;
    CGPoint location_;
    std::weak_ptr<NSView> destination_;
    unsigned operation_ = 0;
    bool over_ = false;
};

}  // namespace corvalen
