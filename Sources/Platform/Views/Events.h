#pragma once

// Mouse and key events. Views receive the presses aimed at the application's own
// windows: the window server finds the window under the pointer, the application the
// deepest view under it, whose handler takes the press; the release goes to the view
// that took the press (AppKit/ApplicationState.h: receiveMouse). Moves and drags over
// the application's own views are not delivered.
//
// Keys go to the application while it is active, while one of its menus is open (to
// the menu alone), or while one of its non-activating panels is the key window (as
// Summon's panel is): on the main thread, in the order the user pressed them, first
// to the local monitors, then to the key window's first responder, which passes what
// it does not handle to its next responder (a view's superview). Events aimed at other applications go to the global monitors instead.
// The class calls read the state of the mouse and the modifier keys at any moment,
// from any thread. All of it comes from the user of the simulated desktop
// (Controls/Desktop.h), after the event taps (WindowServer/EventTap.h).
//
// Key events carry the characters of a US keyboard: Shift (or Caps Lock, for letters)
// gives the shifted character, Control with a letter its control character, Option
// and Command change nothing. Keys without a character of their own carry the
// platform's function-key characters (U+F700 to U+F8FF, below), and their events the
// function flag (and the numeric-pad flag, for arrows and the keypad).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
    static constexpr uint64_t mouseMoved = 1ull << 5;
    static constexpr uint64_t leftMouseDragged = 1ull << 6;
    static constexpr uint64_t rightMouseDragged = 1ull << 7;
    static constexpr uint64_t keyDown = 1ull << 10;
    static constexpr uint64_t keyUp = 1ull << 11;
    static constexpr uint64_t flagsChanged = 1ull << 12;

    static constexpr uint64_t from(NSEventType type) { return 1ull << static_cast<unsigned>(type); }
};

struct NSEventModifierFlags {
    static constexpr uint64_t capsLock = 1 << 16;
    static constexpr uint64_t shift = 1 << 17;
    static constexpr uint64_t control = 1 << 18;
    static constexpr uint64_t option = 1 << 19;
    static constexpr uint64_t command = 1 << 20;
    static constexpr uint64_t numericPad = 1 << 21;
    static constexpr uint64_t help = 1 << 22;
    static constexpr uint64_t function = 1 << 23;
    static constexpr uint64_t deviceIndependentFlagsMask = 0xffff0000;
};

// The characters of keys that type none: arrows, function keys, the editing keys.
inline constexpr char32_t NSUpArrowFunctionKey = 0xF700;
inline constexpr char32_t NSDownArrowFunctionKey = 0xF701;
inline constexpr char32_t NSLeftArrowFunctionKey = 0xF702;
inline constexpr char32_t NSRightArrowFunctionKey = 0xF703;
inline constexpr char32_t NSF1FunctionKey = 0xF704;      // F2 to F20 follow in order
inline constexpr char32_t NSDeleteFunctionKey = 0xF728;  // forward delete
inline constexpr char32_t NSHomeFunctionKey = 0xF729;
inline constexpr char32_t NSEndFunctionKey = 0xF72B;
inline constexpr char32_t NSPageUpFunctionKey = 0xF72C;
inline constexpr char32_t NSPageDownFunctionKey = 0xF72D;
inline constexpr char32_t NSClearLineFunctionKey = 0xF739;
inline constexpr char32_t NSHelpFunctionKey = 0xF746;

// What addGlobalMonitorForEvents and addLocalMonitorForEvents answer: the monitor,
// until removeMonitor ends it.
class EventMonitor {
public:
    friend bool operator==(const EventMonitor& a, const EventMonitor& b) { return a.id == b.id; }

private:
    friend class NSEvent;
    EventMonitor(uint64_t serial, std::weak_ptr<desktop::State> state)
        : id(serial), owner(std::move(state)) {}
    uint64_t id;
    std::weak_ptr<desktop::State> owner;
};

class NSEvent {
public:
    NSEvent(NSEventType type, CGPoint locationInWindow, NSWindow* window, int clickCount, double timestamp,
            uint64_t modifierFlags = 0, uint16_t keyCode = 0)
        : type_(type),
          location_(locationInWindow),
          window_(window),
          clickCount_(clickCount),
          timestamp_(timestamp),
          modifierFlags_(modifierFlags),
          keyCode_(keyCode) {}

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
    // What a key event types (UTF-8), and what it would type with no modifier but Shift.
    const std::string& characters() const { return characters_; }
    const std::string& charactersIgnoringModifiers() const { return charactersIgnoringModifiers_; }
    // Whether a key-down comes from the key being held.
    bool isARepeat() const { return isARepeat_; }

    // A key event (keyDown, keyUp or flagsChanged).
    static NSEvent keyEvent(NSEventType type, CGPoint location, uint64_t modifierFlags, double timestamp,
                            NSWindow* window, std::string characters, std::string charactersIgnoringModifiers,
                            bool isARepeat, uint16_t keyCode);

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
    // Runs the handler, on the main thread, for each event of the mask that goes to the
    // application, before its windows see it. The handler answers the event to pass on
    // (the one it was given, or another), or none to swallow it.
    static std::optional<EventMonitor> addLocalMonitorForEvents(
        uint64_t mask, std::function<std::optional<NSEvent>(const NSEvent&)> handler);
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
    std::string characters_;
    std::string charactersIgnoringModifiers_;
    bool isARepeat_ = false;
};

// What can take events. The mouse and key handlers and the commands pass what a
// responder does not handle to its next responder, so that a click on a label reaches
// the view that holds it.
class NSResponder : public NSObject {
public:
    virtual void mouseDown(const NSEvent& event);
    virtual void mouseUp(const NSEvent& event);
    virtual void rightMouseDown(const NSEvent& event);
    virtual void rightMouseUp(const NSEvent& event);
    // Whether a click that only brings an inactive application's window forward
    // should also act. The event is absent when the system asks in advance.
    virtual bool acceptsFirstMouse(const NSEvent*) const { return false; }

    virtual void keyDown(const NSEvent& event);
    virtual void keyUp(const NSEvent& event);
    virtual void flagsChanged(const NSEvent& event);
    // A command of the key bindings ("moveUp:", "insertNewline:", "cancelOperation:").
    virtual void doCommandBySelector(std::string_view selector);

    // Whether the responder takes keys as its window's first responder; asked by
    // NSWindow::makeFirstResponder, which then lets it become (or the old one resign)
    // first responder, and gives up when either answers false.
    virtual bool acceptsFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }
    // Where the unhandled go: a view's superview; none for the others.
    virtual NSResponder* nextResponder() const { return nullptr; }
};

}  // namespace corvalen
