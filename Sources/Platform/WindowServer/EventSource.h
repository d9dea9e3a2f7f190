#pragma once

// Quartz event services: how long ago the user last made an event of a type. Event
// types are numbers, not flags: ask for each type on its own.

#include <cstdint>

namespace corvalen {

enum class CGEventSourceStateID : int32_t { privateState = -1, combinedSessionState = 0, hidSystemState = 1 };
inline constexpr CGEventSourceStateID kCGEventSourceStateCombinedSessionState =
    CGEventSourceStateID::combinedSessionState;
inline constexpr CGEventSourceStateID kCGEventSourceStateHIDSystemState =
    CGEventSourceStateID::hidSystemState;

enum class CGEventType : uint32_t {
    null = 0,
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
    // What an event tap hears when the window server turned it off (EventTap.h).
    tapDisabledByTimeout = 0xFFFFFFFE,
    tapDisabledByUserInput = 0xFFFFFFFF,
};
inline constexpr CGEventType kCGEventLeftMouseDown = CGEventType::leftMouseDown;
inline constexpr CGEventType kCGEventLeftMouseUp = CGEventType::leftMouseUp;
inline constexpr CGEventType kCGEventRightMouseDown = CGEventType::rightMouseDown;
inline constexpr CGEventType kCGEventRightMouseUp = CGEventType::rightMouseUp;
inline constexpr CGEventType kCGEventLeftMouseDragged = CGEventType::leftMouseDragged;
inline constexpr CGEventType kCGEventKeyDown = CGEventType::keyDown;
inline constexpr CGEventType kCGEventRightMouseDragged = CGEventType::rightMouseDragged;
inline constexpr CGEventType kCGEventKeyUp = CGEventType::keyUp;
inline constexpr CGEventType kCGEventFlagsChanged = CGEventType::flagsChanged;
inline constexpr CGEventType kCGEventMouseMoved = CGEventType::mouseMoved;
inline constexpr CGEventType kCGEventTapDisabledByTimeout = CGEventType::tapDisabledByTimeout;
inline constexpr CGEventType kCGEventTapDisabledByUserInput = CGEventType::tapDisabledByUserInput;
// Any of the user's input events.
inline constexpr CGEventType kCGAnyInputEventType = static_cast<CGEventType>(~0u);

// Seconds since the last event of the type; for a type the user never made, the
// seconds since the machine started (the media clock's reading). Any thread.
double CGEventSourceSecondsSinceLastEventType(CGEventSourceStateID source, CGEventType eventType);

}  // namespace corvalen
