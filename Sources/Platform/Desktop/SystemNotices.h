#pragma once

// What the simulated desktop tells the application besides Accessibility: the
// observers of the three notification centers, the observations of the running
// applications and the global event monitors, and the postings that the desktop's
// changes collect for them. Application code never includes this header.
//
// A change collects its postings under the desktop's lock; whoever delivers the outbox
// matches them with the registrations and hands one block per registration to its
// queue, in posting order (Desktop/DesktopState.h). Each block looks once more, when it
// runs, whether its registration still stands.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Views/Events.h"

namespace corvalen::desktop {

struct State;

using Center = NotificationCenter::Kind;
using ListHandler = std::function<void(const NSWorkspace::RunningApplicationsChange&)>;
using MonitorHandler = std::function<void(const NSEvent&)>;

struct Observer {
    uint64_t id = 0;
    Center center = Center::application;
    std::string name = {};       // empty for every notification
    CFTypeRef object = nullptr;  // null for any object
    std::optional<OperationQueue> queue = std::nullopt;
    std::shared_ptr<const NotificationCenter::Block> block = nullptr;

    bool hears(Center where, const NSNotification& notification) const {
        return where == center && (name.empty() || name == notification.name) &&
               (!object || object == notification.object);
    }
};

struct ListWatch {
    uint64_t id = 0;
    unsigned options = 0;
    std::shared_ptr<const ListHandler> handler = nullptr;
};

struct Monitor {
    uint64_t id = 0;
    uint64_t mask = 0;
    std::shared_ptr<const MonitorHandler> handler = nullptr;
};

// A local monitor: it sees the application's own events first and may swallow them.
using LocalMonitorHandler = std::function<std::optional<NSEvent>(const NSEvent&)>;
struct LocalMonitor {
    uint64_t id = 0;
    uint64_t mask = 0;
    std::shared_ptr<const LocalMonitorHandler> handler = nullptr;
};

// A notice to post `delay` seconds after the change.
struct Posted {
    Center center = Center::workspace;
    NSNotification notification = {};
    double delay = 0;
};

// Applications that joined the workspace's list or left it.
struct ListChanged {
    NSKeyValueChange kind = NSKeyValueChange::insertion;
    std::vector<int32_t> pids = {};
};

// An event the user aimed at another application.
struct UserEvent {
    std::shared_ptr<const NSEvent> event;
};

// An event that goes to the system itself: a key, whose window is the key window when
// the application takes it, or the mouse, aimed at the window numbered `window` (0 for
// the open menus, or the view that took the press).
struct OwnEvent {
    std::shared_ptr<const NSEvent> event;
    int window = 0;
};

// The user turned to another application: the system's key window gives up its status,
// unless another became key since (generation).
struct KeyFocusLost {
    uint64_t generation = 0;
};

// Notices and events go by pointer: moved within the variant, their own members trip
// the optimiser's uninitialised-use warning.
using Posting = std::variant<std::shared_ptr<const Posted>, ListChanged, UserEvent, OwnEvent, KeyFocusLost>;

// One block handed to a queue.
struct Send {
    DispatchQueue queue;
    double delay = 0;
    std::function<void()> block;
};

// The blocks for the postings collected so far, which it clears; expects the lock held.
std::vector<Send> takeSends(State& state);

// Whether the observer, observation or monitor with this id is still registered;
// takes the lock.
bool isRegistered(State& state, uint64_t id);

// Ends a registration of any kind; takes the lock.
void unregister(State& state, uint64_t id);

}  // namespace corvalen::desktop
