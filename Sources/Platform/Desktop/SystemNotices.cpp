/*
 * Turns the postings a desktop change collected into blocks for dispatch queues. Notices go to
 * matching observers. Changes to the running-application list go to list watches, and user events
 * go to global monitors. The system's own events and key-focus losses go straight to the AppKit
 * side. Each block bound to a registration checks again when it runs that the registration still
 * stands. unregister takes the registration out under the lock.
 */
#include "Platform/Desktop/SystemNotices.h"

#include <mutex>

#include "Platform/AppKit/ApplicationState.h"
#include "Platform/Desktop/DesktopState.h"

namespace corvalen::desktop {

namespace {

// A block that runs the handler only while its registration stands.
template <class Handler, class Value>
std::function<void()> guarded(State& state, uint64_t id, std::shared_ptr<const Handler> handler,
                              Value value) {
    // The block holds State weakly, so a queued block does not keep the desktop alive; it skips
    // the handler if the desktop is gone or the id was unregistered before it runs.
    return [weak = state.weak_from_this(), id, handler = std::move(handler), value = std::move(value)] {
        auto alive = weak.lock();
        if (alive && isRegistered(*alive, id)) (*handler)(value);
    };
}

void sendNotice(State& state, const Posted& posted, std::vector<Send>& sends) {
    for (const Observer& observer : state.observers) {
        if (!observer.hears(posted.center, posted.notification)) continue;
        // The system posts on the main thread: an observer without a queue hears it there.
        DispatchQueue queue = observer.queue ? observer.queue->underlyingQueue() : DispatchQueue::main();
        sends.push_back(
            {queue, posted.delay, guarded(state, observer.id, observer.block, posted.notification)});
    }
}

void sendListChange(State& state, const ListChanged& changed, std::vector<Send>& sends) {
    std::vector<NSRunningApplication> apps;
    // The application objects are built once per change and shared by every watch.
    for (int32_t pid : changed.pids) apps.push_back(NSRunningApplication::make(pid));
    for (const ListWatch& watch : state.listWatches) {
        NSWorkspace::RunningApplicationsChange change{.kind = changed.kind};
        // A watch gets the new list only for an insertion it asked new values for, and the old
        // list only for a removal it asked old values for; otherwise it gets just the kind.
        if (changed.kind == NSKeyValueChange::insertion && (watch.options & NSKeyValueObservingOptions::new_))
            change.newValue = apps;
        if (changed.kind == NSKeyValueChange::removal && (watch.options & NSKeyValueObservingOptions::old))
            change.oldValue = apps;
        sends.push_back({DispatchQueue::main(), 0, guarded(state, watch.id, watch.handler, change)});
    }
}

void sendEvent(State& state, const UserEvent& input, std::vector<Send>& sends) {
    // A monitor takes the event only when its mask has the bit for the event's type.
    for (const Monitor& monitor : state.monitors)
        if (monitor.mask & NSEventMask::from(input.event->type()))
            sends.push_back(
                {DispatchQueue::main(), 0, guarded(state, monitor.id, monitor.handler, *input.event)});
}

// Anything other than the three key types counts as mouse, and goes to the window-aware delivery.
bool isMouse(NSEventType type) {
    return type != NSEventType::keyDown && type != NSEventType::keyUp && type != NSEventType::flagsChanged;
}

}  // namespace

std::vector<Send> takeSends(State& state) {
    std::vector<Send> sends;
    // Postings go out in their order, and each can yield one send per matching registration.
    for (const Posting& posting : state.postings) {
        if (auto* posted = std::get_if<std::shared_ptr<const Posted>>(&posting))
            sendNotice(state, **posted, sends);
        if (auto* changed = std::get_if<ListChanged>(&posting)) sendListChange(state, *changed, sends);
        if (auto* input = std::get_if<UserEvent>(&posting)) sendEvent(state, *input, sends);
        // The system's own events carry no registration, so their blocks are not guarded.
        if (auto* own = std::get_if<OwnEvent>(&posting))
            sends.push_back({DispatchQueue::main(), 0, [event = own->event, window = own->window] {
                                 if (isMouse(event->type()))
                                     appkit::receiveMouse(*event, window);
                                 else
                                     appkit::receive(*event);
                             }});
        if (auto* lost = std::get_if<KeyFocusLost>(&posting))
            sends.push_back({DispatchQueue::main(), 0,
                             [generation = lost->generation] { appkit::loseKeyFocus(generation); }});
    }
    // Cleared so the next call does not send the same postings again.
    state.postings.clear();
    return sends;
}

bool isRegistered(State& state, uint64_t id) {
    std::lock_guard lock(state.mutex);
    auto same = [id](const auto& registration) { return registration.id == id; };
    // Ids are checked across all four lists, so any kind of registration counts.
    return std::ranges::any_of(state.observers, same) || std::ranges::any_of(state.listWatches, same) ||
           std::ranges::any_of(state.monitors, same) || std::ranges::any_of(state.localMonitors, same);
}

namespace {

// Moves the registration out of the list, so that its block goes after the lock does.
template <class Registration>
void takeOut(std::vector<Registration>& list, uint64_t id, std::vector<Registration>& removed) {
    auto found = std::ranges::find_if(list, [id](const Registration& r) { return r.id == id; });
    if (found == list.end()) return;
    removed.push_back(std::move(*found));
    list.erase(found);
}

}  // namespace

void unregister(State& state, uint64_t id) {
    // These vectors are declared before the lock, so they are destroyed after it is released: the
    // removed handlers go while the lock is not held.
    std::vector<Observer> observers;
    std::vector<ListWatch> watches;
    std::vector<Monitor> monitors;
    std::vector<LocalMonitor> localMonitors;
    std::lock_guard lock(state.mutex);
    takeOut(state.observers, id, observers);
    takeOut(state.listWatches, id, watches);
    takeOut(state.monitors, id, monitors);
    takeOut(state.localMonitors, id, localMonitors);
}

}  // namespace corvalen::desktop
