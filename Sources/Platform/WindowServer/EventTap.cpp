/*
 * Reads and writes the fields of a synthetic event and manages event taps held in the shared
 * desktop state's input pipeline, always under that state's mutex. CGEventTapCreate registers a
 * tap and returns a port that carries its id and the state. CFMachPortCreateRunLoopSource gives
 * that tap a source which serves it. Enable and query calls find the tap again by id, and a tap
 * that has left the pipeline is no longer found.
 */
#include "Platform/WindowServer/EventTap.h"

#include <algorithm>
#include <mutex>

#include "Platform/Desktop/DesktopState.h"

namespace corvalen {

CGEventType CGEventGetType(CGEventRef event) { return event->type; }
CGEventFlags CGEventGetFlags(CGEventRef event) { return event->flags; }
void CGEventSetFlags(CGEventRef event, CGEventFlags flags) { event->flags = flags; }
CGPoint CGEventGetLocation(CGEventRef event) { return event->location; }
uint64_t CGEventGetTimestamp(CGEventRef event) { return event->timestamp; }

// Fields outside these three read as 0.
int64_t CGEventGetIntegerValueField(CGEventRef event, CGEventField field) {
    switch (field) {
        case kCGMouseEventClickState: return event->clickState;
        case kCGKeyboardEventAutorepeat: return event->autorepeat ? 1 : 0;
        case kCGKeyboardEventKeycode: return event->keyCode;
    }
    return 0;
}

// Writes to any other field are ignored.
void CGEventSetIntegerValueField(CGEventRef event, CGEventField field, int64_t value) {
    switch (field) {
        case kCGMouseEventClickState: event->clickState = value; break;
        case kCGKeyboardEventAutorepeat: event->autorepeat = value != 0; break;
        case kCGKeyboardEventKeycode: event->keyCode = value; break;
    }
}

CFMachPortRef CGEventTapCreate(CGEventTapLocation tap, CGEventTapPlacement place, CGEventTapOptions options,
                               CGEventMask eventsOfInterest, CGEventTapCallBack callback, void* userInfo) {
    std::shared_ptr<desktop::State> state = desktop::current();
    std::lock_guard lock(state->mutex);
    desktop::InputPipeline& pipeline = state->pipeline;
    // No tap is made without a callback, when the pipeline refuses taps, or when the state is not
    // trusted.
    if (!callback || pipeline.refused || !state->trusted) return nullptr;
    // Ids come from an increasing counter, so the id after the increment minus one is this tap's.
    desktop::EventTap made{.id = pipeline.nextTap++,
                           .location = tap,
                           .mask = eventsOfInterest,
                           .callback = callback,
                           .userInfo = userInfo,
                           .listenOnly = options == kCGEventTapOptionListenOnly};
    // Taps nearer the hardware come first; within a location, a head insert before the others.
    auto& taps = pipeline.taps;
    // Taps stay sorted by location. With locations [0, 1, 1, 2], a head insert at 1 lands at index
    // 1, before the existing 1s, and a tail insert lands at index 3, after them.
    auto at = place == kCGHeadInsertEventTap
                  ? std::ranges::find_if(taps, [&](const desktop::EventTap& t) { return t.location >= tap; })
                  : std::ranges::find_if(taps, [&](const desktop::EventTap& t) { return t.location > tap; });
    taps.insert(at, std::move(made));
    return std::make_shared<CFMachPort>(pipeline.nextTap - 1, state);
}

RunLoopSource CFMachPortCreateRunLoopSource(const void*, const CFMachPortRef& port, int64_t) {
    std::shared_ptr<desktop::State> state = port ? port->desktop() : nullptr;
    // A port with no desktop state gets a source that does nothing.
    if (!state) return RunLoopSource([] {});
    const uint64_t id = port->tap();
    // The weak capture keeps the source from holding the desktop state alive; it serves the tap
    // only while the state lives.
    RunLoopSource source([weak = std::weak_ptr(state), id] {
        if (auto alive = weak.lock()) desktop::serveTap(*alive, id);
    });
    bool waiting = false;
    {
        std::lock_guard lock(state->mutex);
        desktop::EventTap* tap = state->pipeline.tap(id);
        // If the tap is gone, the source is returned without being attached to anything.
        if (!tap) return source;
        tap->source = source;
        // The tap is waiting if notices are queued for it or the pipeline is held by this tap.
        waiting = !tap->notices.empty() || state->pipeline.heldBy == id;
    }
    // What reached the tap before it had a source is served once the source joins a loop.
    if (waiting) source.signal();
    return source;
}

void CGEventTapEnable(const CFMachPortRef& port, bool enable) {
    std::shared_ptr<desktop::State> state = port ? port->desktop() : nullptr;
    if (!state) return;
    if (!enable) {
        // Disabling goes through disableTap with a null event type, while enabling only sets the
        // flag.
        desktop::disableTap(*state, port->tap(), CGEventType::null);
        return;
    }
    std::lock_guard lock(state->mutex);
    if (desktop::EventTap* tap = state->pipeline.tap(port->tap())) tap->enabled = true;
}

bool CGEventTapIsEnabled(const CFMachPortRef& port) {
    std::shared_ptr<desktop::State> state = port ? port->desktop() : nullptr;
    if (!state) return false;
    std::lock_guard lock(state->mutex);
    const desktop::EventTap* tap = state->pipeline.tap(port->tap());
    // False for a null port, a port with no desktop state, or a tap no longer in the pipeline.
    return tap && tap->enabled;
}

}  // namespace corvalen
