// The class calls of NSEvent that read the user's mouse and keys on the simulated
// desktop, and its global monitors.

#include <mutex>

#include "Platform/Desktop/DesktopState.h"
#include "Platform/Views/Events.h"

namespace corvalen {

CGPoint NSEvent::mouseLocation() {
    desktop::Locked locked;
    return locked->flipped(locked->input.location);
}

uint64_t NSEvent::currentModifierFlags() { return desktop::Locked()->input.modifiers; }

unsigned NSEvent::pressedMouseButtons() { return desktop::Locked()->input.buttons; }

std::optional<EventMonitor> NSEvent::addGlobalMonitorForEvents(uint64_t mask,
                                                              std::function<void(const NSEvent&)> handler) {
    std::shared_ptr<desktop::State> state = desktop::current();
    std::lock_guard lock(state->mutex);
    if (state->monitorsRefused) return std::nullopt;
    const uint64_t id = state->nextRegistration++;
    state->monitors.push_back(
        {.id = id, .mask = mask, .handler = std::make_shared<const desktop::MonitorHandler>(std::move(handler))});
    return EventMonitor(id, state);
}

void NSEvent::removeMonitor(const EventMonitor& monitor) {
    if (auto state = monitor.owner.lock()) desktop::unregister(*state, monitor.id);
}

}  // namespace corvalen
