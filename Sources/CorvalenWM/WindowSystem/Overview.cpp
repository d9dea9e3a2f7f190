/*
 * Watches the Dock's overview notifications on the main run loop and keeps since_, the media-clock
 * time of the latest shown notification. attach() subscribes anew only when the Dock's pid differs
 * from the one watched; received() restarts since_ on each shown notification and, on an exit,
 * schedules end() after endDelay through ending_, which a later shown notification calls off.
 * end() clears since_ and calls onEnd; detach() clears the same state without calling it.
 */
#include "CorvalenWM/Overview.h"

#include <string>

#include "CorvalenWM/Dock.h"
#include "CorvalenWM/TilerServices.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Dispatch/RunLoop.h"

namespace corvalen {

std::shared_ptr<DockOverview> DockOverview::make() { return std::make_shared<DockOverview>(Token{}); }

DockOverview::~DockOverview() { detach(); }

void DockOverview::attach() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto dock = Dock::running();
    // Returns early when already observing this very pid; a new Dock pid, or no observer yet, goes
    // on to replace the old one.
    if (!dock || (observer_ && pid_ == dock->processIdentifier())) return;
    detach();
    const int32_t pid = dock->processIdentifier();
    std::optional<AXObserver> created;
    // The old observer is already detached here, so a failed creation leaves the watcher watching
    // nothing.
    if (AXObserverCreate(pid, overviewCallback, &created) != AXError::success || !created) return;
    const AXUIElement application = AXUIElementCreateApplication(pid);
    std::string results;
    // Each subscription's status is gathered for the log only; a failed one does not stop attach,
    // and the observer is kept even if all fail.
    for (std::string_view notification : notifications) {
        const AXError result = AXObserverAddNotification(*created, application, notification, this);
        if (!results.empty()) results += ' ';
        results += std::to_string(rawValue(result));
    }
    RunLoop::main().add(AXObserverGetRunLoopSource(*created), RunLoopMode::default_);
    observer_ = created;
    pid_ = pid;
    tilerLog().log("watching the Dock for Mission Control: %{public}s", results);
}

void DockOverview::detach() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    ending_.cancel();
    since_.reset();
    if (observer_) RunLoop::main().remove(AXObserverGetRunLoopSource(*observer_), RunLoopMode::default_);
    observer_.reset();
    pid_ = 0;
}

// With since_ at 100 s this is true at 279.9 s and false from 280 s on.
bool DockOverview::isShowing() const { return since_ && CACurrentMediaTime() - *since_ < longestOverview; }

void DockOverview::overviewCallback(const AXObserver&, const AXUIElement&, const std::string& notification,
                                    void* context) {
    // context is the `this` given at subscription; the destructor's detach removes the source from
    // the main run loop.
    if (context) static_cast<DockOverview*>(context)->received(notification);
}

void DockOverview::received(const std::string& notification) {
    if (notification != exitNotification) {
        ending_.cancel();
        if (!since_) tilerLog().log("%{public}s: windows out of sight keep their tiles", notification);
        since_ = CACurrentMediaTime();
        return;
    }
    // An exit with no overview in progress is ignored, so onEnd follows only a shown notification.
    if (!since_) return;
    // The closure holds the watcher weakly, so a pending end neither keeps it alive nor reaches it
    // once gone; weak_from_this needs the shared ownership that make() gives.
    ending_.schedule(endDelay, [weak = weak_from_this()] {
        if (auto watcher = weak.lock()) watcher->end();
    });
}

void DockOverview::end() {
    ending_.cancel();
    since_.reset();
    tilerLog().log("Mission Control is over");
    if (onEnd) onEnd();
}

}  // namespace corvalen
