#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "CorvalenCore/Placeholder.h"
#include "CorvalenWM/AX.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Dispatch/Locks.h"

namespace corvalen {

namespace {

// How long a tiled window may be missing from its application's list before it is
// forgotten, longer for one that left a spot to go back to; its rescan comes a little
// after the grace ends.
constexpr double unlistedGrace = 1.5;
constexpr double awayGrace = 6.0;
constexpr double graceMargin = 0.1;

}  // namespace

void Tiler::scheduleScan(const std::shared_ptr<AppHandle>& app, const std::vector<double>& delays) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    std::weak_ptr<AppHandle> weakApp = app;
    for (double delay : delays)
        later(delay, [weakApp](Tiler& tiler) {
            auto handle = weakApp.lock();
            if (!handle) return;
            // An application untracked, or tracked again under a new handle, drops its scans.
            if (!tiler.tracks(*handle)) return;
            tiler.scanOnce(handle);
        });
}

// A read still waiting for the application's queue will see all a new one would: a run
// of requests shares it, each still applying its result in turn, so that a slow
// application's queue never falls further and further behind its windows (and the
// notices and reads queued after them).
// An empty reading is no one else's: the application may not have answered, and each
// later request tries again with a read of its own, as it would have alone.
void Tiler::scanOnce(const std::shared_ptr<AppHandle>& app, int scans) {
    if (app->windowRead && app->windowRead->withLock([scans](WaitingRead& read) {
            if (read.begun) return false;
            read.scans += scans;
            return true;
        }))
        return;
    auto read = std::make_shared<OSAllocatedUnfairLock<WaitingRead>>(WaitingRead{.scans = scans});
    app->windowRead = read;
    app->queue.async([tiler = shared_from_this(), app, read] {
        const int waiting = read->withLock([](WaitingRead& asked) {
            asked.begun = true;
            return asked.scans;
        });
        std::optional<std::vector<WindowInfo>> reading = readWindows(*app);
        const bool answered = reading.has_value();
        auto readings = std::make_shared<const std::vector<WindowInfo>>(
            std::move(reading).value_or(std::vector<WindowInfo>{}));
        const int served = readings->empty() ? 1 : waiting;
        for (int scan = 0; scan < served; ++scan)
            DispatchQueue::main().async(
                [tiler, app, readings, answered] { tiler->apply(*readings, app, answered); });
        if (served < waiting)
            DispatchQueue::main().async([tiler, app, left = waiting - served] {
                if (tiler->tracks(*app)) tiler->scanOnce(app, left);
            });
    });
}

// Every application is read at once, each on its own queue; the first layout waits for
// the slowest of them.
void Tiler::initialScan() {
    auto results = std::make_shared<OSAllocatedUnfairLock<ScanResults>>();
    DispatchGroup group;
    for (const auto& [pid, app] : apps)
        app->queue.async(group, [results, app] {
            std::vector<WindowInfo> readings = readWindows(*app).value_or(std::vector<WindowInfo>{});
            const int answered =
                app->listReads.withLock([](const ListReads& reads) { return reads.answered; });
            results->withLock([&](ScanResults& all) { all.push_back({app, std::move(readings), answered}); });
        });
    group.notify(DispatchQueue::main(), [weak = weak_from_this(), results] {
        auto tiler = weak.lock();
        if (tiler && tiler->enabled)
            tiler->finishInitialScan(results->withLock([](ScanResults& all) { return std::move(all); }));
    });
}

// Windows are decided left to right, top to bottom, so that they fill the layouts in
// the order they stand on screen; those with a saved place first, so that every layout
// is back whole before a window new to it joins (one decided among them would be placed
// in a layout only partly back, and could turn three of its windows into a grid).
void Tiler::finishInitialScan(const ScanResults& results) {
    const WindowNumbers onScreen = onScreenWindowIDs();
    const std::set<int64_t> shown = shownSpaces();
    std::vector<std::pair<std::shared_ptr<AppHandle>, const WindowInfo*>> pairs;
    for (const auto& [app, readings, answered] : results) {
        // An application that quit while it was read is untracked already; its windows
        // would join a handle no later scan reaches.
        if (!tracks(*app)) continue;
        // One read again while a slower one kept the first scan waiting has had its newer
        // reading applied, or soon will: this older one would undo it (a window back from
        // full screen since would be taken out of its tile again, and nothing would bring
        // it back).
        if (app->listReads.withLock([](const ListReads& reads) { return reads.answered; }) > answered)
            continue;
        for (const WindowInfo& info : readings) pairs.emplace_back(app, &info);
    }
    std::stable_sort(pairs.begin(), pairs.end(), [this](const auto& a, const auto& b) {
        const bool savedA = savedPlacement.contains(a.second->id),
                   savedB = savedPlacement.contains(b.second->id);
        if (savedA != savedB) return savedA;
        const CGRect &first = a.second->frame, &second = b.second->frame;
        return first.minX() < second.minX() ||
               (first.minX() == second.minX() && first.minY() < second.minY());
    });
    for (const auto& [app, info] : pairs) consider(*info, app, onScreen, shown);
    // An empty list means the read failed: it proves nothing gone.
    if (std::set<uint32_t> all = allWindowIDs(); !all.empty()) {
        std::erase_if(savedPlacement, [&all](const auto& entry) { return !all.contains(entry.first); });
        std::erase_if(stashed, [&all](const auto& entry) { return !all.contains(entry.first); });
    }
    savedLimits.clear();
    relayout(false);
    persist();
    if (auto front = NSWorkspace::shared().frontmostApplication()) appActivated(*front);
    initialScanDone = true;
}

void Tiler::apply(const std::vector<WindowInfo>& readings, const std::shared_ptr<AppHandle>& app,
                  bool answered) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (!enabled || !tracks(*app)) return;
    const WindowNumbers onScreen = onScreenWindowIDs();
    const std::set<int64_t> shown = shownSpaces();
    std::set<uint32_t> listed;
    for (const WindowInfo& info : readings) listed.insert(info.id);
    WindowFrames shownBefore = framesOfApp(visibleFrames(), app->pid);
    const std::optional<uint32_t> focusedBefore = focusedID();
    const double now = CACurrentMediaTime();
    for (uint32_t id : listed) unlistedSince.erase(id);

    bool changed = forgetMissing(listed, app, shown, now, answered);
    std::optional<uint32_t> summoned = summonedWindow(readings, app, onScreen, now);
    std::vector<const WindowInfo*> ordered;
    for (const WindowInfo& info : readings)
        if (onScreen.contains(info.id)) ordered.push_back(&info);
    for (const WindowInfo& info : readings)
        if (!onScreen.contains(info.id)) ordered.push_back(&info);
    if (summoned) requested.insert(*summoned);
    for (const WindowInfo* info : ordered) changed = consider(*info, app, onScreen, shown) || changed;

    if (changed || layoutChangedSize) {
        layoutChangedSize = false;
        if (heldArrivals.contains(app->pid)) {
            scheduleBurstEnd(app);
        } else {
            relayout(true);
            persist();
        }
    }
    if (summoned) {
        if (place(*summoned)) {
            activate(*summoned);
            showRing(*summoned);
        }
    } else {
        followVanishedFocus(shownBefore, focusedBefore, app->pid);
    }
    takeNewWindow(readings, app->pid, now);
}

// A window the scan did not list is forgotten only once it is plainly gone: not on a
// Space that is not shown, not hidden by Mission Control, not parked by us while it
// still exists, and, when it is tiled or remembered, after its grace. Only an answered
// reading tells it gone: an application that stops answering for longer than the grace
// would otherwise lose every window it has, the parked ones left out of sight for good.
// Its windows are read again each grace until it answers.
bool Tiler::forgetMissing(const std::set<uint32_t>& listed, const std::shared_ptr<AppHandle>& app,
                          const std::set<int64_t>& shown, double now, bool answered) {
    std::vector<uint32_t> missing;
    for (const auto& [id, managed] : windows)
        if (managed->app()->pid == app->pid && !listed.contains(id)) missing.push_back(id);
    bool changed = false;
    for (uint32_t id : missing) {
        std::vector<int64_t> spacesOf = windowSpaces(id);
        if (!spacesOf.empty() && std::none_of(spacesOf.begin(), spacesOf.end(),
                                              [&shown](int64_t space) { return shown.contains(space); }))
            continue;
        if (overview->isShowing()) continue;
        // A window we parked, or held out of sight for its burst, is out of sight until we
        // bring it back, and nothing else will: while the window server still has it, a
        // reading that leaves it out (its application not answering, say) must not make us
        // forget it. It is read again when its grace ends, as a tiled one is.
        const bool kept = (window(id)->hidden || parkedOnArrival.contains(id)) && !spacesOf.empty();
        const bool remembered = away[id].has_value();
        if (answered && !kept && !place(id) && !remembered) {
            forget(id, false);
            changed = true;
            continue;
        }
        const double since = unlistedSince.try_emplace(id, now).first->second;
        const double grace = remembered ? awayGrace : unlistedGrace;
        if (now - since < grace) {
            scheduleScan(app, {since + grace + graceMargin - now});
        } else if (!answered) {
            scheduleScan(app, {grace});
        } else if (!kept) {
            forget(id, false);
            changed = true;
        }
    }
    return changed;
}

std::optional<uint32_t> Tiler::summonedWindow(const std::vector<WindowInfo>& readings,
                                              const std::shared_ptr<AppHandle>& app,
                                              const WindowNumbers& onScreen, double now) {
    if (!summonedArrival || !app->bundleID || *app->bundleID != summonedArrival->bundleID)
        return std::nullopt;
    if (now > summonedArrival->until) {
        summonedArrival.reset();
        return std::nullopt;
    }
    for (const WindowInfo& info : readings) {
        if (summonedArrival->existing.contains(info.id) || !info.windowLike || !onScreen.contains(info.id))
            continue;
        summonedArrival.reset();
        if (!info.tileable) adopted.insert(info.id);
        return info.id;
    }
    return std::nullopt;
}

// When a window of the application that was shown is gone from view (closed, or its
// application hidden), focus moves to the nearest shown window, if the focus was
// there or the application is in front.
void Tiler::followVanishedFocus(const WindowFrames& shownBefore, std::optional<uint32_t> focusedBefore,
                                int32_t pid) {
    if (shownBefore.empty()) return;
    WindowFrames shownNow = visibleFrames();
    for (const auto& [id, frame] : shownBefore) {
        if (shownNow.contains(id)) continue;
        auto spot = away[id];
        if (spot && spot->why != AwayMemory::Why::appHidden) continue;
        auto front = NSWorkspace::shared().frontmostApplication();
        if ((focusedBefore && shownBefore.contains(*focusedBefore)) ||
            (front && front->processIdentifier() == pid))
            focusNearest(frame, std::nullopt, std::nullopt);
        return;
    }
}

void Tiler::takeNewWindow(const std::vector<WindowInfo>& readings, int32_t pid, double now) {
    if (!pendingNewWindow || pendingNewWindow->pid != pid) return;
    if (now > pendingNewWindow->deadline) {
        pendingNewWindow.reset();
        return;
    }
    for (const WindowInfo& info : readings) {
        if (pendingNewWindow->existing.contains(info.id) || !place(info.id)) continue;
        pendingNewWindow.reset();
        activate(info.id);
        showRing(info.id);
        return;
    }
}

WindowFrames Tiler::framesOfApp(const WindowFrames& frames, int32_t pid) const {
    WindowFrames own;
    for (const auto& [id, frame] : frames)
        if (auto managed = window(id); managed && managed->app()->pid == pid) own.emplace(id, frame);
    return own;
}

WindowFrames Tiler::visibleFrames() const {
    WindowFrames frames;
    for (const Display& display : activeDisplays()) {
        const Layout* layout = layoutAt(currentSpace, display.uuid);
        if (!layout) continue;
        WindowFrames shown = layout->frames(display.visible, gap, limits);
        std::erase_if(shown, [](const auto& entry) { return Placeholder::isPlaceholder(entry.first); });
        frames.merge(shown);
    }
    return frames;
}

std::vector<uint32_t> Tiler::visibleIDs() const {
    std::vector<uint32_t> ids;
    for (const Display& display : activeDisplays())
        if (const Layout* layout = layoutAt(currentSpace, display.uuid))
            for (const Column& column : layout->columns)
                for (uint32_t id : column.windows)
                    if (!Placeholder::isPlaceholder(id)) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}  // namespace corvalen
