#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "CorvalenWM/AX.h"
#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Clock.h"

namespace corvalen {

namespace {

// What every managed window reports to its application's observer.
constexpr std::array<std::string_view, 5> windowNotifications = {"AXUIElementDestroyed", "AXWindowMoved",
                                                                 "AXWindowResized", "AXWindowMiniaturized",
                                                                 "AXWindowDeminiaturized"};

// Notices put in place this long after they were asked for may have missed a move.
constexpr double lateNotices = 0.5;
// A registration a hung application could not take is asked again this often, this many times.
constexpr double noticeRetryDelay = 1.0;
constexpr int noticeRetries = 10;
// A saved limits entry and a window of that size are the same window within this.
constexpr CGFloat savedSizeTolerance = 2.0;
// A window this close to the hiding spot stands where windows are parked.
constexpr CGFloat parkedTolerance = 2.0;
// A tab's frame and its sibling's agree within this.
constexpr CGFloat tabFrameTolerance = 2.0;
// A window seen this recently is still arriving when it tiles.
constexpr double arrivingSeconds = 2.0;
// A tiled window missing from the screen this briefly keeps its tile; the rescan comes
// a little after.
constexpr double offScreenGrace = 0.6;
constexpr double offScreenRescan = 0.65;
// How long after its settling time a window that left its tile meanwhile is read again.
constexpr double landedRead = 0.5;
// How long a placeholder waits after a window that doesn't tile answered it.
constexpr double windowLikeAnswerWait = 1.5;
constexpr double otherAnswerWait = 0.4;

bool appIsHidden(int32_t pid) {
    auto running = NSRunningApplication::withProcessIdentifier(pid);
    return running && running->isHidden();
}

}  // namespace

bool Tiler::consider(const WindowInfo& info, const std::shared_ptr<AppHandle>& app,
                     const WindowNumbers& onScreen, const std::set<int64_t>& shown) {
    const uint32_t id = info.id;
    auto managed = window(id);
    const bool isNew = !managed;
    if (isNew) managed = registerWindow(info, app);
    const std::optional<Placement> placed = place(id);

    if (info.dialog && !centeredDialogs.contains(id)) {
        if (!initialScanDone) {
            centeredDialogs.insert(id);  // open before tiling began: left where it is
        } else if (!onScreen.contains(id) && !isDialogShowing(id, app->pid, info.frame)) {
            centerOnceShown(info, app);
        } else {
            centeredDialogs.insert(id);
            center(info.element, info.frame, app);
        }
    }
    // A window new to the records that stands where windows are parked was parked here
    // before its application stopped listing it for a while (it hung, say): it is known as
    // parked again, so that it comes back when it tiles or when tiling stops. A window
    // parked as it arrived is looked after by its burst.
    const CGPoint spot = Display::hidingSpot(displays);
    const bool standsParked = std::abs(info.frame.minX() - spot.x) <= parkedTolerance &&
                              std::abs(info.frame.minY() - spot.y) <= parkedTolerance;
    if (isNew && (stashed.contains(id) || (standsParked && !parkedOnArrival.contains(id)))) {
        managed->hidden = true;
        managed->target = CGRect{spot, info.frame.size};
    }
    if (!managed->hidden) managed->frame = info.frame;
    if (isNew) {
        if (auto saved = savedLimits.extract(std::to_string(id))) {
            const SavedLimits::Entry& entry = saved.mapped();
            if (app->bundleID == entry.app &&
                std::abs(entry.width - info.frame.width()) <= savedSizeTolerance &&
                std::abs(entry.height - info.frame.height()) <= savedSizeTolerance)
                limits[id] = entry.limits;
        }
    }
    managed->minimized = info.minimized;
    managed->fullScreen = info.fullScreen;
    if (info.fullScreen && away[id]) away.wentFullScreen(id);
    managed->standard = info.standard;
    managed->tabs = info.tabs;
    managed->resizable = info.resizable;
    if (!info.resizable && info.tileable && !managed->hidden) {
        SizeLimits fixed = SizeLimits::fixed(info.frame.size);
        auto known = limits.find(id);
        if (known == limits.end() || known->second != fixed) {
            limits[id] = fixed;
            if (placed) layoutChangedSize = true;
        }
    }
    const bool appHidden = appIsHidden(app->pid);

    bool tiling = false;
    if (info.tileable || (adopted.contains(id) && info.windowLike)) {
        const std::string bundleID = app->bundleID.value_or("");
        bool excluded = floatingApps().contains(bundleID) || offDisplay.contains(id) ||
                        leftAloneApps.contains(bundleID) || appHidden || userFloating.contains(id) ||
                        stashed.contains(id);
        if (!excluded) {
            if (onScreen.contains(id) || managed->hidden) {
                tiling = true;
            } else if (!placed) {
                return false;  // considered again at a later scan
            } else if (isOutOfView(id, shown) || (initialScanDone && screenCovered(onScreen, shown))) {
                offScreenSince.erase(id);
                return false;
            }
        }
    }
    if (!placed) {
        if (tiling) return tileArrival(*managed, info, onScreen);
        answerPlaceholders(info, *app, onScreen);
        return false;
    }
    if (tiling) {
        offScreenSince.erase(id);
        return false;
    }
    return leaveTile(*managed, info, *placed, onScreen, appHidden);
}

bool Tiler::tileArrival(ManagedWindow& window, const WindowInfo& info, const WindowNumbers& onScreen) {
    if (info.tabs > 1 && onScreen.contains(info.id) && takeOverTab(window, info, onScreen)) return true;
    insert(window);
    if (!initialScanDone) return true;
    const uint32_t id = window.id();
    if (CACurrentMediaTime() - window.seenAt < arrivingSeconds) arriving.insert(id);
    if (isBursting(window.app()->pid))
        heldArrivals[window.app()->pid].push_back(id);
    else
        confirmPlacement(id, 0, std::nullopt, std::nullopt);
    return true;
}

// A new tab shows under a new window number while its sibling leaves the screen: the
// tab takes over the sibling's tile.
bool Tiler::takeOverTab(ManagedWindow& window, const WindowInfo& info, const WindowNumbers& onScreen) {
    std::vector<std::shared_ptr<ManagedWindow>> siblings;
    for (const auto& [otherID, other] : windows)
        if (otherID != info.id && other->app()->pid == window.app()->pid && !other->hidden &&
            !onScreen.contains(otherID) && place(otherID))
            siblings.push_back(other);
    if (siblings.empty()) return false;
    auto first = [&siblings](auto predicate) {
        return std::find_if(siblings.begin(), siblings.end(), predicate);
    };
    auto chosen =
        first([&info](const auto& other) { return isClose(other->frame, info.frame, tabFrameTolerance); });
    if (chosen == siblings.end())
        chosen = first([this](const auto& other) { return focusedID() == other->id(); });
    if (chosen == siblings.end())
        chosen = first([this](const auto& other) {
            return std::any_of(lastFocused.begin(), lastFocused.end(),
                               [&other](const auto& entry) { return entry.second == other->id(); });
        });
    ManagedWindow& sibling = chosen == siblings.end() ? *siblings.front() : **chosen;
    auto where = place(sibling.id());
    Layout* layout = where ? layoutAt(where->space, where->display) : nullptr;
    if (!layout || !layout->replace(sibling.id(), info.id)) return false;
    // The tab opened on its sibling's frame of the time; when the tile has moved since,
    // the tab has to be sent there, so it takes over the target only where it stands.
    const bool there = sibling.target && isClose(*sibling.target, info.frame, tabFrameTolerance);
    window.target = there ? sibling.target : std::nullopt;
    sibling.target.reset();
    // The sibling now waits behind the tab, placed nowhere: a placing of it still retrying
    // would land wherever its tile was, even where no display is any more, with nothing
    // left to correct it.
    giveUpMoves(sibling);
    offScreenSince.erase(sibling.id());
    // Tiled again, the tab has spent any spot it left earlier: kept, it would have the
    // tab's moves, the user's drags too, taken for a return from away and ignored.
    away.forget(info.id);
    tilerLog().log("window %u is a tab of %u: took over its tile", info.id, sibling.id());
    return true;
}

// A move given up half way leaves the window where its last frame landed, which the
// tiler never read: a glide to a display unplugged moments ago ends out of sight, while
// the frame last read (where the system gathered the window) is in view. The window is
// read once the last write is through, so that the reveal judges it by where it stands.
void Tiler::giveUpMoves(const ManagedWindow& window) {
    animator->cancel(window.id(), [weak = weak_from_this(), handle = window.handle] {
        DispatchQueue::main().async([weak, handle] {
            if (auto tiler = weak.lock()) tiler->readWhereLeft(handle, 0);
        });
    });
}

// The element is read on the window's queue, after every write handed to it before, even
// where no list shows the window (on a Space not shown). A newer move that gave the window
// a target has a read-back of its own.
void Tiler::readWhereLeft(const std::shared_ptr<WindowHandle>& handle, double after) {
    const double due = CACurrentMediaTime() + after;
    double& last = leftUnread[handle->id];
    last = std::max(last, due);
    handle->queue.asyncAfter(DispatchTime::now() + after, [weak = weak_from_this(), handle, due] {
        auto frame = ax::frame(handle->element);
        if (!frame) return;
        DispatchQueue::main().async([weak, id = handle->id, read = *frame, due] {
            auto tiler = weak.lock();
            auto managed = tiler ? tiler->window(id) : nullptr;
            if (!managed) return;
            if (!managed->target) managed->frame = read;
            // An earlier read may have come before the last writes landed.
            if (auto unread = tiler->leftUnread.find(id);
                unread != tiler->leftUnread.end() && unread->second <= due)
                tiler->leftUnread.erase(unread);
        });
    });
}

// A window that does not tile but shows while a placeholder waits for its application
// answers the placeholder, whose tile then goes soon.
void Tiler::answerPlaceholders(const WindowInfo& info, const AppHandle& app, const WindowNumbers& onScreen) {
    if (!initialScanDone || !onScreen.contains(info.id) || info.minimized || !app.bundleID) return;
    auto running = NSRunningApplication::withProcessIdentifier(app.pid);
    if (running && !running->isFinishedLaunching()) return;
    const double now = CACurrentMediaTime();
    const double wait = info.windowLike ? windowLikeAnswerWait : otherAnswerWait;
    for (const auto& entry : expected) {
        if (entry->answeredOtherwise || entry->bundleID != *app.bundleID ||
            (entry->pid && *entry->pid != app.pid) || entry->existing.contains(info.id))
            continue;
        entry->answeredOtherwise = true;
        entry->deadline = std::min(entry->deadline, now + wait);
        checkPlaceholders(wait);
        tilerLog().log("%{public}s answered with a window that doesn't tile; letting its tile go",
                       entry->bundleID);
    }
}

bool Tiler::leaveTile(ManagedWindow& window, const WindowInfo& info, const Placement& placed,
                      const WindowNumbers& onScreen, bool appHidden) {
    const uint32_t id = info.id;
    const double now = CACurrentMediaTime();
    const bool offScreen = !onScreen.contains(id) && !window.hidden;
    // Windows flicker off the screen's list while the system rearranges them.
    if (initialScanDone && offScreen && !info.fullScreen && !info.minimized && !appHidden &&
        (info.tileable || info.windowLike)) {
        double since = offScreenSince.try_emplace(id, now).first->second;
        if (now - since < offScreenGrace) {
            scheduleScan(window.app(), {offScreenRescan - (now - since)});
            return false;
        }
    }
    offScreenSince.erase(id);
    std::optional<AwayMemory::Why> why;
    if (info.fullScreen)
        why = AwayMemory::Why::fullScreen;
    else if (appHidden)
        why = AwayMemory::Why::appHidden;
    else if (offScreen && !info.minimized)
        why = AwayMemory::Why::outOfView;
    if (const Layout* layout = layoutAt(placed.space, placed.display); why && layout)
        away.left(id, placed.space, placed.display, *layout, *why, now);
    removeFromLayouts(id);
    window.target.reset();
    // Minimized, full screen or out of view, it is sent nowhere any more: a placing still
    // retrying would write where its tile was, even where no display is by then.
    giveUpMoves(window);
    // Writes of its last placing may still be landing, an application applying them late (a
    // centring for a size read back before it took the new one, say): it is read again once
    // they have, so that tiling stops with it judged by where it stands.
    if (isSettling(id, now)) readWhereLeft(window.handle, settlingUntil.at(id) - now + landedRead);
    return true;
}

std::shared_ptr<ManagedWindow> Tiler::registerWindow(const WindowInfo& info,
                                                     const std::shared_ptr<AppHandle>& app) {
    auto handle = std::make_shared<WindowHandle>(info.id, info.element, app);
    auto managed = std::make_shared<ManagedWindow>(handle, info.frame);
    managed->openedWhileRunning = initialScanDone;
    windows[info.id] = managed;
    app->windowIDs[info.element] = info.id;
    registerWindowNotices(app, {info.element});
    return managed;
}

void Tiler::registerWindowNotices(const std::shared_ptr<AppHandle>& app, std::vector<AXUIElement> elements,
                                  int tries) {
    // A hung application answers each registration only after the messaging time-out:
    // never on the main queue. The handle is the callback's unretained reference.
    if (!app->observer || elements.empty()) return;
    app->queue.async([weak = weak_from_this(), weakApp = std::weak_ptr(app), observer = *app->observer,
                      elements = std::move(elements), refcon = app.get(), asked = CACurrentMediaTime(),
                      tries] {
        NoticesTaken taken{.late = CACurrentMediaTime() - asked > lateNotices};
        for (const AXUIElement& element : elements) {
            bool refused = false;
            for (std::string_view notification : windowNotifications) {
                AXError result = AXObserverAddNotification(observer, element, notification, refcon);
                taken.gone = result == AXError::invalidUIElement || taken.gone;
                refused = result == AXError::cannotComplete || refused;
            }
            if (refused) taken.refused.push_back(element);
        }
        if (!taken.late && !taken.gone && taken.refused.empty()) return;
        DispatchQueue::main().async([weak, weakApp, elements, taken = std::move(taken), tries] {
            auto tiler = weak.lock();
            auto handle = weakApp.lock();
            if (tiler && handle) tiler->followNotices(handle, elements, taken, tries);
        });
    });
}

void Tiler::followNotices(const std::shared_ptr<AppHandle>& app, const std::vector<AXUIElement>& elements,
                          const NoticesTaken& taken, int tries) {
    // A window that closed before its notices were in place never says so: the
    // application is read again, so that it does not keep its tile for good.
    if (taken.gone) scheduleScan(app, {0.0});
    // One that hung as it was asked never heard the request: it is asked again, a few
    // times, or the window's close would go unheard.
    if (!taken.refused.empty() && tries < noticeRetries)
        later(noticeRetryDelay, [weakApp = std::weak_ptr(app), refused = taken.refused, tries](Tiler& tiler) {
            auto owner = weakApp.lock();
            if (!owner || !tiler.tracks(*owner)) return;
            std::vector<AXUIElement> known;
            for (const AXUIElement& element : refused)
                if (owner->windowIDs.contains(element)) known.push_back(element);
            tiler.registerWindowNotices(owner, std::move(known), tries + 1);
        });
    // Behind a busy queue, the windows may have moved with no one to hear it: each is
    // looked at once, as if it had said so.
    if (!taken.late) return;
    for (const AXUIElement& element : elements)
        if (auto id = app->windowIDs.find(element); id != app->windowIDs.end())
            windowChangedOnItsOwn(id->second);
}

std::optional<Placement> Tiler::place(uint32_t id) const {
    for (size_t space = 0; space < spaces.size(); ++space)
        for (const auto& [display, layout] : spaces[space])
            if (layout.position(id)) return Placement{static_cast<int>(space), display};
    return std::nullopt;
}

bool Tiler::isTiled(uint32_t id) const {
    for (const auto& layouts : spaces)
        for (const auto& [display, layout] : layouts)
            if (layout.contains(id)) return true;
    return false;
}

void Tiler::removeFromLayouts(uint32_t id) {
    auto where = place(id);
    Layout* layout = where ? layoutAt(where->space, where->display) : nullptr;
    if (!layout) return;
    layout->remove(id);
    if (layout->isEmpty()) spaces[static_cast<size_t>(where->space)].erase(where->display);
}

bool Tiler::screenCovered(const WindowNumbers& onScreen, std::optional<std::set<int64_t>> shown) {
    if (overview->isShowing()) return true;
    return screenCovered(onScreen, std::move(shown), visibleIDs());
}

bool Tiler::screenCovered(const WindowNumbers& onScreen, std::optional<std::set<int64_t>> shown,
                          const std::vector<uint32_t>& visible) {
    if (overview->isShowing()) return true;  // Mission Control: wasCovered stays as it was
    int64_t gone = 0;
    for (uint32_t id : visible) {
        if (onScreen.contains(id)) continue;
        auto managed = window(id);
        if (!managed || managed->hidden || managed->minimized || appIsHidden(managed->app()->pid)) continue;
        if (!shown) shown = shownSpaces();
        if (!isOutOfView(id, *shown)) ++gone;
    }
    bool covered = cover.covered(static_cast<int>(gone), CACurrentMediaTime());
    if (covered && !wasCovered)
        tilerLog().log("%ld tiles in view went out of sight at once: they keep their tiles", gone);
    wasCovered = covered;
    return covered;
}

}  // namespace corvalen
