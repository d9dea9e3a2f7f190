#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <cmath>

#include "CorvalenWM/AX.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Foundation/UserDefaults.h"

namespace corvalen {

namespace {

// Every Accessibility call of the process gives up after this long.
constexpr float systemWideTimeout = 1.0f;
constexpr double dockRelaunchSettle = 1.0;
constexpr double dockSettingsSettle = 0.3;
constexpr double displaySettle = 1.0;
constexpr double ghostInterval = 2.0;
constexpr double ghostTolerance = 0.5;
constexpr double ghostCheckAfterRelease = 0.5;
constexpr double quitQuiet = 0.8;
// A press and release this close in space and time make a click.
constexpr CGFloat clickDistance = 6.0;
constexpr double clickTime = 0.6;
// Control, Option and Command turn a click on the Dock into something else; Shift does not.
constexpr uint64_t clickBlockingModifiers = 0x1C0000;
// A drag whose press lay this close around a window's tile moved that window.
constexpr CGFloat dragGrip = 12.0;
// A change told this long after a release that dropped nothing may be that drag's.
constexpr double lateDragSeconds = 1.5;
// How long a Dock menu opened by a press may claim the activation that follows.
constexpr double dockMenuClaim = 20.0;
constexpr double dockClickClaim = 1.2;
constexpr double activationNote = 1.5;
constexpr double summonNote = 2.0;

const std::vector<double> hiddenRescans = {0.03, 0.3};
const std::vector<double> unhiddenRescans = {0.03, 0.2, 0.6, 1.5};
const std::vector<double> spaceChangeRescans = {0.03, 0.8, 1.6};

// The pointer in global top-left coordinates: the platform's y is measured up from the
// bottom of the first screen.
// A point of the screens' bottom-left space in global top-left coordinates.
CGPoint converted(CGPoint location) {
    std::vector<NSScreen> screens = NSScreen::screens();
    CGFloat height = screens.empty() ? 0 : screens.front().frame().height();
    return {location.x, height - location.y};
}

CGPoint pointer() { return converted(NSEvent::mouseLocation()); }

std::optional<NSRunningApplication> applicationOf(const NSNotification& notification) {
    auto entry = notification.userInfo.find(NSWorkspaceApplicationKey);
    if (entry == notification.userInfo.end()) return std::nullopt;
    return NSRunningApplication::from(entry->second);
}

}  // namespace

void Tiler::start() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (enabled) return;
    enabled = true;
    tilingRun = TilingRun{};
    initialScanDone = false;
    countsRestores = !startedBefore;
    startedBefore = true;
    loadSaved();
    displays = Display::current();
    TimeBackLedger::shared().load();
    AXUIElementSetMessagingTimeout(AXUIElementCreateSystemWide(), systemWideTimeout);
    subscribe();
    for (const NSRunningApplication& app : NSWorkspace::shared().runningApplications()) track(app, false);
    overview->attach();
    mergeInactiveDisplays();
    initialScan();
    tilerLog().log("started with %ld displays, space %ld", displays.size(), currentSpace + 1);
}

void Tiler::subscribe() {
    NotificationCenter& workspace = NSWorkspace::shared().notificationCenter();
    // Handlers of notices that name an application ignore those that name none.
    auto on = [this](const char* name, NotificationCenter& center, auto handler) {
        notificationTokens.push_back(
            center.addObserver(name, nullptr, OperationQueue::main(),
                               [weak = weak_from_this(), handler](const NSNotification& notification) {
                                   if (auto tiler = weak.lock()) handler(*tiler, notification);
                               }));
    };
    auto withApp = [](auto handler) {
        return [handler](Tiler& tiler, const NSNotification& notification) {
            if (auto app = applicationOf(notification)) handler(tiler, *app, notification);
        };
    };
    on(NSWorkspaceDidLaunchApplicationNotification, workspace,
       withApp([](Tiler& tiler, const NSRunningApplication& app, const NSNotification&) {
           tiler.track(app, true);
           if (app.bundleIdentifier() != "com.apple.dock") return;
           tiler.later(dockRelaunchSettle, [](Tiler& again) {
               if (again.enabled) again.overview->attach();
           });
       }));
    launchWatch = NSWorkspace::shared().observeRunningApplications(
        NSKeyValueObservingOptions::new_,
        [weak = weak_from_this()](const NSWorkspace::RunningApplicationsChange& change) {
            DispatchQueue::main().async(
                [weak, launched = change.newValue.value_or(std::vector<NSRunningApplication>{})] {
                    if (auto tiler = weak.lock())
                        for (const NSRunningApplication& app : launched) tiler->track(app, true);
                });
        });
    on(NSWorkspaceDidTerminateApplicationNotification, workspace,
       withApp([](Tiler& tiler, const NSRunningApplication& app, const NSNotification&) {
           tiler.quietFocusUntil = std::max(tiler.quietFocusUntil, CACurrentMediaTime() + quitQuiet);
           tiler.untrack(app.processIdentifier());
           tiler.stopExpecting(app.bundleIdentifier(), app.processIdentifier(), "it quit");
       }));
    on(NSWorkspaceDidActivateApplicationNotification, workspace,
       withApp([](Tiler& tiler, const NSRunningApplication& app, const NSNotification&) {
           tiler.appActivated(app);
       }));
    on(NSWorkspaceDidHideApplicationNotification, workspace,
       withApp([](Tiler& tiler, const NSRunningApplication&, const NSNotification& notification) {
           tiler.rescan(notification, hiddenRescans);
       }));
    on(NSWorkspaceDidUnhideApplicationNotification, workspace,
       withApp([](Tiler& tiler, const NSRunningApplication&, const NSNotification& notification) {
           tiler.rescan(notification, unhiddenRescans);
       }));
    on(NSWorkspaceActiveSpaceDidChangeNotification, workspace,
       [](Tiler& tiler, const NSNotification&) { tiler.scanAll(spaceChangeRescans); });
    on(NSApplicationDidChangeScreenParametersNotification, NotificationCenter::default_(),
       [](Tiler& tiler, const NSNotification&) { tiler.displaysMayHaveChanged(); });
    on("com.apple.dock.prefchanged", DistributedNotificationCenter::defaultCenter(),
       [](Tiler& tiler, const NSNotification&) {
           tiler.later(dockSettingsSettle, [](Tiler& again) { again.refreshDisplays(); });
       });

    auto monitor = [this](uint64_t mask, std::function<void(Tiler&, const NSEvent&)> handler) {
        auto token = NSEvent::addGlobalMonitorForEvents(
            mask, [weak = weak_from_this(), handler](const NSEvent& event) {
                if (auto tiler = weak.lock()) handler(*tiler, event);
            });
        if (token) mouseMonitors.push_back(*token);
    };
    monitor(NSEventMask::leftMouseDown,
            [](Tiler& tiler, const NSEvent& event) { tiler.leftMouseDown(event); });
    monitor(NSEventMask::rightMouseDown, [](Tiler& tiler, const NSEvent&) { tiler.rightMouseDown(); });
    monitor(NSEventMask::leftMouseUp, [](Tiler& tiler, const NSEvent&) { tiler.mouseUp(); });

    Timer timer(ghostInterval, true, [weak = weak_from_this()](const Timer&) {
        if (auto tiler = weak.lock()) tiler->checkForGhosts();
    });
    timer.setTolerance(ghostTolerance);
    RunLoop::main().add(timer, RunLoopMode::common);
    ghostTimer = timer;
}

void Tiler::leftMouseDown(const NSEvent& event) {
    // Where the press happened: by the time a busy main queue hears of it, the pointer
    // may already be dragging the window away, and the drop would go unrecognised. The
    // window under the pointer now is the one pressed, or the one it already drags. One
    // grabbed by an edge stays where it was while the pointer leaves it: with no window
    // under the pointer, the one under the press is the one pressed.
    CGPoint point = converted(event.locationInWindow());
    std::optional<uint32_t> pressed = windowAt(pointer());
    mouseDown = Press{point, pressed ? pressed : windowAt(point)};
    lastClick = Click{CACurrentMediaTime(), point};
    draggedByUser.clear();
    // A Control-click on the Dock opens an item's menu.
    if ((event.modifierFlags() & NSEventModifierFlags::control) && isDockClick(point))
        dockMenuOpenedAt = CACurrentMediaTime();
}

void Tiler::rightMouseDown() {
    if (isDockClick(pointer())) dockMenuOpenedAt = CACurrentMediaTime();
}

void Tiler::stop() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (!enabled) return;
    persist();
    revealHiddenWindows();
    hiddenFloating.clear();
    automatic.reset();
    placedForYou.clear();
    requested.clear();
    TimeBackLedger::shared().saveNow();
    enabled = false;
    NotificationCenter& workspace = NSWorkspace::shared().notificationCenter();
    for (const NotificationToken& token : notificationTokens) {
        workspace.removeObserver(token);
        NotificationCenter::default_().removeObserver(token);
        DistributedNotificationCenter::defaultCenter().removeObserver(token);
    }
    notificationTokens.clear();
    launchWatch.reset();
    for (const EventMonitor& monitor : mouseMonitors) NSEvent::removeMonitor(monitor);
    for (const auto& entry : expected)
        if (entry->tile && !entry->tile->gone()) entry->tile->dismiss(false);
    expected.clear();
    placeholderCheck.cancel();
    if (ghostTimer) ghostTimer->invalidate();
    ghostTimer.reset();
    mouseMonitors.clear();
    forgetApps();
    overview->detach();
    away.forgetAll();
    cover = {};
    reparks.clear();
    windows.clear();
    spaces.assign(static_cast<size_t>(spaceCount), {});
    if (onChange) onChange();
}

// Besides the observers, each application's burst and launch notes go, and so do the
// windows' missed-scan times: a window missed once before a pause must get its whole
// grace again after the next start.
void Tiler::forgetApps() {
    for (const auto& [pid, app] : apps) {
        detach(*app);
        forgetLaunch(pid);
    }
    apps.clear();
    unlistedSince.clear();
    offScreenSince.clear();
}

void Tiler::appActivated(const NSRunningApplication& app) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    const int32_t pid = app.processIdentifier();
    auto tracked = apps.find(pid);
    if (tracked == apps.end()) return;
    const double now = CACurrentMediaTime();
    if (auto opened = std::exchange(dockMenuOpenedAt, std::nullopt)) {
        if (now - *opened < dockMenuClaim) {
            WindowsNote note{pid, {}, now + activationNote};
            for (const auto& [id, managed] : windows)
                if (managed->app()->pid == pid) note.existing.insert(id);
            dockMenuActivation = std::move(note);
        }
    } else if (lastClick && now - lastClick->at < dockClickClaim && isDockClick(lastClick->point)) {
        dockClick = ActivationNote{pid, now + activationNote};
    }
    if (expectedArrival && app.bundleIdentifier() == expectedArrival->bundleID &&
        now < expectedArrival->until) {
        expectedArrival.reset();
        summonActivation = ActivationNote{pid, now + summonNote};
    }
    std::shared_ptr<AppHandle> handle = tracked->second;
    handle->queue.async([weak = weak_from_this(), handle] {
        uint32_t id = 0;
        auto focused = ax::element(handle->element, "AXFocusedWindow");
        if (!focused || _AXUIElementGetWindow(*focused, &id) != AXError::success || id == 0) return;
        DispatchQueue::main().async([weak, handle, id] {
            if (auto tiler = weak.lock()) tiler->focusChanged(id, handle);
        });
    });
}

void Tiler::rescan(const NSNotification& notification, const std::vector<double>& delays) {
    auto app = applicationOf(notification);
    if (!app) return;
    auto tracked = apps.find(app->processIdentifier());
    if (tracked != apps.end()) scheduleScan(tracked->second, delays);
}

void Tiler::displaysMayHaveChanged() {
    displaysSettleUntil = CACurrentMediaTime() + displaySettle;
    pendingDisplayChange.schedule(displaySettle, weakly([](Tiler& tiler) { tiler.refreshDisplays(); }));
}

bool Tiler::isDockClick(CGPoint point) const {
    auto dock = UserDefaults::suite("com.apple.dock");
    std::string orientation = (dock ? dock->object("orientation").string() : std::nullopt).value_or("bottom");
    auto under = std::find_if(displays.begin(), displays.end(),
                              [point](const Display& display) { return display.frame.contains(point); });
    if (under == displays.end()) return false;
    const CGRect& frame = under->frame;
    if (orientation == "left") return point.x < frame.minX() + dockBand;
    if (orientation == "right") return point.x > frame.maxX() - dockBand;
    return point.y > frame.maxY() - dockBand;
}

bool Tiler::grips(uint32_t id, const Press& press) const {
    auto managed = window(id);
    return managed && managed->target &&
           (press.window == id || managed->target->insetBy(-dragGrip, -dragGrip).contains(press.point));
}

bool Tiler::leftButtonDown() { return (NSEvent::pressedMouseButtons() & 1) != 0; }

bool Tiler::grabbedByUser(uint32_t id) const {
    return leftButtonDown() && mouseDown && grips(id, *mouseDown);
}

void Tiler::mouseUp() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    later(ghostCheckAfterRelease, [](Tiler& tiler) { tiler.checkForGhosts(); });
    std::optional<Press> down = std::exchange(mouseDown, std::nullopt);
    std::set<uint32_t> dragged = std::exchange(draggedByUser, {});
    // Windows centred for a size they had not taken yet, left there while the button was
    // down: each is read again unless this release drops it.
    std::set<uint32_t> offTile = std::exchange(offTileUnderPress, {});
    const CGPoint up = pointer();
    if (!enabled) return;
    if (down) {
        const double now = CACurrentMediaTime();
        lastRelease = Release{*down, up, now};
        for (const auto& [id, until] : settlingUntil)
            if (isSettling(id, now)) lastRelease->settling.emplace(id, until);
        const double travel = std::hypot(up.x - down->point.x, up.y - down->point.y);
        if (lastClick && travel < clickDistance && now - lastClick->at < clickTime &&
            (NSEvent::currentModifierFlags() & clickBlockingModifiers) == 0 && isDockClick(up))
            dockClicked(up, lastClick->at);
        if (!enabled) return;
        // A window that changed away from the press changed on its own (a late write
        // landing, say): it is judged as such once the button is up.
        std::vector<uint32_t> changedElsewhere;
        for (uint32_t id : dragged) {
            if (!grips(id, *down)) {
                changedElsewhere.push_back(id);
                continue;
            }
            readDrop(id, up);
            offTile.erase(id);
        }
        // A window dragged before its notices were in place (a slow application's, just
        // placed) tells of no change: the press on it, let go of elsewhere, is its drop all
        // the same.
        if (auto pressed = down->window;
            pressed && !dragged.contains(*pressed) && grips(*pressed, *down) && travel >= clickDistance) {
            readDrop(*pressed, up);
            offTile.erase(*pressed);
        }
        for (uint32_t id : changedElsewhere) windowChangedOnItsOwn(id);
    }
    for (uint32_t id : offTile)
        if (auto managed = window(id); managed && managed->target && !managed->hidden)
            learnLimits(id, *managed->target);
}

void Tiler::readDrop(uint32_t id, CGPoint point) {
    auto managed = window(id);
    if (!managed) return;
    droppedAt[id] = CACurrentMediaTime();
    if (lastRelease) lastRelease->dropped = true;
    managed->app()->queue.async([weak = weak_from_this(), element = managed->handle->element, id, point] {
        std::optional<CGRect> frame = ax::frame(element);
        DispatchQueue::main().async([weak, id, frame, point] {
            if (auto tiler = weak.lock()) tiler->userDropped(id, frame, point);
        });
    });
}

// An application slow to tell of its window's changes may tell of a drag only once the
// button is up, while the window still settles from the tiler's own move. A move the tiler
// began after the release (a new settling time) is no drag's: its changes are echoes.
bool Tiler::droppedUnheard(uint32_t id, double now) const {
    if (!lastRelease || lastRelease->dropped || leftButtonDown() ||
        now - lastRelease->at >= lateDragSeconds || !grips(id, lastRelease->down))
        return false;
    auto settling = lastRelease->settling.find(id);
    return settling != lastRelease->settling.end() && entryOf(settlingUntil, id) == settling->second;
}

}  // namespace corvalen
