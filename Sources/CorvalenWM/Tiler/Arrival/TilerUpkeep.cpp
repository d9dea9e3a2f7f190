/*
 * Answers a focus change made by another application, on the main queue. focusChanged sorts the
 * focused window as stashed, placeless, on the current Workspace or elsewhere. In the last case it
 * spends any matching summon, Dock menu or Dock click activation before ForeignFocus::decide picks
 * the answer. unhide, unhideFloating and bringToCurrentSpace all end by placing the window here
 * and focusing it. Each pushes quietFocusUntil forward so that the focus echoes of its own move
 * are not answered again. reclaimFocus is the shared fallback, and followDockMenu acts only while
 * followLater still names its window.
 */
#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "CorvalenCore/Activation.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

// Other applications move the focus on their own. The answer is one of: the window just
// becomes the focused one, a window the user hid comes back, the focus is taken back, the
// window is fetched here, or the user is taken to the window's Workspace.

namespace corvalen {

namespace {

// A hidden window comes back on focus only after input this recent, made after it was
// hidden by more than the grace.
constexpr double unhideInput = 1.5;
constexpr double unhideGrace = 0.05;
// Focus changes this soon after a window was brought here are the move's own echoes.
constexpr double broughtQuiet = 0.6;
// How long an application activated from its Dock menu has to open a window.
constexpr double dockMenuWait = 0.8;
constexpr double rescanDelay = 0.03;

}  // namespace

void Tiler::focusChanged(uint32_t id, const std::shared_ptr<AppHandle>& app) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (!enabled) return;
    checkForGhosts();
    const double now = CACurrentMediaTime();

    if (auto hiddenAt = entryOf(stashed, id)) {
        const double input = inputAge();
        // Input must be under 1.5 s old and made more than 0.05 s after the hide. Hidden at 10.00,
        // now 10.80, input 0.5 s old: the input was at 10.30, later than 10.05, so the window
        // unhides. Otherwise, or while quietFocusUntil runs, the focus is taken back.
        if (input < unhideInput && *hiddenAt + unhideGrace < now - input && quietFocusUntil < now)
            unhide(id);
        else
            reclaimFocus();
        return;
    }

    auto where = place(id);
    if (!where) {
        // The old focus is kept as the current Workspace's last focused window only if it lives
        // there, so a later fall back to lastFocused lands on something of this Workspace.
        if (auto old = focusedID()) {
            auto was = place(*old);
            if (was && was->space == currentSpace) lastFocused[currentSpace] = *old;
        }
        setFocusedID(id);
        // A known window scans again only if recheck asks for it; otherwise it just takes the
        // focus.
        if (!windows.contains(id) || recheck(id)) scheduleScan(app, {rescanDelay});
        return;
    }
    if (where->space == currentSpace) {
        // Cancelling followLater makes a pending followDockMenu for this window return without
        // moving the user.
        followLater.reset();
        setFocusedID(id);
        lastFocused[where->space] = id;
        endSpotlight(id);
        return;
    }

    // Another Workspace: every reason the application came forward is spent here.
    const int32_t pid = app->pid;
    // Each activation counts only until its own until time.
    const bool summoned = summonActivation && summonActivation->pid == pid && now < summonActivation->until;
    const bool fromDockMenu =
        dockMenuActivation && dockMenuActivation->pid == pid && now < dockMenuActivation->until;
    const std::set<uint32_t> existing = fromDockMenu ? dockMenuActivation->existing : std::set<uint32_t>{};
    const bool fromDockClick = dockClick && dockClick->pid == pid && now < dockClick->until;
    // A matched activation is reset whatever the outcome, so it answers this one focus change and
    // no later one.
    if (summoned) summonActivation.reset();
    if (fromDockMenu) dockMenuActivation.reset();
    if (fromDockClick) dockClick.reset();
    // windowHere is looked up only for a Dock click, to focus the application's window already
    // here instead of leaving.
    const std::optional<uint32_t> here = fromDockClick ? windowHere(pid) : std::nullopt;
    const bool settling = now <= quietFocusUntil;
    const bool placed = now < entryOf(placedForYou, id).value_or(0);
    const bool opening = comingForward && comingForward->pid == pid && now < comingForward->until &&
                         comingForward->existing.contains(id);

    ForeignFocus outcome =
        ForeignFocus::decide(summoned, fromDockMenu, fromDockClick, here, settling, placed, opening);
    switch (outcome.kind()) {
        case ForeignFocus::Kind::focusHere:
            activate(*outcome.window());
            showRing(*outcome.window());
            break;
        case ForeignFocus::Kind::bringHere: bringToCurrentSpace(id); break;
        case ForeignFocus::Kind::waitForNewWindow:
            followLater = id;
            // The ids known at activation travel with the check, so followDockMenu can tell
            // windows opened since.
            later(dockMenuWait,
                  [id, pid, existing](Tiler& tiler) { tiler.followDockMenu(id, pid, existing); });
            break;
        case ForeignFocus::Kind::goThere:
            setFocusedID(id);
            lastFocused[where->space] = id;
            switchSpace(where->space, id);
            break;
        case ForeignFocus::Kind::stay: reclaimFocus(); break;
        case ForeignFocus::Kind::leaveIt: break;
    }
}

void Tiler::followDockMenu(uint32_t id, int32_t pid, const std::set<uint32_t>& existing) {
    if (followLater != id) return;
    followLater.reset();
    // Any window of the application that is not in the snapshot means it opened one, which takes
    // the focus itself. Only when none appeared within 0.8 s is the user taken to the original
    // window's Workspace, unless it is gone or now here.
    bool openedOne = std::any_of(windows.begin(), windows.end(), [&](const auto& entry) {
        return entry.second->app()->pid == pid && !existing.contains(entry.first);
    });
    if (openedOne) return;
    auto where = place(id);
    if (!where || where->space == currentSpace) return;
    setFocusedID(id);
    lastFocused[where->space] = id;
    switchSpace(where->space, id);
}

void Tiler::reclaimFocus() {
    // The focused window is reactivated only while it is visible on screen.
    if (auto id = focusedID(); id && visibleFrames().contains(*id)) {
        activate(*id);
        return;
    }
    std::vector<Display> active = activeDisplays();
    if (active.empty()) return;
    auto withLayout = std::find_if(active.begin(), active.end(), [this](const Display& display) {
        return layoutAt(currentSpace, display.uuid) != nullptr;
    });
    // Otherwise the nearest window on the first active display that has a layout in the current
    // Workspace takes the focus, or on the first active display when none has one.
    focusNearest(withLayout == active.end() ? active.front().visible : withLayout->visible, std::nullopt,
                 std::nullopt);
}

void Tiler::unhide(uint32_t id) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // A window that is not stashed makes erase return 0, so a second unhide does nothing.
    if (stashed.erase(id) == 0 || !windows.contains(id)) return;
    // A window hidden while floating gets its saved frame back instead of a tile.
    if (auto floated = hiddenFloating.extract(id)) return unhideFloating(id, floated.mapped());
    std::optional<Display> display = unhideDisplay();
    if (!display) return;
    tileHereAndFocus(id, *display);
    tilerLog().log("unhid window %u into space %ld", id, static_cast<int64_t>(currentSpace) + 1);
}

// Only an active display takes the window: a layout of another display would be parked
// by the relayout, leaving the window focused yet out of sight.
std::optional<Display> Tiler::unhideDisplay() const {
    std::vector<Display> active = activeDisplays();
    // Preference order: the focused display if still active, then the main display, then the first
    // active one.
    std::optional<Display> display = focusedDisplay();
    if (display && std::any_of(active.begin(), active.end(),
                               [&display](const Display& one) { return one.uuid == display->uuid; }))
        return display;
    auto main = std::find_if(active.begin(), active.end(), [](const Display& one) { return one.isMain; });
    if (main != active.end()) return *main;
    if (!active.empty()) return active.front();
    return std::nullopt;
}

void Tiler::unhideFloating(uint32_t id, CGRect frame) {
    auto managed = window(id);
    // Its display gone meanwhile, the window comes back in the middle of another.
    if (auto display = inSight(frame, displays) ? std::nullopt : unhideDisplay()) {
        const CGRect visible = display->visible;
        frame.origin = centredOrigin({visible.midX(), visible.midY()}, frame.size, visible);
    }
    const double now = CACurrentMediaTime();
    // The parked frame is read before target is reset, because the reveal animates from it.
    const CGRect parked = managed->targetOrFrame();
    managed->hidden = false;
    managed->target.reset();
    managed->frame = frame;
    // While settling, this window's frame changes are treated as the tiler's own move and not
    // judged as the application's.
    settlingUntil[id] = now + floatingSettle;
    animator->run({{managed->handle, parked, frame, Animator::Kind::reveal}});
    // std::max keeps a longer quiet period already set from being cut short.
    quietFocusUntil = std::max(quietFocusUntil, now + broughtQuiet);
    persist();
    activate(id);
    showRing(id);
    tilerLog().log("unhid window %u where it floated", id);
}

void Tiler::bringToCurrentSpace(uint32_t id) {
    auto where = place(id);
    if (!where || where->space == currentSpace || !windows.contains(id)) return;
    std::vector<Display> active = activeDisplays();
    // Target display: the one holding the last click, else the main one, else the first. Without a
    // recorded click the point (0,0) is tested.
    CGPoint clicked = lastClick ? lastClick->point : CGPoint{0, 0};
    auto display = std::find_if(active.begin(), active.end(),
                                [&clicked](const Display& one) { return one.frame.contains(clicked); });
    if (display == active.end())
        display = std::find_if(active.begin(), active.end(), [](const Display& one) { return one.isMain; });
    if (display == active.end()) display = active.begin();
    if (display == active.end()) return;
    // The window leaves every layout before it is inserted here, so it never sits in two
    // Workspaces at once.
    removeFromLayouts(id);
    tileHereAndFocus(id, *display);
    tilerLog().log("brought window %u to space %ld for Summon", id, static_cast<int64_t>(currentSpace) + 1);
}

void Tiler::tileHereAndFocus(uint32_t id, const Display& display) {
    Layout layout = layoutOrEmpty(currentSpace, display.uuid);
    std::optional<uint32_t> near = focusedID();
    // It goes next to the focused window when that is in this layout, else after the layout's last
    // window, or alone when the layout is empty.
    if (!near || !layout.contains(*near)) {
        std::vector<uint32_t> ids = layout.windows();
        near = ids.empty() ? std::nullopt : std::optional(ids.back());
    }
    layout.insert(id, near, columnLimit(display), limits, room(display));
    storeLayout(currentSpace, display.uuid, std::move(layout));
    quietFocusUntil = std::max(quietFocusUntil, CACurrentMediaTime() + broughtQuiet);
    relayout(true);
    persist();
    activate(id);
    showRing(id);
}

std::optional<uint32_t> Tiler::windowHere(int32_t pid) const {
    WindowFrames frames = visibleFrames();
    auto candidate = [&](uint32_t id) {
        auto managed = window(id);
        return frames.contains(id) && managed && managed->app()->pid == pid;
    };
    // lastFocused for this Workspace is tried first, then the focused window, then any visible
    // window of the process, in frame order.
    for (std::optional<uint32_t> preferred : {entryOf(lastFocused, currentSpace), focusedID()})
        if (preferred && candidate(*preferred)) return preferred;
    for (const auto& [id, frame] : frames)
        if (candidate(id)) return id;
    return std::nullopt;
}

void Tiler::endSpotlight(uint32_t unlessShowing) {
    auto where = place(unlessShowing);
    Layout* layout = where ? layoutAt(where->space, where->display) : nullptr;
    // A spotlight ends only when a different window of the same layout takes the focus; focus on
    // the spotlit window itself keeps it.
    if (!layout || !layout->spotlight || *layout->spotlight == unlessShowing) return;
    layout->spotlight.reset();
    relayout(true);
}

}  // namespace corvalen
