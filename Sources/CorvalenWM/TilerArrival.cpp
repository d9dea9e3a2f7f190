/*
 * Turns an application's accessibility window list into records and layout changes. readWindows
 * reads each window's number, frame and kind. consider registers or updates the record, then
 * inserts the window into the layout of the current Workspace or takes it out, and forget clears a
 * window from every table. place finds which Workspace and display hold a window's layout, and
 * removeFromLayouts drops a display's layout once it empties. registerWindow subscribes the
 * application's observer to the window's notifications, and detach takes that observer off the
 * main run loop.
 */
#include "CorvalenWM/Tiler.h"

#include <array>
#include <string_view>

#include "CorvalenWM/AX.h"
#include "Platform/Dispatch/RunLoop.h"

namespace corvalen {

namespace {

// What every managed window reports to its application's observer.
constexpr std::array<std::string_view, 5> windowNotifications = {"AXUIElementDestroyed", "AXWindowMoved",
                                                                 "AXWindowResized", "AXWindowMiniaturized",
                                                                 "AXWindowDeminiaturized"};

}  // namespace

// Answers no reading for any single window; scans read through readWindows instead.
std::optional<WindowInfo> Tiler::readWindow(const AXUIElement&, const AppHandle&) { return std::nullopt; }

// Number, frame, role, subrole, minimized and full screen only: a standard window that
// is neither minimized nor full screen tiles.
std::vector<WindowInfo> Tiler::readWindows(const AppHandle& app) {
    std::vector<WindowInfo> readings;
    for (const AXUIElement& element : ax::elements(app.element, "AXWindows")) {
        uint32_t id = 0;
        // A window the system can't give a number for, or that numbers 0, is skipped, since
        // records and layouts are keyed by that number.
        if (_AXUIElementGetWindow(element, &id) != AXError::success || id == 0) continue;
        auto origin = ax::position(element);
        auto extent = ax::size(element);
        // Without both a position and a size there is no frame to tile or restore, so the window
        // is left out.
        if (!origin || !extent) continue;
        bool standard = ax::string(element, "AXRole") == "AXWindow" &&
                        ax::string(element, "AXSubrole") == "AXStandardWindow";
        bool minimized = ax::boolean(element, "AXMinimized"),
             fullScreen = ax::boolean(element, "AXFullScreen");
        bool tiles = standard && !minimized && !fullScreen;
        // resizable is always true here, windowLike repeats tiles, dialog is set for any
        // non-standard window, and tabs keeps its default.
        readings.push_back({.id = id,
                            .element = element,
                            .frame = {*origin, *extent},
                            .tileable = tiles,
                            .minimized = minimized,
                            .standard = standard,
                            .windowLike = tiles,
                            .resizable = true,
                            .dialog = !standard,
                            .fullScreen = fullScreen});
    }
    return readings;
}

// Registers and updates the record; tiles a tileable window that is on screen (or
// parked) beside the focused window in the current Workspace of the active display
// under its centre, and takes out of its layout a placed window that no longer tiles.
bool Tiler::consider(const WindowInfo& info, const std::shared_ptr<AppHandle>& app,
                     const std::set<uint32_t>& onScreen, const std::set<int64_t>&) {
    // The first sighting registers the window; later scans update the same record.
    auto managed = window(info.id);
    if (!managed) managed = registerWindow(info, app);
    auto placed = place(info.id);
    // A hidden window keeps its stored frame; only a visible one takes the frame just read.
    if (!managed->hidden) managed->frame = info.frame;
    managed->minimized = info.minimized;
    managed->fullScreen = info.fullScreen;
    managed->standard = info.standard;
    managed->tabs = info.tabs;
    managed->resizable = info.resizable;
    // For a window already in a layout, one that still tiles needs nothing. One that stopped
    // tiling, for example because it was minimized, leaves its layout and loses its target, and
    // true asks the caller to relayout.
    if (placed) {
        if (info.tileable) return false;
        removeFromLayouts(info.id);
        managed->target.reset();
        return true;
    }
    // An unplaced window joins only if it tiles and is either in onScreen or hidden.
    if (!info.tileable || !(onScreen.contains(info.id) || managed->hidden)) return false;
    std::vector<Display> active = activeDisplays();
    if (active.empty()) return false;
    // The display is the active one that holds the frame's centre, else the first active one. A
    // frame at (100, 100) sized 800 by 600 has its centre at (500, 400).
    CGPoint centre{info.frame.midX(), info.frame.midY()};
    auto under = std::find_if(active.begin(), active.end(),
                              [&centre](const Display& display) { return display.frame.contains(centre); });
    const Display& display = under != active.end() ? *under : active.front();
    // This is a copy of the layout, empty if none exists yet, so it must be stored back after the
    // insert.
    Layout layout = layoutOrEmpty(currentSpace, display.uuid);
    // The new window goes beside the focused window when that one is in this layout, else beside
    // the layout's last window, else with no neighbour.
    std::optional<uint32_t> near = focusedID();
    if (!near || !layout.contains(*near)) {
        std::vector<uint32_t> ids = layout.windows();
        near = ids.empty() ? std::nullopt : std::optional(ids.back());
    }
    layout.insert(info.id, near, columnLimit(display), limits, room(display));
    storeLayout(currentSpace, display.uuid, std::move(layout));
    return true;
}

// Marks whether the window appeared after the first scan and maps it both by number and by
// element. If the application has an observer, it subscribes that observer to the five window
// notifications, with the application handle as context.
std::shared_ptr<ManagedWindow> Tiler::registerWindow(const WindowInfo& info,
                                                     const std::shared_ptr<AppHandle>& app) {
    auto handle = std::make_shared<WindowHandle>(info.id, info.element, app);
    auto managed = std::make_shared<ManagedWindow>(handle, info.frame);
    managed->openedWhileRunning = initialScanDone;
    windows[info.id] = managed;
    app->windowIDs[info.element] = info.id;
    if (app->observer)
        for (std::string_view notification : windowNotifications)
            AXObserverAddNotification(*app->observer, info.element, notification, app.get());
    return managed;
}

// Searches Workspaces in index order and each one's displays, returning the first layout that
// holds the window.
std::optional<Placement> Tiler::place(uint32_t id) const {
    for (size_t space = 0; space < spaces.size(); ++space)
        for (const auto& [display, layout] : spaces[space])
            if (layout.position(id)) return Placement{static_cast<int>(space), display};
    return std::nullopt;
}

void Tiler::removeFromLayouts(uint32_t id) {
    auto where = place(id);
    Layout* layout = where ? layoutAt(where->space, where->display) : nullptr;
    if (!layout) return;
    layout->remove(id);
    // An emptied layout is erased, so place never finds an empty one and the Workspace keeps no
    // entry for that display.
    if (layout->isEmpty()) spaces[static_cast<size_t>(where->space)].erase(where->display);
}

// Both arguments are ignored: the screen counts as covered only while the overview shows.
bool Tiler::screenCovered(const std::set<uint32_t>&, std::optional<std::set<int64_t>>) {
    return overview->isShowing();
}

void Tiler::center(const AXUIElement&, CGRect, const std::shared_ptr<AppHandle>&) {}

void Tiler::centerOnceShown(const WindowInfo&, const std::shared_ptr<AppHandle>&) {}

void Tiler::confirmPlacement(uint32_t, int, std::optional<CGRect>, std::optional<CGRect>) {}

void Tiler::checkPlaceholders(double) {}

// Clears the window from every per-window table and from its layout. Clearing focus keeps
// focusedID from naming a window that is gone.
void Tiler::forget(uint32_t id, bool) {
    requested.erase(id);
    placedForYou.erase(id);
    away.forget(id);
    unlistedSince.erase(id);
    offScreenSince.erase(id);
    removeFromLayouts(id);
    // Must run before windows.erase, since the element to unmap is found through the managed
    // record.
    if (auto managed = window(id)) managed->app()->windowIDs.erase(managed->handle->element);
    windows.erase(id);
    if (focusedID() == id) setFocusedID(std::nullopt);
    std::erase(recentlyFocused, id);
    for (auto* ids : {&adopted, &offDisplay, &centeredDialogs, &dialogsAwaitingScreen, &preCentered})
        ids->erase(id);
    settlingUntil.erase(id);
    lastReassert.erase(id);
    pendingReassert.erase(id);
    droppedAt.erase(id);
    limits.erase(id);
    prePlaced.erase(id);
    headedBack.erase(id);
    stashed.erase(id);
}

// Taking the source off the main run loop before dropping the observer stops further callbacks
// there. Afterwards, registerWindow adds no notifications for this application.
void Tiler::detach(AppHandle& app) {
    if (app.observer)
        RunLoop::main().remove(AXObserverGetRunLoopSource(*app.observer), RunLoopMode::default_);
    app.observer.reset();
}

}  // namespace corvalen
