#pragma once

// Work waiting on the main queue that newer work replaces: the overlays' delayed fades
// and hides, the Shelf's drag rest and the Mission Control watcher's end all wait this
// way. What is still pending when the owner goes is called off. Main thread only.

#include <functional>
#include <optional>

#include "Platform/Dispatch/DispatchWorkItem.h"

namespace corvalen {

class PendingWork {
public:
    PendingWork() = default;
    ~PendingWork() { cancel(); }
    PendingWork(const PendingWork&) = delete;
    PendingWork& operator=(const PendingWork&) = delete;

    // Calls off what is pending and runs `work` on the main queue `seconds` from now.
    void schedule(double seconds, std::function<void()> work);
    // Calls off what is pending, if anything, and forgets it.
    void cancel();
    // Whether work was scheduled and not called off since; the work itself calls
    // cancel() when it wants this to end as it runs.
    bool isPending() const { return item_.has_value(); }

private:
    std::optional<DispatchWorkItem> item_;
};

}  // namespace corvalen
