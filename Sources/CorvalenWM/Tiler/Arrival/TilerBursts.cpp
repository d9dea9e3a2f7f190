#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CorvalenWM/AX.h"
#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

// An application that opens several windows at once (a restored session, a project)
// is in a burst: a gap under 0.12 s after its previous window starts one, and it goes on
// while every further gap stays under a wait that follows the application's own rhythm,
// for 0.6 s at most. Every window after the first waits out of sight, the scans tile
// them without laying the screen out, and one relayout shows them all when the burst is
// over.

namespace corvalen {

namespace {

// A gap shorter than this starts a burst; the longest quiet wait.
constexpr double burstGap = 0.12;
// The quiet wait is this many times the burst's longest gap, and at least `shortestWait`.
constexpr double pauseFactor = 1.5;
constexpr double shortestWait = 0.05;
constexpr double longestBurst = 0.6;
constexpr double shortestBurstEndDelay = 0.005;
// The on-screen poll: fast for the first seconds, slower after.
constexpr double fastPoll = 0.008;
constexpr double slowPoll = 0.05;
constexpr double fastPollingSeconds = 2.0;
constexpr double tileablePolling = 30.0;
constexpr double otherPolling = 2.0;
// A planned frame this close to where the window is needs no move.
constexpr CGFloat alreadyThere = 1.0;
// A move that came out within this of the asked size fitted.
constexpr CGFloat fittedTolerance = 2.0;
// How long a pre-placed window counts for the planning of later ones.
constexpr double prePlacedSeconds = 1.5;

const std::vector<double> unreadableScans{0.03, 0.3};
const std::vector<double> newWindowScans{0.0, 0.4};

bool appIsHidden(int32_t pid) {
    auto running = NSRunningApplication::withProcessIdentifier(pid);
    return running && running->isHidden();
}

double valueOr(const std::map<int32_t, double>& map, int32_t pid, double fallback) {
    auto found = map.find(pid);
    return found == map.end() ? fallback : found->second;
}

std::optional<CGRect> frameIn(const Layout& layout, uint32_t id, const Display& display,
                              const WindowLimits& limits) {
    WindowFrames frames = layout.frames(display.visible, Tiler::gap, limits);
    auto frame = frames.find(id);
    return frame == frames.end() ? std::nullopt : std::optional(frame->second);
}

std::optional<uint32_t> lastWindow(const Layout& layout) {
    std::vector<uint32_t> ids = layout.windows();
    return ids.empty() ? std::nullopt : std::optional(ids.back());
}

}  // namespace

bool Tiler::tracks(const AppHandle& app) const {
    auto tracked = apps.find(app.pid);
    return tracked != apps.end() && tracked->second.get() == &app;
}

void Tiler::windowCreated(const AXUIElement& element, const std::shared_ptr<AppHandle>& app) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    app->queue.async([weak = weak_from_this(), element, app] {
        std::optional<WindowInfo> info = readWindow(element, *app);
        DispatchQueue::main().async([weak, app, info = std::move(info)] {
            if (auto tiler = weak.lock()) tiler->createdWindowRead(info, app);
        });
    });
}

void Tiler::createdWindowRead(const std::optional<WindowInfo>& info, const std::shared_ptr<AppHandle>& app) {
    if (!enabled || !tracks(*app)) return;
    if (!info) {
        scheduleScan(app, unreadableScans);
        return;
    }
    if (info->tileable) noteCreated(app->pid);
    prePlace(*info, app, isBursting(app->pid));
    scheduleScan(app, newWindowScans);
    if (!isOnScreen(info->id)) {
        const double now = CACurrentMediaTime();
        scanWhenOnScreen(info->id, app, now, now + (info->tileable ? tileablePolling : otherPolling));
    }
}

void Tiler::noteCreated(int32_t pid) {
    const double now = CACurrentMediaTime();
    const double wait = burstWait(pid);  // before anything changes
    bool bursting = false;
    if (auto last = lastCreated.find(pid); last != lastCreated.end()) {
        const double interval = now - last->second;
        if (burstSince.contains(pid) ? interval < wait : interval < burstGap) {
            burstSince.try_emplace(pid, last->second);
            double& pause = burstPause[pid];
            pause = std::max(pause, interval);
            bursting = true;
        }
    }
    if (!bursting) {
        burstSince.erase(pid);
        burstPause.erase(pid);
    }
    lastCreated[pid] = now;
}

double Tiler::burstWait(int32_t pid) const {
    auto pause = burstPause.find(pid);
    if (pause == burstPause.end()) return shortestWait;
    return std::min(std::max(pauseFactor * pause->second, shortestWait), burstGap);
}

bool Tiler::isBursting(int32_t pid) const {
    auto last = lastCreated.find(pid);
    auto since = burstSince.find(pid);
    if (last == lastCreated.end() || since == burstSince.end()) return false;
    const double now = CACurrentMediaTime();
    return now - last->second < burstWait(pid) && now - since->second < longestBurst;
}

void Tiler::scheduleBurstEnd(const std::shared_ptr<AppHandle>& app) {
    const int32_t pid = app->pid;
    const double now = CACurrentMediaTime();
    const double end = std::min(valueOr(lastCreated, pid, now) + burstWait(pid),
                                valueOr(burstSince, pid, now) + longestBurst);
    burstEnd[pid].schedule(std::max(end - now, shortestBurstEndDelay),
                           weakly([weakApp = std::weak_ptr<AppHandle>(app)](Tiler& tiler) {
                               if (auto handle = weakApp.lock()) tiler.endBurst(handle);
                           }));
}

void Tiler::endBurst(const std::shared_ptr<AppHandle>& app) {
    const int32_t pid = app->pid;
    burstEnd.erase(pid);  // the item itself runs on
    if (isBursting(pid)) {
        scheduleBurstEnd(app);
        return;
    }
    const double now = CACurrentMediaTime();
    auto since = burstSince.extract(pid);
    const double start = since ? since.mapped() : now;
    burstPause.erase(pid);
    std::vector<uint32_t> held;
    if (auto entry = heldArrivals.extract(pid)) held = std::move(entry.mapped());
    if (!enabled || !tracks(*app)) return;

    for (const auto& [id, managed] : windows)
        if (managed->app()->pid == pid && managed->seenAt >= start && !managed->hidden) arriving.insert(id);
    relayout(true);
    persist();
    for (uint32_t id : held)
        if (windows.contains(id)) confirmPlacement(id, 0, std::nullopt, std::nullopt);
}

void Tiler::scanWhenOnScreen(uint32_t id, const std::shared_ptr<AppHandle>& app, double since, double until) {
    const double period = CACurrentMediaTime() - since < fastPollingSeconds ? fastPoll : slowPoll;
    later(period, [id, weakApp = std::weak_ptr<AppHandle>(app), since, until](Tiler& tiler) {
        auto handle = weakApp.lock();
        if (!handle || !tiler.enabled || !tiler.tracks(*handle)) return;
        if (isOnScreen(id))
            tiler.scheduleScan(handle, {0.0});
        else if (CACurrentMediaTime() < until)
            tiler.scanWhenOnScreen(id, handle, since, until);
    });
}

bool Tiler::isOnUnmanagedDisplay(CGRect frame) const {
    if (useAllDisplays) return false;
    const CGPoint middle{frame.midX(), frame.midY()};
    return std::any_of(displays.begin(), displays.end(), [&middle](const Display& display) {
        return !display.isMain && display.frame.contains(middle);
    });
}

// A display may move or go before the window is read and tiled, leaving it where no
// display is: the note lets the reveal bring it back. Notes of windows that closed before
// they were read go with the next note.
void Tiler::noteSentOnArrival(uint32_t id, SentArrival sent) {
    if (!sentOnArrival.empty()) {
        const std::set<uint32_t> alive = allWindowIDs();
        if (!alive.empty())
            std::erase_if(sentOnArrival,
                          [&alive](const auto& entry) { return !alive.contains(entry.first); });
    }
    sentOnArrival.insert_or_assign(id, std::move(sent));
}

void Tiler::prePlace(const WindowInfo& info, const std::shared_ptr<AppHandle>& app, bool park) {
    const uint32_t id = info.id;
    const std::string bundleID = app->bundleID.value_or("");
    auto tabbedSibling = [this, pid = app->pid] {
        return std::any_of(windows.begin(), windows.end(), [pid](const auto& entry) {
            return entry.second->app()->pid == pid && entry.second->tabs > 1;
        });
    };
    if (!initialScanDone || windows.contains(id) || !info.tileable || info.tabs > 1 ||
        savedPlacement.contains(id) || away[id] || leftAloneApps.contains(bundleID) ||
        floatingApps().contains(bundleID) || appIsHidden(app->pid) || isOnUnmanagedDisplay(info.frame) ||
        tabbedSibling() || leftButtonDown())
        return;

    // A window that cannot be sized must be planned at exactly its own size.
    if (!info.resizable) limits[id] = SizeLimits::fixed(info.frame.size);
    const CGPoint hidingSpot = Display::hidingSpot(displays);
    std::optional<CGRect> target = park ? CGRect{hidingSpot, info.frame.size} : plannedFrame(info, app);
    const std::string name = app->bundleID.value_or("?");
    if (!target) {
        tilerLog().log("window %u (%{public}s) arrives where its app put it", id, name);
        return;
    }
    if (isClose(*target, info.frame, alreadyThere)) return;
    tilerLog().log("window %u (%{public}s) %{public}s", id, name,
                   park ? "waits out of sight for the rest of its burst" : "goes straight to its tile");
    // Until relayout gives it a target, only this note brings it back should tiling stop.
    if (target->origin == hidingSpot)
        parkedOnArrival[id] = {std::make_shared<WindowHandle>(id, info.element, app), info.frame};
    else
        noteSentOnArrival(id, {info.element, app, *target});

    WindowHandle::queueFor(id).async([weak = weak_from_this(), info, app, asked = *target, run = tilingRun] {
        if (!run.goesOn()) return;
        std::optional<CGRect> got = ax::place(info.element, asked, false);
        if (!got || !info.resizable) return;
        if (std::abs(got->width() - asked.width()) <= fittedTolerance &&
            std::abs(got->height() - asked.height()) <= fittedTolerance)
            return;
        DispatchQueue::main().async([weak, info, app, asked, got = *got] {
            if (auto tiler = weak.lock()) tiler->fittedOnArrival(info, app, asked, got);
        });
    });
}

std::optional<CGRect> Tiler::plannedFrame(const WindowInfo& info, const std::shared_ptr<AppHandle>& app) {
    const uint32_t id = info.id;
    const std::vector<Display> active = activeDisplays();
    auto activeWith = [&active](const std::string& uuid) -> const Display* {
        auto found = std::find_if(active.begin(), active.end(),
                                  [&uuid](const Display& display) { return display.uuid == uuid; });
        return found == active.end() ? nullptr : &*found;
    };

    // The tile the application's previous instance left, only looked at: the insertion takes it.
    ManagedWindow record(std::make_shared<WindowHandle>(id, info.element, app), info.frame);
    if (auto spot = restartSpot(record, false)) {
        const Display* display = activeWith(spot->display);
        if (spot->space != currentSpace || !display) {
            if (openedByYou(record)) return std::nullopt;
            return CGRect{Display::hidingSpot(displays), info.frame.size};
        }
        Layout layout = layoutOrEmpty(currentSpace, display->uuid);
        if (!layout.restore(id, QuitMemory::layout(*spot, id))) return std::nullopt;
        return frameIn(layout, id, *display, limits);
    }

    if (app->bundleID) {
        auto awaited =
            std::find_if(expected.begin(), expected.end(), [&](const std::shared_ptr<Expected>& entry) {
                return entry->bundleID == *app->bundleID && (!entry->pid || *entry->pid == app->pid) &&
                       !entry->existing.contains(id);
            });
        auto where = awaited == expected.end() ? std::nullopt : place((*awaited)->id);
        const Display* display = where && where->space == currentSpace ? activeWith(where->display) : nullptr;
        if (display) {
            const Layout* layout = layoutAt(currentSpace, display->uuid);
            return layout ? frameIn(*layout, (*awaited)->id, *display, limits) : std::nullopt;
        }
    }

    std::optional<Display> display = arrivalDisplay(info.frame);
    if (!display) return std::nullopt;
    Layout base = layoutOrEmpty(currentSpace, display->uuid);
    const double now = CACurrentMediaTime();
    std::erase_if(prePlaced, [this, now](const auto& entry) {
        return now - entry.second.at >= prePlacedSeconds || place(entry.first);
    });
    // Windows planned here a moment ago and not tiled yet take their tiles first.
    std::vector<std::pair<double, uint32_t>> earlier;
    for (const auto& [other, planned] : prePlaced)
        if (other != id && planned.display == display->uuid) earlier.emplace_back(planned.at, other);
    std::stable_sort(earlier.begin(), earlier.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const int maxColumns = columnLimit(*display);
    for (const auto& [at, other] : earlier)
        base.insert(other, lastWindow(base), maxColumns, {}, std::nullopt);
    std::optional<uint32_t> near = focusedID();
    if (!near || !base.contains(*near)) near = lastWindow(base);
    base.insert(id, near, maxColumns, limits, room(*display));
    prePlaced[id] = {display->uuid, now};
    return frameIn(base, id, *display, limits);
}

void Tiler::fittedOnArrival(const WindowInfo& info, const std::shared_ptr<AppHandle>& app, CGRect asked,
                            CGRect got) {
    const uint32_t id = info.id;
    // Noted whatever else follows: the window may stand centred for the old size, beside
    // its tile, and the reveal puts it back should tiling stop first.
    if (auto sent = sentOnArrival.find(id); sent != sentOnArrival.end()) sent->second.sizeReadOff = true;
    if (!enabled || !tracks(*app)) return;
    std::optional<SizeLimits> learned = learnedLimits(id, asked, got);
    if (!learned || learned->isEmpty()) return;
    limits[id] = *learned;
    logCantFill(id, *app, *learned);
    if (auto managed = window(id)) {
        if (place(id) && !managed->hidden && managed->target == asked) {
            managed->frame = got;
            managed->settledSize = got.size;
            reconsiderColumn(id);
            arriving.insert(id);
            relayout(true);
            persist();
        }
        return;
    }
    prePlaced.erase(id);
    std::optional<CGRect> plan = plannedFrame(info, app);
    if (!plan || isClose(got, *plan, fittedTolerance)) return;
    if (auto sent = sentOnArrival.find(id); sent != sentOnArrival.end()) sent->second.to = *plan;
    WindowHandle::queueFor(id).async([element = info.element, plan = *plan, run = tilingRun] {
        if (run.goesOn()) ax::place(element, plan, false);
    });
}

}  // namespace corvalen
