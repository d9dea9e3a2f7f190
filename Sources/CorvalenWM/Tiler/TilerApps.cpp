/*
 * Keeps the tiler's set of tracked applications and turns their accessibility notifications into
 * window changes. track admits a regular application that is not already tracked, credits pending
 * expected launches with its pid, attaches an observer and schedules window scans. Observer
 * registration runs on the application's own queue and reports back on the main queue, retrying
 * while the application refuses. axCallback finds the handle by address and hands each
 * notification to received, which dispatches by name. untrack and windowDestroyed forget windows,
 * relayout, persist and then move focus to the nearest window.
 */
#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Dispatch/RunLoop.h"

namespace corvalen {

namespace {

// What every application reports to its observer, in the order registered.
constexpr std::array<std::string_view, 4> appNotifications = {"AXWindowCreated", "AXFocusedWindowChanged",
                                                              "AXApplicationHidden", "AXApplicationShown"};
// An application that just started answers registrations with "cannot complete"
// for a while; this many retries, quick ones first.
constexpr int observerRetries = 40;
// Attempts 1 to 19 wait 0.05 s each and attempts 20 to 40 wait 0.5 s, so a refusing application is
// retried for about 0.95 + 10.5 = 11.45 s before its observer is installed anyway.
constexpr int quickRetries = 19;
constexpr double quickRetryDelay = 0.05;
constexpr double slowRetryDelay = 0.5;
// Input younger than this when an application launched means the user launched it.
constexpr double launchInputAge = 1.5;
// Seconds that quietFocusUntil is pushed ahead when a window vanishes or its application quits,
// and the delays before focus moves to the nearest window after a close or a minimize.
constexpr double vanishQuiet = 0.6;
constexpr double quitQuiet = 1.0;
constexpr double closedFollowUp = 0.06;
constexpr double minimizedFollowUp = 0.08;

// Scan delays in seconds handed to scheduleScan: after a launch, after most notifications, and
// after a window comes back from the Dock.
const std::vector<double> launchScans = {0.05, 0.15, 0.3, 0.5, 1.0, 1.5};
const std::vector<double> soonScan = {0.03};
const std::vector<double> restoredScans = {0.03, 0.3, 0.7, 1.5};

}  // namespace

// With scan false, no launch is credited and no scan is scheduled; only the observer is attached.
void Tiler::track(const NSRunningApplication& app, bool scan) {
    const int32_t pid = app.processIdentifier();
    // An application that quit may linger in the workspace's list for a moment.
    if (!enabled || app.activationPolicy() != NSApplicationActivationPolicy::regular ||
        pid == currentProcessIdentifier() || apps.contains(pid) || app.isTerminated())
        return;
    const std::optional<std::string> bundleID = app.bundleIdentifier();
    auto handle = std::make_shared<AppHandle>(pid, bundleID);
    // The handle is stored before the observer is attached, because both the registration reply
    // and axCallback find it among apps.
    apps[pid] = handle;
    // Only entries still without a pid are filled, so an entry keeps the first matching pid; an
    // application without a bundle identifier matches none.
    for (const auto& entry : expected)
        if (!entry->pid && bundleID && entry->bundleID == *bundleID) entry->pid = pid;
    if (scan && inputAge() < launchInputAge) launchedByYou[pid] = CACurrentMediaTime();
    attachObserver(handle);
    if (scan) scheduleScan(handle, launchScans);
}

// The registrations reach the application, which may take its whole messaging timeout
// to answer each one: they run on its queue, so that a hung application holds up only
// its own work and never the main queue.
void Tiler::attachObserver(const std::shared_ptr<AppHandle>& app) {
    std::optional<AXObserver> observer;
    // If creation fails, the application stays tracked without an observer and is not retried.
    if (AXObserverCreate(app->pid, axCallback, &observer) != AXError::success || !observer) return;
    std::weak_ptr<AppHandle> weakApp = app;
    app->queue.async(
        [weak = weak_from_this(), weakApp, element = app->element, refcon = app.get(), observer = *observer] {
            // Each call comes before the `|| refused`, so all four registrations are tried even
            // after one is refused; only cannotComplete counts as a refusal.
            bool refused = false;
            for (std::string_view notification : appNotifications)
                refused = AXObserverAddNotification(observer, element, notification, refcon) ==
                              AXError::cannotComplete ||
                          refused;
            DispatchQueue::main().async([weak, weakApp, observer, refused] {
                auto tiler = weak.lock();
                auto handle = weakApp.lock();
                if (!tiler || !handle) return;
                // The pid may have been untracked, or tracked again under a new handle, while the
                // registrations ran.
                if (tiler->tracks(*handle)) tiler->observerRegistered(handle, observer, refused);
            });
        });
}

void Tiler::observerRegistered(const std::shared_ptr<AppHandle>& app, const AXObserver& observer,
                               bool refused) {
    // A retry builds a fresh observer through attachObserver; this refused one is never added to
    // the run loop. After 40 attempts the observer is installed even if it was refused.
    if (refused && app->observerAttempts < observerRetries) {
        ++app->observerAttempts;
        double delay = app->observerAttempts <= quickRetries ? quickRetryDelay : slowRetryDelay;
        std::weak_ptr<AppHandle> weakApp = app;
        later(delay, [weakApp](Tiler& tiler) {
            auto handle = weakApp.lock();
            if (!handle) return;
            if (tiler.tracks(*handle)) tiler.attachObserver(handle);
        });
        return;
    }
    // The source is added to the main run loop, so callbacks arrive on the main queue, as received
    // requires.
    RunLoop::main().add(AXObserverGetRunLoopSource(observer), RunLoopMode::default_);
    app->observer = observer;
    // Windows that opened while the application was refusing are picked up now; those a
    // scan already found had no observer to register with, and would never say that
    // they closed, moved or were minimized.
    if (app->observerAttempts >= 1) {
        std::vector<AXUIElement> known;
        for (const auto& [element, id] : app->windowIDs) known.push_back(element);
        registerWindowNotices(app, std::move(known));
        scheduleScan(app, {0.0});
    }
}

// Clears per-pid launch and burst bookkeeping; untrack calls it even for a pid that is not
// tracked.
void Tiler::forgetLaunch(int32_t pid) {
    launchedByYou.erase(pid);
    lastCreated.erase(pid);
    burstSince.erase(pid);
    burstPause.erase(pid);
    heldArrivals.erase(pid);
    burstEnd.erase(pid);
}

void Tiler::untrack(int32_t pid) {
    forgetLaunch(pid);
    auto tracked = apps.find(pid);
    if (tracked == apps.end()) return;
    // A copy of the pointer keeps the handle alive through detach after the map entry is erased.
    std::shared_ptr<AppHandle> handle = tracked->second;
    apps.erase(tracked);
    detach(*handle);
    std::vector<uint32_t> ids;
    for (const auto& [id, managed] : windows)
        if (managed->app()->pid == pid) ids.push_back(id);
    std::optional<CGRect> rect;
    // The focused window's visible frame is read before its windows are forgotten, so focus can
    // land near where it was.
    if (focusedID() && std::find(ids.begin(), ids.end(), *focusedID()) != ids.end()) {
        WindowFrames shown = visibleFrames();
        if (auto found = shown.find(*focusedID()); found != shown.end()) rect = found->second;
    }
    const double now = CACurrentMediaTime();
    if (!ids.empty()) {
        // Focus is held quiet for a second only when the application actually took windows with
        // it.
        quietFocusUntil = std::max(quietFocusUntil, now + quitQuiet);
        for (uint32_t id : ids) forget(id, true);
    }
    if (handle->bundleID) quitMemory.quit(*handle->bundleID, now);
    if (!ids.empty()) {
        relayout(true);
        persist();
    }
    if (rect) focusNearest(*rect, std::nullopt, std::nullopt);
}

// The refcon is the application's handle, which the observer does not keep alive: it
// is looked up among the tracked ones by address before anything reads it.
void Tiler::axCallback(const AXObserver&, const AXUIElement& element, const std::string& notification,
                       void* refcon) {
    auto tiler = shared.lock();
    if (!refcon || !tiler) return;
    // A refcon from a handle that is no longer tracked matches nothing, and its notification is
    // dropped.
    for (const auto& [pid, app] : tiler->apps)
        if (app.get() == refcon) {
            tiler->received(notification, element, *app);
            return;
        }
}

void Tiler::received(const std::string& notification, const AXUIElement& element, const AppHandle& app) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto tracked = apps.find(app.pid);
    // Comparing addresses drops notifications meant for an earlier handle of a reused pid.
    if (!enabled || tracked == apps.end() || tracked->second.get() != &app) return;
    const std::shared_ptr<AppHandle> handle = tracked->second;
    auto known = handle->windowIDs.find(element);
    std::optional<uint32_t> id;
    if (known != handle->windowIDs.end()) id = known->second;

    if (notification == "AXWindowCreated") {
        windowCreated(element, handle);
    } else if (notification == "AXFocusedWindowChanged") {
        // Reading the window number can block on the application, so it runs on the application's
        // queue; a number of 0 means the read failed, and ghosts are checked instead.
        handle->queue.async([weak = weak_from_this(), handle, element] {
            uint32_t number = 0;
            if (_AXUIElementGetWindow(element, &number) != AXError::success) number = 0;
            DispatchQueue::main().async([weak, handle, number] {
                auto tiler = weak.lock();
                if (!tiler) return;
                if (number != 0)
                    tiler->focusChanged(number, handle);
                else
                    tiler->checkForGhosts();
            });
        });
    } else if (notification == "AXWindowMiniaturized") {
        auto managed = id ? window(*id) : nullptr;
        // Focus moves only when the minimized window was the focused and visible one; for a window
        // with no place, the current Space's last focused window is preferred.
        if (managed && focusedID() == id && !managed->hidden) {
            std::optional<uint32_t> preferred;
            if (!place(*id) && lastFocused.contains(currentSpace)) preferred = lastFocused[currentSpace];
            quietFocusUntil = std::max(quietFocusUntil, CACurrentMediaTime() + vanishQuiet);
            focusAfter(minimizedFollowUp, managed->targetOrFrame(), *id, preferred);
        }
        scheduleScan(handle, soonScan);
    } else if (notification == "AXWindowDeminiaturized") {
        // restoredAt marks the window as just restored, for the rescans that follow.
        if (auto managed = id ? window(*id) : nullptr) managed->restoredAt = CACurrentMediaTime();
        scheduleScan(handle, restoredScans);
    } else if (notification == "AXWindowMoved" || notification == "AXWindowResized") {
        if (id) windowChangedOnItsOwn(*id);
    } else if (notification == "AXUIElementDestroyed") {
        windowDestroyed(element, handle);
    } else {
        // Hidden, shown and any other notifications only lead to a scan soon after.
        scheduleScan(handle, soonScan);
    }
}

void Tiler::windowDestroyed(const AXUIElement& element, const std::shared_ptr<AppHandle>& app) {
    auto known = app->windowIDs.find(element);
    // An element that was never recorded may still be a window a scan has not yet seen, so the
    // code scans rather than forgets.
    if (known == app->windowIDs.end()) {
        scheduleScan(app, soonScan);
        return;
    }
    const uint32_t id = known->second;
    quietFocusUntil = std::max(quietFocusUntil, CACurrentMediaTime() + vanishQuiet);
    // Focus state, frame and preference are read before forget removes the window.
    const bool wasFocused = focusedID() == id;
    std::optional<CGRect> rect;
    if (auto managed = window(id); managed && !managed->hidden) rect = managed->targetOrFrame();
    std::optional<uint32_t> preferred;
    if (!place(id) && lastFocused.contains(currentSpace)) preferred = lastFocused[currentSpace];
    forget(id, false);

    // Expected launches answered otherwise are matched by pid when one is known, and by bundle
    // identifier otherwise.
    std::vector<std::shared_ptr<Expected>> answered;
    for (const auto& entry : expected)
        if (entry->answeredOtherwise &&
            (entry->pid ? *entry->pid == app->pid : app->bundleID && entry->bundleID == *app->bundleID))
            answered.push_back(entry);
    bool stillShows = std::any_of(windows.begin(), windows.end(), [&app](const auto& entry) {
        return entry.second->app()->pid == app->pid && !entry.second->minimized && !entry.second->hidden;
    });
    // The wait is given up only when no window of the application is left showing, that is,
    // neither minimized nor hidden.
    if (!answered.empty() && !stillShows) giveUp(answered, "it closed the window it showed instead");
    relayout(true);
    persist();
    if (wasFocused && rect) focusAfter(closedFollowUp, *rect, id, preferred);
}

// The rectangle and ids are captured by value, so the delayed focus does not depend on the
// forgotten window.
void Tiler::focusAfter(double delay, CGRect rect, uint32_t vanished, std::optional<uint32_t> preferred) {
    later(delay,
          [rect, vanished, preferred](Tiler& tiler) { tiler.focusNearest(rect, vanished, preferred); });
}

}  // namespace corvalen
