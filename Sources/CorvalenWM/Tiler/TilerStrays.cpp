#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <cmath>

#include "CorvalenWM/AX.h"
#include "Platform/Clock.h"

// Repairs run by the ghost check every 2 s and before each key command, so each stays
// cheap: parked windows an application pulled back into view are parked again, and
// untiled windows that should tile have their applications rescanned, rationed per window.

namespace corvalen {

namespace {

// Its trip back to the parking spot is no move of its own.
constexpr double reparkSettle = 0.6;
// The longest a window kept in view by its application waits between two parks.
constexpr double reparkBackoffLimit = 60;
// Windows first seen or back this recently are looked at without an away spot.
constexpr double recentlySeen = 120;
constexpr double recentlyRestored = 30;
// The ghost check rescans a window at most this often; focus changes, `recheckPause`.
constexpr double ghostRecheckPause = 2.0;
constexpr double recheckPause = 1.0;
// `rechecked` is pruned of entries this old once it holds more than `recheckedKept`.
constexpr double recheckedAge = 60;
constexpr size_t recheckedKept = 500;
const std::vector<double> rescanSoon{0.03};

}  // namespace

void Tiler::reparkStrays(const OnScreenList& listed) {
    const double now = CACurrentMediaTime();
    std::optional<CGPoint> spot;
    for (const auto& [id, managed] : windows) {
        if (!managed->hidden) {
            if (!reparks.empty()) reparks.erase(id);
            continue;
        }
        // Nearly every parked window is out of sight: that is asked first, the settling
        // times (a search of their own) only of the few in view.
        const std::optional<CGRect> shown = listed.bounds(id);
        if (shown && !inSight(*shown, displays) && !reparks.empty() && reparks.erase(id) > 0)
            tilerLog().log("window %u stays parked again", id);
        if (!shown || !inSight(*shown, displays) || isSettling(id, now)) continue;
        auto [repark, first] = reparks.try_emplace(id);
        if (now < repark->second.retryAt) continue;
        if (first) tilerLog().log("window %u came back into view while parked; parking it again", id);
        settlingUntil[id] = now + reparkSettle;
        if (!spot) spot = Display::hidingSpot(displays);
        WindowHandle::queueFor(id).async([weak = weak_from_this(), element = managed->handle->element,
                                          spot = *spot, id, displays = displays, run = tilingRun] {
            if (!run.goesOn()) return;
            ax::writePosition(element, spot);
            std::optional<CGPoint> origin = ax::position(element);
            std::optional<CGSize> size = ax::size(element);
            bool answered = origin && size;
            bool seen = answered && inSight({*origin, *size}, displays);
            DispatchQueue::main().async([weak, id, answered, seen] {
                if (auto tiler = weak.lock()) tiler->reparkAnswered(id, answered, seen);
            });
        });
    }
}

// A window whose application keeps it in view is parked again less and less often, so
// that neither the log nor the application is asked every 2 s for good; a park that went
// unanswered (the application not answering) tells nothing and is retried at the pace of
// the ghost check.
void Tiler::reparkAnswered(uint32_t id, bool answered, bool seen) {
    auto repark = reparks.find(id);
    if (repark == reparks.end() || !answered) return;
    if (!seen) {
        repark->second.misses = 0;
        return;
    }
    int misses = ++repark->second.misses;
    if (misses >= 2)
        repark->second.retryAt = CACurrentMediaTime() + std::min(reparkBackoffLimit, std::ldexp(1.0, misses));
}

void Tiler::rescanUntiled(const WindowNumbers& onScreen) {
    const double now = CACurrentMediaTime();
    std::map<int32_t, std::shared_ptr<AppHandle>> toScan;
    for (const auto& [id, managed] : windows) {
        const bool returning = away.spots.contains(id);
        if (!(now - managed->seenAt < recentlySeen || now - managed->restoredAt < recentlyRestored ||
              returning))
            continue;
        if (!(managed->standard || adopted.contains(id)) || (managed->hidden && !returning)) continue;
        // The window server shows no minimized window: one it shows that the record still
        // calls minimized came back while its application's reads missed it (on a Space
        // not shown, say), and no notice names it again.
        if (managed->fullScreen || !onScreen.contains(id)) continue;
        if (isTiled(id) || offDisplay.contains(id)) continue;
        const std::string bundleID = managed->app()->bundleID.value_or("");
        if (leftAloneApps.contains(bundleID) || floatingApps().contains(bundleID)) continue;
        if (auto last = entryOf(rechecked, id); last && now - *last < ghostRecheckPause) continue;
        if (recheck(id)) toScan.emplace(managed->app()->pid, managed->app());
    }
    for (const auto& [pid, app] : toScan) scheduleScan(app, rescanSoon);
}

// A window no read has listed (it sat on a Space that was not shown when the tiler
// started, or its application did not answer while it came into view, or the tiler let
// it go then) is named by no notice once it shows: left alone, it would stay on screen
// outside every layout for good. Its application is read again, no more than every 2 s,
// never while the read asked for has not ended, and only until the application has
// answered a read begun after the window was seen: a window it answered without is one
// it does not list.
void Tiler::readUnlistedWindows(const OnScreenList& listed) {
    if (!initialScanDone) return;
    const double now = CACurrentMediaTime();
    std::map<uint32_t, UnlistedSighting> sightings;
    std::map<int32_t, std::shared_ptr<AppHandle>> toScan;
    // Both in order of window number: the managed windows are passed over in one walk.
    auto managed = windows.begin();
    for (const auto& [id, pid] : listed.owners()) {
        while (managed != windows.end() && managed->first < id) ++managed;
        if (managed != windows.end() && managed->first == id) continue;
        auto app = apps.find(pid);
        if (app == apps.end()) continue;
        UnlistedSighting sighting = entryOf(unlistedOnScreen, id).value_or(UnlistedSighting{.since = now});
        const ListReads reads = app->second->listReads.withLock([](const ListReads& all) { return all; });
        if (reads.answeredBegan < sighting.since && sighting.asked <= reads.ended &&
            now - sighting.asked >= ghostRecheckPause) {
            sighting.asked = now;
            toScan.emplace(pid, app->second);
        }
        sightings.emplace(id, sighting);
    }
    unlistedOnScreen = std::move(sightings);
    for (const auto& [pid, app] : toScan) scheduleScan(app, rescanSoon);
}

bool Tiler::recheck(uint32_t id) {
    if (!windows.contains(id) || userFloating.contains(id) || centeredDialogs.contains(id)) return false;
    const double now = CACurrentMediaTime();
    if (auto last = entryOf(rechecked, id); last && now - *last < recheckPause) return false;
    if (rechecked.size() > recheckedKept)
        std::erase_if(rechecked, [now](const auto& entry) { return now - entry.second >= recheckedAge; });
    rechecked[id] = now;
    return true;
}

}  // namespace corvalen
