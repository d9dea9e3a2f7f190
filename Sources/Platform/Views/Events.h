#pragma once

// Mouse events as views receive them. The simulated pointer (Controls/Pointer.h)
// finds the application's window under a point, the deepest view under it, and
// calls that view's handler; events of other kinds are not modelled.

#include "CorvalenCore/Geometry.h"
#include "Platform/Foundation/Object.h"

namespace corvalen {

class NSWindow;

enum class NSEventType { leftMouseDown, leftMouseUp, rightMouseDown, rightMouseUp };

class NSEvent {
public:
    NSEvent(NSEventType type, CGPoint locationInWindow, NSWindow* window, int clickCount, double timestamp)
        : type_(type), location_(locationInWindow), window_(window), clickCount_(clickCount),
          timestamp_(timestamp) {}

    NSEventType type() const { return type_; }
    // In the base coordinates of the window (its content view's).
    CGPoint locationInWindow() const { return location_; }
    NSWindow* window() const { return window_; }
    int clickCount() const { return clickCount_; }
    // Seconds of the media clock.
    double timestamp() const { return timestamp_; }

private:
    NSEventType type_;
    CGPoint location_;
    NSWindow* window_;
    int clickCount_;
    double timestamp_;
};

// What can take mouse events. Every handler does nothing unless overridden.
class NSResponder : public NSObject {
public:
    virtual void mouseDown(const NSEvent&) {}
    virtual void mouseUp(const NSEvent&) {}
    virtual void rightMouseDown(const NSEvent&) {}
    virtual void rightMouseUp(const NSEvent&) {}
    // Whether a click that only brings an inactive application's window forward
    // should also act. The event is absent when the system asks in advance.
    virtual bool acceptsFirstMouse(const NSEvent*) const { return false; }
};

}  // namespace corvalen
