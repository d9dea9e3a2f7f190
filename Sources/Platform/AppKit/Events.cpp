// The class calls of NSEvent that read the user's mouse and keys on the simulated
// desktop, its global and local monitors, and what responders do with what they do
// not handle.

#include <mutex>

#include "Platform/Desktop/DesktopState.h"
#include "Platform/Views/Events.h"

namespace corvalen {

// Builds the event through the general constructor, then fills in the fields only a key event has:
// both character strings, moved in, and the repeat flag.
NSEvent NSEvent::keyEvent(NSEventType type, CGPoint location, uint64_t modifierFlags, double timestamp,
                          NSWindow* window, std::string characters, std::string charactersIgnoringModifiers,
                          bool isARepeat, uint16_t keyCode) {
    NSEvent event(type, location, window, 0, timestamp, modifierFlags, keyCode);
    event.characters_ = std::move(characters);
    event.charactersIgnoringModifiers_ = std::move(charactersIgnoringModifiers);
    event.isARepeat_ = isARepeat;
    return event;
}

// Each default handler below passes the event on unchanged to the next responder; at the end of
// the chain, where nextResponder gives null, the event is dropped without effect.
void NSResponder::mouseDown(const NSEvent& event) {
    if (NSResponder* next = nextResponder()) next->mouseDown(event);
}

void NSResponder::mouseUp(const NSEvent& event) {
    if (NSResponder* next = nextResponder()) next->mouseUp(event);
}

void NSResponder::rightMouseDown(const NSEvent& event) {
    if (NSResponder* next = nextResponder()) next->rightMouseDown(event);
}

void NSResponder::rightMouseUp(const NSEvent& event) {
    if (NSResponder* next = nextResponder()) next->rightMouseUp(event);
}

void NSResponder::keyDown(const NSEvent& event) {
    if (NSResponder* next = nextResponder()) next->keyDown(event);
}

void NSResponder::keyUp(const NSEvent& event) {
    if (NSResponder* next = nextResponder()) next->keyUp(event);
}

void NSResponder::flagsChanged(const NSEvent& event) {
    if (NSResponder* next = nextResponder()) next->flagsChanged(event);
}

void NSResponder::doCommandBySelector(std::string_view selector) {
    if (NSResponder* next = nextResponder()) next->doCommandBySelector(selector);
}

// The location and its flipped conversion are read under one lock, so both come from the same
// desktop state.
CGPoint NSEvent::mouseLocation() {
    desktop::Locked locked;
    return locked->flipped(locked->input.location);
}

// Each of these two reads takes the desktop lock on its own, so calling both can see two different
// moments.
uint64_t NSEvent::currentModifierFlags() { return desktop::Locked()->input.modifiers; }

unsigned NSEvent::pressedMouseButtons() { return desktop::Locked()->input.buttons; }

std::optional<EventMonitor> NSEvent::addGlobalMonitorForEvents(uint64_t mask,
                                                               std::function<void(const NSEvent&)> handler) {
    std::shared_ptr<desktop::State> state = desktop::current();
    std::lock_guard lock(state->mutex);
    // When the desktop refuses monitors, nothing is stored and no id is used up.
    if (state->monitorsRefused) return std::nullopt;
    // Ids come from the counter that local monitors and list watches also draw on, so no two
    // registrations made here share an id.
    const uint64_t id = state->nextRegistration++;
    state->monitors.push_back(
        {.id = id,
         .mask = mask,
         .handler = std::make_shared<const desktop::MonitorHandler>(std::move(handler))});
    return EventMonitor(id, state);
}

std::optional<EventMonitor> NSEvent::addLocalMonitorForEvents(
    uint64_t mask, std::function<std::optional<NSEvent>(const NSEvent&)> handler) {
    std::shared_ptr<desktop::State> state = desktop::current();
    std::lock_guard lock(state->mutex);
    // Unlike the global kind, local monitors are never refused here.
    const uint64_t id = state->nextRegistration++;
    state->localMonitors.push_back(
        {.id = id,
         .mask = mask,
         .handler = std::make_shared<const desktop::LocalMonitorHandler>(std::move(handler))});
    return EventMonitor(id, state);
}

void NSEvent::removeMonitor(const EventMonitor& monitor) {
    // The monitor holds its desktop weakly: once that state is gone there is nothing to
    // unregister, and the call does nothing.
    if (auto state = monitor.owner.lock()) desktop::unregister(*state, monitor.id);
}

}  // namespace corvalen
