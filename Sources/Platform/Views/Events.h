#pragma once

// Mouse and key events. Views receive the mouse events aimed at the application's own
// windows: the simulated pointer (Controls/Pointer.h) finds the window under a point,
// the deepest view under it, and calls that view's handler.
//
// Events aimed at other applications go to the global monitors, on the main thread in
// the order the user made them; the class calls read the state of the mouse and the
// modifier keys at any moment, from any thread. Both come from the user of the
// simulated desktop (Controls/Desktop.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Geometry/Geometry.h"
#include "Platform/Foundation/Object.h"

namespace corvalen {

class NSWindow;

namespace desktop {
struct State;
}

enum class NSEventType {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
};

// Which events a monitor takes: one bit per event type.
struct NSEventMask {
    static constexpr uint64_t leftMouseDown = 1ull << 1;
    static constexpr uint64_t leftMouseUp = 1ull << 2;
    static constexpr uint64_t rightMouseDown = 1ull << 3;
    static constexpr uint64_t rightMouseUp = 1ull << 4;
    static constexpr uint64_t leftMouseDragged = 1ull << 6;
    static constexpr uint64_t keyDown = 1ull << 10;

    static constexpr uint64_t from(NSEventType type) { return 1ull << static_cast<unsigned>(type); }
};

struct NSEventModifierFlags {
    static constexpr uint64_t capsLock = 1 << 16;
    static constexpr uint64_t shift = 1 << 17;
    static constexpr uint64_t control = 1 << 18;
    static constexpr uint64_t option = 1 << 19;
    static constexpr uint64_t command = 1 << 20;
    static constexpr uint64_t function = 1 << 23;
    static constexpr uint64_t deviceIndependentFlagsMask = 0xffff0000;
};

// What addGlobalMonitorForEvents answers: the monitor, until removeMonitor ends it.
class EventMonitor {
public:
    friend bool operator==(const EventMonitor& a, const EventMonitor& b) { return a.id == b.id; }

private:
    friend class NSEvent;
    EventMonitor(uint64_t serial, std::weak_ptr<desktop::State> state) : id(serial), owner(std::move(state)) {}
    uint64_t id;
    std::weak_ptr<desktop::State> owner;
};

class NSEvent {
public:
    NSEvent(NSEventType type, CGPoint locationInWindow, NSWindow* window, int clickCount, double timestamp,
            uint64_t modifierFlags = 0, uint16_t keyCode = 0)
        : type_(type), location_(locationInWindow), window_(window), clickCount_(clickCount),
          timestamp_(timestamp), modifierFlags_(modifierFlags), keyCode_(keyCode) {}

    NSEventType type() const { return type_; }
    // In the base coordinates of the window (its content view's); for an event without
    // a window, such as a global monitor's, in the bottom-left screen coordinates.
    CGPoint locationInWindow() const { return location_; }
    NSWindow* window() const { return window_; }
    int clickCount() const { return clickCount_; }
    // Seconds of the media clock.
    double timestamp() const { return timestamp_; }
    // The modifier keys held when the event happened (NSEventModifierFlags).
    uint64_t modifierFlags() const { return modifierFlags_; }
    // The virtual key code of a key event.
    uint16_t keyCode() const { return keyCode_; }

    // The pointer now, in the bottom-left screen coordinates.
    static CGPoint mouseLocation();
    // The modifier keys held now. (The platform's class call shares its name with the
    // event's own modifierFlags(), which C++ does not allow.)
    static uint64_t currentModifierFlags();
    // The mouse buttons held now: bit 0 the left button, bit 1 the right.
    static unsigned pressedMouseButtons();

    // Runs the handler, on the main thread, for each event of the mask that the user
    // aims at other applications; none when the system refuses the monitor.
    static std::optional<EventMonitor> addGlobalMonitorForEvents(uint64_t mask,
                                                                std::function<void(const NSEvent&)> handler);
    // The handler runs no more, not even for an event already on its way.
    static void removeMonitor(const EventMonitor& monitor);

private:
    NSEventType type_;
    CGPoint location_;
    NSWindow* window_;
    int clickCount_;
    double timestamp_;
    uint64_t modifierFlags_;
    uint16_t keyCode_;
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
