#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "CorvalenCore/Placeholder.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/RunLoop.h"

namespace corvalen {

// A tiled window that closes is remembered for a few seconds: when its application
// quits meanwhile, its relaunch brings the window back to the same tile.
//
// The window's queue stays: the window may still exist (a scan that no longer lists it,
// say), and a fresh queue for the same number would let two of its writes overlap. The
// queue cache lets it go once the window is gone and the queue idle.
void Tiler::forget(uint32_t id, bool) {
    auto managed = window(id);
    if (enabled && managed && managed->app()->bundleID && !Placeholder::isPlaceholder(id)) {
        auto where = place(id);
        if (const Layout* layout = where ? layoutAt(where->space, where->display) : nullptr) {
            auto last = lastFocused.find(where->space);
            bool usedLast = focusedID() == id || (last != lastFocused.end() && last->second == id);
            quitMemory.closed(
                *managed->app()->bundleID,
                {id, where->space, where->display, managed->frame, layout->withoutPlaceholders(), usedLast},
                CACurrentMediaTime());
        }
    }
    requested.erase(id);
    placedForYou.erase(id);
    away.forget(id);
    unlistedSince.erase(id);
    offScreenSince.erase(id);
    removeFromLayouts(id);
    windows.erase(id);
    if (managed) managed->app()->windowIDs.erase(managed->handle->element);
    if (focusedID() == id) setFocusedID(std::nullopt);
    std::erase(recentlyFocused, id);
    for (std::set<uint32_t>* ids :
         {&adopted, &offDisplay, &centeredDialogs, &dialogsAwaitingScreen, &preCentered})
        ids->erase(id);
    settlingUntil.erase(id);
    lastReassert.erase(id);
    pendingReassert.erase(id);  // a pending put-back is called off as it goes
    changedUnderOverview.erase(id);
    droppedAt.erase(id);
    offTileUnderPress.erase(id);
    reparks.erase(id);
    limits.erase(id);
    prePlaced.erase(id);
    parkedOnArrival.erase(id);
    sentOnArrival.erase(id);
    leftUnread.erase(id);
    headedBack.erase(id);
    stashed.erase(id);
    hiddenFloating.erase(id);
    // The window's handle goes with its record (unless work still holds it); its queue
    // may be the one that makes a sweep of the queue cache due.
    managed.reset();
    WindowHandle::sweepQueuesWhenDue();
}

void Tiler::detach(AppHandle& app) {
    if (app.pendingScan) app.pendingScan->cancel();
    if (!app.observer) return;
    RunLoop::main().remove(AXObserverGetRunLoopSource(*app.observer), RunLoopMode::default_);
    app.observer.reset();
}

}  // namespace corvalen
