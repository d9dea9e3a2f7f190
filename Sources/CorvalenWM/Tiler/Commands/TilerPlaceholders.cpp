/*
 * Holds a placeholder tile in the current Workspace while an application opens a window, and lets
 * it go when the wait ends. prepareForOpening records Summon's short-lived arrival and activation
 * notes. expectWindow picks a display, inserts a placeholder into its layout, records the
 * application's existing windows, lays out, saves and arms the periodic check. checkPlaceholders
 * shortens the wait when a new window that doesn't tile shows up, and gives up tiles past their
 * deadline unless the application is still launching. While entries remain, every check arms the
 * next; stopExpecting gives tiles up on request.
 */
#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "CorvalenCore/Placeholder.h"
#include "CorvalenWM/AX.h"
#include "CorvalenWM/Apps.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Foundation/FileManager.h"

namespace corvalen {

namespace {

// How long Summon's arrival notes last, and its activation of a running application.
constexpr double arrivalWindow = 6.0;
constexpr double runningActivation = 3.0;
// Seconds a tile waits for its window after the request.
constexpr double waitForWindow = 8.0;
// An application still launching keeps its tile this long after the request.
constexpr double waitForLaunch = 20.0;
// Seconds between placeholder checks.
constexpr double checkInterval = 0.5;
// A window that doesn't tile lets the tile go this soon after the check that found it.
constexpr double answeredGrace = 0.4;

std::optional<NSRunningApplication> runningInstance(const std::string& bundleID) {
    for (const NSRunningApplication& app :
         NSRunningApplication::runningApplicationsWithBundleIdentifier(bundleID))
        if (!app.isTerminated()) return app;
    return std::nullopt;
}

// The pointer, in global top-left coordinates.
CGPoint pointer() {
    CGPoint location = NSEvent::mouseLocation();
    std::vector<NSScreen> screens = NSScreen::screens();
    CGFloat height = screens.empty() ? 0 : screens.front().frame().height();
    // mouseLocation counts up from the bottom of the first screen: with that screen 1080 high, y
    // 100 becomes 980.
    return {location.x, height - location.y};
}

std::string withoutAppSuffix(std::string name) {
    // "Editor.app" becomes "Editor"; other names are kept as they are.
    if (name.ends_with(".app")) name.resize(name.size() - 4);
    return name;
}

}  // namespace

void Tiler::prepareForOpening(const std::optional<std::string>& bundleID) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // Spotlight is left even when no bundle identifier is given.
    exitSpotlight();
    if (!bundleID) return;
    double now = CACurrentMediaTime();
    expectedArrival = ExpectedArrival{*bundleID, now + arrivalWindow};
    std::set<uint32_t> existing;
    for (const auto& [id, managed] : windows)
        if (managed->app()->bundleID == bundleID) existing.insert(id);
    summonedArrival = SummonedArrival{*bundleID, std::move(existing), now + arrivalWindow};
    auto tracked = std::find_if(apps.begin(), apps.end(),
                                [&](const auto& entry) { return entry.second->bundleID == bundleID; });
    // The activation note is made only when the application is already tracked, and uses its
    // process.
    if (tracked != apps.end()) summonActivation = ActivationNote{tracked->first, now + runningActivation};
}

void Tiler::expectWindow(const std::string& bundleID, bool another, std::optional<double> since,
                         std::optional<CGPoint> near) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // No tile before the first scan is done or while the tiler is disabled.
    if (!enabled || !initialScanDone) return;
    if (floatingApps().contains(bundleID) || leftAloneApps.contains(bundleID)) return;
    // Unless another is asked for, an application gets one tile at a time.
    if (!another && std::any_of(expected.begin(), expected.end(),
                                [&](const auto& entry) { return entry->bundleID == bundleID; }))
        return;
    std::optional<NSRunningApplication> running = runningInstance(bundleID);
    if (running && running->isHidden()) return;
    auto ofApp = [&](const ManagedWindow& managed) { return managed.app()->bundleID == bundleID; };
    // A window of the application seen at or after since means the awaited one already came, and
    // no tile is made.
    if (since && std::any_of(windows.begin(), windows.end(), [&](const auto& entry) {
            return ofApp(*entry.second) && entry.second->seenAt >= *since;
        }))
        return;

    CGPoint point = near.value_or(pointer());
    std::vector<Display> active = activeDisplays();
    auto display = std::find_if(active.begin(), active.end(),
                                [&](const Display& candidate) { return candidate.frame.contains(point); });
    // Display choice: the one holding the point, else the main display, else the first active one;
    // with none active no tile is made.
    if (display == active.end())
        display = std::find_if(active.begin(), active.end(),
                               [](const Display& candidate) { return candidate.isMain; });
    if (display == active.end()) display = active.begin();
    if (display == active.end()) return;

    // Numbers come from a running count, so each tile gets a new one.
    uint32_t id = Placeholder::id(placeholderCount++);
    Layout layout = layoutOrEmpty(currentSpace, display->uuid);
    std::optional<uint32_t> neighbour;
    // The tile joins the focused window when it is in this layout, else the layout's last window,
    // else it goes in alone.
    if (focusedID() && layout.position(*focusedID()))
        neighbour = focusedID();
    else if (std::vector<uint32_t> present = layout.windows(); !present.empty())
        neighbour = present.back();
    layout.insert(id, neighbour, columnLimit(*display), limits, room(*display));
    storeLayout(currentSpace, display->uuid, std::move(layout));

    const NSWorkspace& workspace = NSWorkspace::shared();
    std::optional<std::string> url = workspace.urlForApplication(bundleID);
    std::string path = url ? pathOfFileURL(*url) : std::string();
    std::optional<std::string> localized = localizedName(running);
    // The name is the localized name, else the display name of the application's file, else empty;
    // ".app" is removed either way.
    std::string name = withoutAppSuffix(localized ? *localized : url ? displayName(path) : "");
    std::shared_ptr<NSImage> icon = running ? running->icon() : nullptr;
    // Icon: the running instance's, else the application file's, else the generic application
    // icon.
    if (!icon) icon = url ? workspace.iconForFile(path) : workspace.iconForContentType(UTType::application());

    double now = CACurrentMediaTime();
    auto entry = std::make_shared<Expected>(
        Expected{.id = id,
                 .bundleID = bundleID,
                 .pid = running ? std::optional(running->processIdentifier()) : std::nullopt,
                 .started = now,
                 .deadline = now + waitForWindow,
                 .tile = std::make_shared<PlaceholderTile>(icon, name)});
    // Windows of this application already there when the tile is made can't answer it.
    for (const auto& [windowID, managed] : windows)
        if (ofApp(*managed)) entry->existing.insert(windowID);
    expected.push_back(std::move(entry));
    relayout(true);
    // Saved as the windows would stand without the tile: a grid made for an earlier tile
    // that this one joined can no longer be undone.
    persist();
    schedulePlaceholderCheck();
    // Workspaces are logged counting from 1.
    tilerLog().log("holding a tile for %{public}s in space %ld", bundleID, int64_t{currentSpace} + 1);
}

void Tiler::stopExpecting(const std::optional<std::string>& bundleID, std::optional<int32_t> pid,
                          const std::string& why) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (!bundleID) return;
    std::vector<std::shared_ptr<Expected>> matching;
    for (const auto& entry : expected)
        if (entry->bundleID == *bundleID && !(pid && entry->pid && *pid != *entry->pid))
            matching.push_back(entry);
    if (matching.empty()) return;
    giveUp(matching, why);
    relayout(true);
    persist();
}

void Tiler::schedulePlaceholderCheck() {
    // At most one check is pending, and none while nothing is expected.
    if (placeholderCheck.isPending() || expected.empty()) return;
    placeholderCheck.schedule(checkInterval, weakly([](Tiler& tiler) {
                                  // Cancelled first, so the schedulePlaceholderCheck at the end of
                                  // the check finds nothing pending and can arm the next one.
                                  tiler.placeholderCheck.cancel();
                                  tiler.checkPlaceholders();
                              }));
}

void Tiler::checkPlaceholders() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (!enabled) return;
    double now = CACurrentMediaTime();

    // An application done launching that shows a window that doesn't tile, instead of
    // the awaited one, lets its tile go shortly.
    for (const auto& entry : expected) {
        // Entries already answered, or with no process yet, are passed over.
        if (entry->answeredOtherwise || !entry->pid) continue;
        auto app = NSRunningApplication::withProcessIdentifier(*entry->pid);
        // Windows are judged only once the application has finished launching.
        if (!app || !app->isFinishedLaunching()) continue;
        bool answered = std::any_of(windows.begin(), windows.end(), [&](const auto& pair) {
            const auto& [id, managed] = pair;
            // Counts only a window of this process that came after the tile, is neither minimized
            // nor hidden, is in no layout, and is on screen.
            return managed->app()->pid == *entry->pid && !entry->existing.contains(id) &&
                   !managed->minimized && !managed->hidden && !place(id) && isOnScreen(id);
        });
        if (!answered) continue;
        entry->answeredOtherwise = true;
        // The deadline only moves earlier: a tile due at 108 that is answered at 101 goes at
        // 101.4.
        entry->deadline = std::min(entry->deadline, now + answeredGrace);
        checkPlaceholders(answeredGrace);
        tilerLog().log("%{public}s answered with a window that doesn't tile; letting its tile go",
                       entry->bundleID);
    }

    // Past its deadline a tile goes, unless its application is still launching, which
    // it may do for a while.
    std::vector<std::shared_ptr<Expected>> answered, unanswered;
    for (const auto& entry : expected) {
        // Tiles still inside their deadline are not looked at.
        if (now < entry->deadline) continue;
        std::optional<NSRunningApplication> app =
            entry->pid ? NSRunningApplication::withProcessIdentifier(*entry->pid) : std::nullopt;
        // With no known process, or one that has gone, any running instance of the application is
        // used.
        if (!app) app = runningInstance(entry->bundleID);
        // A tile stays past its deadline only while a found application is still launching,
        // unanswered, not terminated and under 20 seconds since the request: started at 100, still
        // launching at 110 it stays, at 120 it goes.
        bool expired = !app || app->isFinishedLaunching() || entry->answeredOtherwise ||
                       app->isTerminated() || now - entry->started >= waitForLaunch;
        // Split by reason so the log says why each tile went.
        if (expired) (entry->answeredOtherwise ? answered : unanswered).push_back(entry);
    }
    if (!answered.empty()) giveUp(answered, "it showed a window that doesn't tile instead");
    if (!unanswered.empty()) giveUp(unanswered, "no window came");
    if (!answered.empty() || !unanswered.empty()) {
        relayout(true);
        // A grid made for a tile that went can no longer be undone once the columns changed
        // since: the windows keep it, and a restart must too.
        persist();
    }
    // Armed again whenever entries remain.
    schedulePlaceholderCheck();
}

}  // namespace corvalen
