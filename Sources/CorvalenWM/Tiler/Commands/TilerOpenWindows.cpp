/*
 * Builds Summon's list of open windows and refreshes their titles. openWindows keeps only the
 * windows a user can reach and orders them by recent focus. It names each window's application
 * once per process, and adds the Workspace and, with more than one display, the display name.
 * readWindowTitles reads titles on each application's queue, writes them back on the main queue
 * and calls back once, after every read or after a short wait. Both share the on-screen window
 * list, which is cached for a quarter second, and the one walk of the layouts.
 */
#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "CorvalenWM/AX.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

namespace corvalen {

namespace {

// How long one reading of the on-screen windows serves, and how long Summon waits for
// titles: a burst of refreshes costs one window-list query a quarter second.
constexpr double onScreenLife = 0.25;
constexpr double titleWait = 0.25;
// In points; smaller windows that are neither tiled nor stashed are left out.
constexpr CGFloat smallestWidth = 100, smallestHeight = 80;

bool reachableGiven(const ManagedWindow& window, const WindowNumbers& onScreen, bool placed, bool stashed) {
    // A tiled or stashed window always counts; any other must be standard, minimized or on screen,
    // and at least 100 by 80: a 90-wide panel is left out.
    if (placed || stashed) return true;
    return window.standard && (window.minimized || onScreen.contains(window.id())) &&
           window.frame.width() >= smallestWidth && window.frame.height() >= smallestHeight;
}

// Where each tiled window lies: its Workspace and its layout's display UUID. One walk
// of the layouts, where asking place() of every window would walk them for each.
using Placements = std::unordered_map<uint32_t, std::pair<int, const std::string*>>;

Placements placementsOf(const std::vector<std::map<std::string, Layout>>& spaces) {
    Placements placements;
    for (size_t space = 0; space < spaces.size(); ++space)
        for (const auto& [display, layout] : spaces[space])
            for (const Column& column : layout.columns)
                for (uint32_t id : column.windows)
                    placements.try_emplace(id, static_cast<int>(space), &display);
    return placements;
}

// Runs `then` the first time it is called, on the main queue.
class OneShot {
public:
    explicit OneShot(std::function<void()> body) : then(std::move(body)) {}
    void operator()() {
        if (!then) return;
        // Cleared before the body runs, so a second call, even from inside the body, does nothing.
        auto body = std::exchange(then, nullptr);
        body();
    }

private:
    std::function<void()> then;
};

}  // namespace

const WindowNumbers& Tiler::cachedOnScreenIDs() const {
    double now = CACurrentMediaTime();
    // A reading taken at 10.0 serves calls up to 10.25, when the list is read again.
    if (!onScreenCache || now - onScreenCache->at >= onScreenLife) onScreenCache = {onScreenWindowIDs(), now};
    return onScreenCache->ids;
}

bool Tiler::isReachable(const ManagedWindow& window, const WindowNumbers& onScreen) const {
    return reachableGiven(window, onScreen, place(window.id()).has_value(), stashed.contains(window.id()));
}

std::vector<Tiler::OpenWindow> Tiler::openWindows() const {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    const WindowNumbers& onScreen = cachedOnScreenIDs();
    Placements placements = placementsOf(spaces);
    std::unordered_map<uint32_t, size_t> rank;
    // try_emplace keeps the first index, so a window listed twice takes its most recent place.
    for (size_t index = 0; index < recentlyFocused.size(); ++index)
        rank.try_emplace(recentlyFocused[index], index);
    // Display names appear only when more than one display is active.
    const bool named = activeDisplays().size() > 1;

    // The focused window last, then the most recently focused first, then by number.
    using Key = std::tuple<bool, size_t, uint32_t>;
    std::vector<std::pair<Key, const ManagedWindow*>> listed;
    listed.reserve(windows.size());
    const std::optional<uint32_t> focused = focusedID();
    for (const auto& [id, managed] : windows) {
        if (!reachableGiven(*managed, onScreen, placements.contains(id), stashed.contains(id))) continue;
        auto recent = rank.find(id);
        // Windows never focused sort after every focused one.
        size_t recency = recent == rank.end() ? std::numeric_limits<size_t>::max() : recent->second;
        // false sorts first, so the focused window comes last: focused 7 ranked 0, 3 ranked 2 and
        // unranked 5 give 3, 5, 7.
        listed.push_back({{focused == id, recency, id}, managed.get()});
    }
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    struct AppEntry {
        std::string name;
        std::optional<std::string> url;
    };
    std::unordered_map<int32_t, AppEntry> knownApps;
    std::vector<OpenWindow> rows;
    rows.reserve(listed.size());
    for (const auto& [key, managed] : listed) {
        const AppHandle& app = *managed->app();
        // Each process is looked up once per call, however many windows it has.
        auto entry = knownApps.find(app.pid);
        if (entry == knownApps.end()) {
            auto running = NSRunningApplication::withProcessIdentifier(app.pid);
            std::optional<std::string> localized = localizedName(running);
            entry = knownApps
                        .emplace(app.pid, AppEntry{localized ? *localized : app.bundleID.value_or(""),
                                                   running ? running->bundleURL() : std::nullopt})
                        .first;
        }
        OpenWindow row{.id = managed->id(),
                       .pid = app.pid,
                       .appID = app.bundleID,
                       .appName = entry->second.name,
                       .appURL = entry->second.url,
                       .title = managed->title.value_or(""),
                       .minimized = managed->minimized,
                       .hidden = stashed.contains(managed->id())};
        auto placed = placements.find(managed->id());
        // An untiled window has no Workspace.
        if (placed != placements.end()) row.space = placed->second.first;
        if (named) {
            const Display* on = nullptr;
            // The display of the window's layout comes first; a UUID matching no known display
            // falls back to the frame.
            if (placed != placements.end()) {
                auto match = std::find_if(displays.begin(), displays.end(), [&](const Display& display) {
                    return display.uuid == *placed->second.second;
                });
                if (match != displays.end()) on = &*match;
            }
            // The display holding the frame's middle; a middle off every display leaves the name
            // unset.
            if (!on) {
                CGPoint middle{managed->frame.midX(), managed->frame.midY()};
                auto under = std::find_if(displays.begin(), displays.end(), [&](const Display& display) {
                    return display.frame.contains(middle);
                });
                if (under != displays.end()) on = &*under;
            }
            if (on) row.display = on->name;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void Tiler::readWindowTitles(std::function<void()> then) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    const WindowNumbers& onScreen = cachedOnScreenIDs();
    Placements placements = placementsOf(spaces);
    // Work items carry numbers and elements only: the records stay on the main thread.
    std::map<int32_t, std::vector<std::pair<uint32_t, AXUIElement>>> byApp;
    for (const auto& [id, managed] : windows)
        if (reachableGiven(*managed, onScreen, placements.contains(id), stashed.contains(id)))
            byApp[managed->app()->pid].emplace_back(id, managed->handle->element);

    // Shared by the group's notify and the timer; whichever comes first runs then.
    auto done = std::make_shared<OneShot>(std::move(then));
    DispatchGroup group;
    for (auto& [pid, pairs] : byApp) {
        auto app = apps.find(pid);
        // Windows of an application that is no longer tracked are not read, and the group is not
        // entered for them.
        if (app == apps.end()) continue;
        // Entered before the work is queued, so notify can't fire before this read.
        group.enter();
        app->second->queue.async([weak = weak_from_this(), pairs = std::move(pairs), group] {
            std::vector<std::pair<uint32_t, std::string>> titles;
            titles.reserve(pairs.size());
            for (const auto& [id, element] : pairs)
                titles.emplace_back(id, ax::string(element, "AXTitle").value_or(""));
            DispatchQueue::main().async([weak, titles = std::move(titles), group] {
                if (auto tiler = weak.lock())
                    for (const auto& [id, title] : titles)
                        if (auto managed = tiler->window(id)) managed->title = title;
                // Left even when the tiler is gone, so the group still completes.
                group.leave();
            });
        });
    }
    group.notify(DispatchQueue::main(), [done] { (*done)(); });
    // After a quarter second then runs with the titles known so far; titles that arrive later are
    // still stored, but then does not run again.
    DispatchQueue::main().asyncAfter(DispatchTime::now() + titleWait, [done] { (*done)(); });
}

}  // namespace corvalen
