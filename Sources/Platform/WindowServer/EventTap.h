#pragma once

// Quartz event taps: a callback that sees the user's events before any application
// does, on the thread whose run loop serves the tap, and passes each one on (its flags
// possibly changed) or swallows it.
//
//     CFMachPortRef port = CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap,
//                                           kCGEventTapOptionDefault, mask, callback, self);
//     if (!port) ...                                   // refused: no Accessibility access
//     RunLoopSource source = CFMachPortCreateRunLoopSource(nullptr, port, 0);
//     RunLoop::current().add(source, RunLoopMode::common);
//     CGEventTapEnable(port, true);
//     RunLoop::current().run();
//
// The simulated desktop (Controls/Desktop.h) hands each event of the user to the taps
// one at a time, in the order the user made them: an event reaches the first tap whose
// mask takes it, then the next, and only once every tap passed it does it go on to
// the desktop and the applications, with the flags the last tap left; a swallowed
// event goes nowhere, and the next event waits until this one is through. Taps made
// with kCGHeadInsertEventTap see events before the taps made earlier.
//
// The window server disables a tap whose callback is too slow (or on the user's
// request); the callback then hears kCGEventTapDisabledByTimeout (or ...ByUserInput)
// and events go around the tap until CGEventTapEnable turns it on again.

#include <cstdint>
#include <memory>
#include <string>

#include "Geometry/Geometry.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/WindowServer/EventSource.h"

namespace corvalen {

using CGEventFlags = uint64_t;
inline constexpr CGEventFlags kCGEventFlagMaskAlphaShift = 0x10000;
inline constexpr CGEventFlags kCGEventFlagMaskShift = 0x20000;
inline constexpr CGEventFlags kCGEventFlagMaskControl = 0x40000;
inline constexpr CGEventFlags kCGEventFlagMaskAlternate = 0x80000;
inline constexpr CGEventFlags kCGEventFlagMaskCommand = 0x100000;
inline constexpr CGEventFlags kCGEventFlagMaskNumericPad = 0x200000;
inline constexpr CGEventFlags kCGEventFlagMaskSecondaryFn = 0x800000;

// The integer fields of an event that the system reads.
enum class CGEventField : uint32_t {
    mouseEventClickState = 1,
    keyboardEventAutorepeat = 8,
    keyboardEventKeycode = 9,
};
inline constexpr CGEventField kCGMouseEventClickState = CGEventField::mouseEventClickState;
inline constexpr CGEventField kCGKeyboardEventAutorepeat = CGEventField::keyboardEventAutorepeat;
inline constexpr CGEventField kCGKeyboardEventKeycode = CGEventField::keyboardEventKeycode;

// One event of the user: its type, modifier flags, location (global, top left) and
// fields.
struct CGEvent {
    CGEventType type = CGEventType::null;
    CGEventFlags flags = 0;
    CGPoint location = {};
    uint64_t timestamp = 0;  // nanoseconds of the media clock
    int64_t keyCode = 0;
    bool autorepeat = false;
    int64_t clickState = 0;
    std::string characters = {};  // what a key event types (UTF-8)
};
using CGEventRef = CGEvent*;

CGEventType CGEventGetType(CGEventRef event);
CGEventFlags CGEventGetFlags(CGEventRef event);
void CGEventSetFlags(CGEventRef event, CGEventFlags flags);
CGPoint CGEventGetLocation(CGEventRef event);
uint64_t CGEventGetTimestamp(CGEventRef event);
// 0 for a field the event does not have.
int64_t CGEventGetIntegerValueField(CGEventRef event, CGEventField field);
void CGEventSetIntegerValueField(CGEventRef event, CGEventField field, int64_t value);

using CGEventMask = uint64_t;
constexpr CGEventMask CGEventMaskBit(CGEventType type) {
    return CGEventMask{1} << static_cast<uint32_t>(type);
}

enum class CGEventTapLocation : uint32_t {
    hidEventTap = 0,
    sessionEventTap = 1,
    annotatedSessionEventTap = 2
};
inline constexpr CGEventTapLocation kCGHIDEventTap = CGEventTapLocation::hidEventTap;
inline constexpr CGEventTapLocation kCGSessionEventTap = CGEventTapLocation::sessionEventTap;
inline constexpr CGEventTapLocation kCGAnnotatedSessionEventTap =
    CGEventTapLocation::annotatedSessionEventTap;

enum class CGEventTapPlacement : uint32_t { headInsertEventTap = 0, tailAppendEventTap = 1 };
inline constexpr CGEventTapPlacement kCGHeadInsertEventTap = CGEventTapPlacement::headInsertEventTap;
inline constexpr CGEventTapPlacement kCGTailAppendEventTap = CGEventTapPlacement::tailAppendEventTap;

// A listen-only tap sees events but can neither change nor swallow them.
enum class CGEventTapOptions : uint32_t { defaultTap = 0, listenOnly = 1 };
inline constexpr CGEventTapOptions kCGEventTapOptionDefault = CGEventTapOptions::defaultTap;
inline constexpr CGEventTapOptions kCGEventTapOptionListenOnly = CGEventTapOptions::listenOnly;

// Which tap a callback runs for.
using CGEventTapProxy = const void*;
// Answers the event to pass on (the one given, or null to swallow it). For the
// disabling notices the event is an empty one, and the answer does not matter.
using CGEventTapCallBack = CGEventRef (*)(CGEventTapProxy proxy, CGEventType type, CGEventRef event,
                                          void* userInfo);

namespace desktop {
struct State;
}

// A tap's port.
class CFMachPort {
public:
    CFMachPort(uint64_t tap, std::weak_ptr<desktop::State> desktop)
        : tap_(tap), desktop_(std::move(desktop)) {}

    // For the stand-in's own code.
    uint64_t tap() const { return tap_; }
    std::shared_ptr<desktop::State> desktop() const { return desktop_.lock(); }

private:
    uint64_t tap_;
    std::weak_ptr<desktop::State> desktop_;
};
using CFMachPortRef = std::shared_ptr<CFMachPort>;

// Null when the system refuses the tap: without Accessibility access, or when the
// desktop says so.
CFMachPortRef CGEventTapCreate(CGEventTapLocation tap, CGEventTapPlacement place, CGEventTapOptions options,
                               CGEventMask eventsOfInterest, CGEventTapCallBack callback, void* userInfo);
// The source that runs the tap's callback on the run loop it is added to.
RunLoopSource CFMachPortCreateRunLoopSource(const void* allocator, const CFMachPortRef& port, int64_t order);
void CGEventTapEnable(const CFMachPortRef& port, bool enable);
bool CGEventTapIsEnabled(const CFMachPortRef& port);

}  // namespace corvalen
