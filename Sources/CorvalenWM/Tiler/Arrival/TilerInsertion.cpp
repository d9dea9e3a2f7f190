#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Clock.h"

// Where a window that is to tile goes, first match wins: the spot it left for full
// screen, a hidden application or another Space; the place it had when the arrangement
// was saved; the spot a window of its application held before the application quit;
// the placeholder tile the user watched; last, beside the focused window.

namespace corvalen {

namespace {

// How recently a window must have been first seen to count as new.
constexpr double newWindowSeconds = 10.0;
// The wait of a filled placeholder is logged with this many decimals.
constexpr int waitDecimals = 2;

void count(TimeBackAction action) { TimeBackLedger::shared().count(action, 1, currentDate()); }

bool animatesTiles() { return !NSWorkspace::shared().accessibilityDisplayShouldReduceMotion(); }

}  // namespace

void Tiler::insert(ManagedWindow& window) {
    // Without a screen nothing can tile: the window's memories wait for the next scan
    // rather than be spent on a tile it cannot get.
    const std::vector<Display> active = activeDisplays();
    if (active.empty()) return;
    if (returnToSpot(window)) return;

    const uint32_t id = window.id();
    const std::shared_ptr<AppHandle>& app = window.app();
    const bool recent = initialScanDone && CACurrentMediaTime() - window.seenAt < newWindowSeconds;
    std::optional<Placement> saved;
    if (auto entry = savedPlacement.extract(id)) saved = entry.mapped();
    std::optional<QuitMemory::Spot> relaunch;
    if (!saved && recent) relaunch = restartSpot(window, true);
    auto placeholders = [this, &app](auto accepts) {
        std::vector<std::shared_ptr<Expected>> matching;
        for (const auto& entry : expected)
            if (app->bundleID && entry->bundleID == *app->bundleID && accepts(*entry))
                matching.push_back(entry);
        return matching;
    };
    if (relaunch) {
        auto quitting = placeholders([](const Expected&) { return true; });
        if (!quitting.empty()) giveUp(quitting, "it went back where it was before it quit");
    }
    if (!saved && !relaunch && initialScanDone && takePlaceholder(window)) return;
    if (initialScanDone) {
        auto known = placeholders([id](const Expected& entry) { return entry.existing.contains(id); });
        if (!known.empty()) giveUp(known, "it brought back a window it already had");
    }

    auto activeWith = [&active](const std::string& uuid) -> std::optional<Display> {
        auto found = std::find_if(active.begin(), active.end(),
                                  [&uuid](const Display& display) { return display.uuid == uuid; });
        return found == active.end() ? std::nullopt : std::optional(*found);
    };
    std::optional<Display> display = relaunch ? activeWith(relaunch->display)
                                     : saved  ? activeWith(saved->display)
                                              : std::nullopt;
    // A window parked as it arrived is read at the parking spot; it belongs on the
    // display it opened on.
    auto parked = parkedOnArrival.find(id);
    if (!display)
        display = arrivalDisplay(parked == parkedOnArrival.end() ? window.frame : parked->second.frame);
    if (!display) return;
    const int space = relaunch ? relaunch->space : saved ? saved->space : currentSpace;

    Layout layout = layoutOrEmpty(space, display->uuid);
    bool restored = false;
    if (relaunch) {
        restored = layout.restore(id, QuitMemory::layout(*relaunch, id));
    } else if (saved && saved->display == display->uuid) {
        auto before = savedLayouts.find(placementKey(saved->space, saved->display));
        if (before != savedLayouts.end()) restored = layout.restore(id, before->second);
        // A narrowed arrangement comes back with its windows; it counts once they are all back.
        if (restored && !layout.area) layout.area = before->second.area;
    }
    if (!restored) {
        std::optional<uint32_t> near = focusedID();
        if (!near || !layout.contains(*near)) {
            std::vector<uint32_t> ids = layout.windows();
            near = ids.empty() ? std::nullopt : std::optional(ids.back());
        }
        layout.insert(id, near, columnLimit(*display), limits, room(*display));
    }
    storeLayout(space, display->uuid, std::move(layout));
    tilerLog().log("tiling window %u (%{public}s) in space %ld", id, app->bundleID.value_or("?"),
                   static_cast<int64_t>(space) + 1);

    if (relaunch && app->bundleID) {
        reopened(window, *app->bundleID, space, *display);
        count(TimeBackAction::restored);
    } else if (!saved && !relaunch && recent) {
        count(TimeBackAction::tiled);
    } else if (saved && countsRestores) {
        count(TimeBackAction::restored);
    }
}

bool Tiler::takePlaceholder(ManagedWindow& window) {
    const uint32_t id = window.id();
    const std::shared_ptr<AppHandle>& app = window.app();
    if (!app->bundleID) return false;
    auto match = std::find_if(expected.begin(), expected.end(), [&](const std::shared_ptr<Expected>& entry) {
        return entry->bundleID == *app->bundleID && (!entry->pid || *entry->pid == app->pid) &&
               !entry->existing.contains(id);
    });
    if (match == expected.end()) return false;
    std::shared_ptr<Expected> entry = *match;
    // Only in the Workspace the user is in: the window must not pull them elsewhere.
    auto where = place(entry->id);
    Layout* layout = where && where->space == currentSpace ? layoutAt(where->space, where->display) : nullptr;
    if (!layout || !layout->fill(entry->id, id)) {
        giveUp({entry}, "its window opened in another Workspace");
        return false;
    }
    std::erase(expected, entry);
    if (entry->tile) entry->tile->dismiss(animatesTiles());
    count(TimeBackAction::tiled);
    tilerLog().log("window %u (%{public}s) took its tile after %.*f s", id, entry->bundleID, waitDecimals,
                   CACurrentMediaTime() - entry->started);
    return true;
}

void Tiler::giveUp(const std::vector<std::shared_ptr<Expected>>& placeholders, const std::string& why) {
    // A copy: the list given may be drawn from `expected` itself.
    const std::vector<std::shared_ptr<Expected>> going = placeholders;
    for (const auto& entry : going) {
        std::erase(expected, entry);
        removeFromLayouts(entry->id);
        if (entry->tile) entry->tile->dismiss(animatesTiles());
        tilerLog().log("let go of the tile for %{public}s: %{public}s", entry->bundleID, why);
    }
}

std::optional<Display> Tiler::arrivalDisplay(CGRect frame) const {
    const std::vector<Display> active = activeDisplays();
    CGPoint middle{frame.midX(), frame.midY()};
    auto under = std::find_if(active.begin(), active.end(),
                              [&middle](const Display& display) { return display.frame.contains(middle); });
    if (under == active.end())
        under =
            std::find_if(active.begin(), active.end(), [](const Display& display) { return display.isMain; });
    if (under != active.end()) return *under;
    return active.empty() ? std::nullopt : std::optional(active.front());
}

}  // namespace corvalen
