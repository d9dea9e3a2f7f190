/*
 * Implements the simulated desktop's operations on State: lookups, conversion between bottom-left
 * and top-left coordinates, the lives of applications and windows, Spaces and full screen, late
 * frame writes, and the delivery of the notices these collect. Every State method here expects the
 * caller to hold State::mutex; it changes the maps and zOrder and appends notices to outbox or
 * postings. Timed work goes on an application's own DispatchQueue with a weak_ptr to the state,
 * retakes the mutex when it runs, and calls deliverOutbox once the lock is released. zOrder holds
 * only open windows, front first, while windows keeps closed ones with open set to false.
 */
#include "Platform/Desktop/DesktopState.h"

#include <algorithm>
#include <iterator>

#include "Platform/AppKit/Screens.h"
#include "Platform/Clock.h"
#include "Platform/Foundation/Installed.h"

namespace corvalen::desktop {

std::shared_ptr<State> current() { return InstalledState<State>::current(); }

// Locks only long enough to settle the quits due at the current media time, then hands any
// resulting notices out after the lock_guard's scope has closed, because deliverOutbox locks the
// same non-recursive mutex; the state is returned whether or not anything quit.
std::shared_ptr<State> settled() {
    std::shared_ptr<State> state = current();
    bool quit;
    {
        std::lock_guard lock(state->mutex);
        quit = state->settleQuits(CACurrentMediaTime());
    }
    if (quit) deliverOutbox(*state);
    return state;
}

// Returns a pointer into the std::map, which stays valid across later insertions; only erasing
// that pid or replacing the entry invalidates it.
App* State::app(int32_t pid) {
    auto found = apps.find(pid);
    return found == apps.end() ? nullptr : &found->second;
}

// Element pointers of an unordered_map survive rehashing, so this stays usable while other windows
// are added; closed windows are still found here.
Window* State::window(uint64_t serial) {
    auto found = windows.find(serial);
    return found == windows.end() ? nullptr : &found->second;
}

// Two steps, number to serial to window, so a number whose serial has no window yields null rather
// than throwing.
Window* State::windowNumbered(uint32_t number) {
    auto found = windowByNumber.find(number);
    return found == windowByNumber.end() ? nullptr : window(found->second);
}

// A PSN is the pid plus psnBase in its low word with a zero high word: a low word of 0x10000 + 501
// gives pid 501, while a bare 501 is below the base and is rejected. Only running applications
// count.
App* State::app(const ProcessSerialNumber* psn) {
    if (!psn || psn->highLongOfPSN != 0 || psn->lowLongOfPSN < psnBase) return nullptr;
    App* found = app(static_cast<int32_t>(psn->lowLongOfPSN - psnBase));
    return found && found->running ? found : nullptr;
}

Child* State::child(uint64_t serial) {
    auto found = children.find(serial);
    return found == children.end() ? nullptr : &found->second;
}

Display* State::display(uint32_t id) {
    for (Display& display : displays)
        if (display.id == id) return &display;
    return nullptr;
}

// Flips against the primary display's height: with a primary 900 high, a bottom-left rect at y 0
// and 25 high becomes top-left y 900 - 25 = 875; the size is unchanged.
CGRect State::topLeft(const CGRect& bottomLeft) const {
    return {bottomLeft.minX(), primaryHeight() - bottomLeft.maxY(), bottomLeft.width(), bottomLeft.height()};
}

// The first display in list order whose frame holds the point wins; the fallback to the first
// display means null comes back only when there are no displays.
const Display* State::displayAt(CGPoint point) const {
    for (const Display& display : displays)
        if (topLeft(display.frame).contains(point)) return &display;
    return displays.empty() ? nullptr : &displays.front();
}

const Display* State::displayHolding(CGRect frame) const {
    // A window with no area is where its corner is.
    if (frame.isEmpty()) {
        const Display* under = displayAt(frame.origin);
        return under && topLeft(under->frame).contains(frame.origin) ? under : nullptr;
    }
    // largest starts at 0, so any non-empty overlap beats it; the strict comparison keeps ties
    // with the earlier display, so a 100 by 100 window split evenly over two displays belongs to
    // the first of them.
    const Display* holding = nullptr;
    CGFloat largest = 0;
    for (const Display& display : displays) {
        CGRect part = topLeft(display.frame).intersection(frame);
        if (part.isEmpty() || part.width() * part.height() <= largest) continue;
        largest = part.width() * part.height();
        holding = &display;
    }
    return holding;
}

const Display* State::displayOf(CGRect frame) const {
    const Display* holding = displayHolding(frame);
    return holding || displays.empty() ? holding : &displays.front();
}

// A window that is both open and full screen is tested twice: against its saved windowed frame for
// windowed, and against its current full-screen frame for open, so it can land in both lists. The
// lists follow the unordered_map's iteration order, not zOrder.
State::Carried State::carriedBy(const Display& display) {
    Carried carried;
    for (auto& [serial, window] : windows) {
        if (window.setup.fullScreen && displayHolding(window.frameBeforeFullScreen) == &display)
            carried.windowed.push_back(&window);
        if (window.open && displayHolding(window.setup.frame) == &display) carried.open.push_back(&window);
    }
    return carried;
}

// Displays showing the same Space collapse into one entry.
std::set<uint64_t> State::shownSpaces() const {
    std::set<uint64_t> shown;
    for (const Display& display : displays) shown.insert(display.currentSpace);
    return shown;
}

// setup.spaces is dereferenced, so the window must already have it set, as open() ensures; an
// empty set places the window on every Space.
bool State::onShownSpace(const Window& window) const {
    if (window.setup.spaces->empty()) return true;  // on every Space
    for (const Display& display : displays)
        if (window.setup.spaces->contains(display.currentSpace)) return true;
    return false;
}

// Mission Control takes every window out of the on-screen list while it shows.
bool State::isOnScreen(const Window& window) const {
    auto owner = apps.find(window.pid);
    return isOnScreen(window, owner == apps.end() ? nullptr : &owner->second);
}

// A null owner makes the window off screen; any one failing condition, hidden application,
// minimized, not yet ordered in, or another Space, is enough.
bool State::isOnScreen(const Window& window, const App* owner) const {
    bool appShown = owner && owner->running && !owner->hidden;
    return window.open && window.orderedIn && appShown && !window.setup.minimized && onShownSpace(window) &&
           !overviewShowing;
}

// The Finder's desktop is a window of the window server, never of Accessibility.
bool State::isListed(const Window& window) const {
    return window.open && window.listed && !isDesktop(window) &&
           (window.setup.minimized || onShownSpace(window)) && !overviewUnlisted.contains(window.serial);
}

// Follows zOrder, so closed windows are left out and the result is front to back; at() throws if
// zOrder names a serial that windows lacks.
std::vector<uint64_t> State::windowsOf(int32_t pid) const {
    std::vector<uint64_t> serials;
    for (uint64_t serial : zOrder)
        if (windows.at(serial).pid == pid) serials.push_back(serial);
    return serials;
}

// Children draw serials from the same counter as windows, so a child and a window never share one;
// the serial is read before the child is moved into the map.
uint64_t State::makeChild(Child child) {
    child.serial = nextSerial++;
    uint64_t serial = child.serial;
    children.emplace(serial, std::move(child));
    return serial;
}

// Buttons first, in the order a title bar shows them, then the tab group with one
// tab per tab.
void State::rebuildChildren(Window& window) {
    // Removes the previous buttons and tab group together with the group's tabs, one level deep;
    // serials are never reused, so each rebuild gives every child a new serial.
    for (uint64_t serial : window.children) {
        if (Child* old = child(serial)) {
            for (uint64_t tab : old->children) children.erase(tab);
        }
        children.erase(serial);
    }
    window.children.clear();
    ElementKey parent{ElementKind::window, window.pid, window.serial};
    // Absent buttons make no element; only the minimize button takes its enabled state from the
    // spec, the others are always enabled.
    auto button = [&](bool present, const char* subrole, bool enabled) {
        if (!present) return;
        window.children.push_back(makeChild({.pid = window.pid,
                                             .window = window.serial,
                                             .parent = parent,
                                             .role = "AXButton",
                                             .subrole = subrole,
                                             .enabled = enabled}));
    };
    const WindowButtons& buttons = window.setup.buttons;
    button(buttons.close, "AXCloseButton", true);
    button(buttons.minimize, "AXMinimizeButton", buttons.minimizeEnabled);
    button(buttons.zoom, "AXZoomButton", true);
    button(buttons.defaultButton, "AXDefaultButton", true);
    button(buttons.cancelButton, "AXCancelButton", true);
    // A tab count of zero or less gives no tab group at all.
    if (window.setup.tabs <= 0) return;
    uint64_t tabGroup =
        makeChild({.pid = window.pid, .window = window.serial, .parent = parent, .role = "AXTabGroup"});
    // The tabs' parent is the group's child element, not the window, so they nest one level below
    // the buttons.
    ElementKey group{ElementKind::child, window.pid, tabGroup};
    std::vector<uint64_t> tabs;
    for (int tab = 0; tab < window.setup.tabs; ++tab)
        tabs.push_back(makeChild({.pid = window.pid,
                                  .window = window.serial,
                                  .parent = group,
                                  .role = "AXRadioButton",
                                  .subrole = "AXTabButton"}));
    // The group's list is filled once every tab exists, and the group goes last in the window's
    // children, after the buttons.
    children.at(tabGroup).children = std::move(tabs);
    window.children.push_back(tabGroup);
}

// The desktop stays behind every window, whatever comes forward.
void State::raise(uint64_t serial) {
    // Erasing first keeps each serial in zOrder once. A desktop window goes to the back and any
    // other to the front.
    std::erase(zOrder, serial);
    if (isDesktop(windows.at(serial)))
        zOrder.push_back(serial);
    else
        zOrder.insert(zOrder.begin(), serial);
}

App& State::launch(AppSpec setup) {
    // An explicit pid also pushes nextPid past it: with nextPid 501 and a spec pid of 600, nextPid
    // becomes 601; a lower explicit pid leaves it alone.
    int32_t pid = setup.pid.value_or(nextPid);
    nextPid = std::max(nextPid, pid + 1);
    std::string label = "simulated." + setup.bundleID.value_or(setup.name) + "." + std::to_string(pid);
    // Assigning through operator[] replaces any earlier App with the same pid. finishedLaunching
    // starts false so that finishLaunching below posts the launch notice exactly once.
    App& started = apps[pid] =
        App{.pid = pid,
            .setup = setup,
            .finishedLaunching = false,
            .latency = setup.latency,
            .refusesNotificationsUntil = CACurrentMediaTime() + setup.refusesNotificationsFor,
            .queue = DispatchQueue(label)};
    if (setup.bundlePath) files.tree.add(*setup.bundlePath, FileTree::Kind::folder);
    postListChange(NSKeyValueChange::insertion, pid);
    showRunningInDock();
    if (setup.finishedLaunching) finishLaunching(started);
    return started;
}

// Only adds the bundle folder and the spec; nothing is posted and no pid is given.
void State::install(AppSpec setup) {
    if (setup.bundlePath) files.tree.add(*setup.bundlePath, FileTree::Kind::folder);
    installed.push_back(std::move(setup));
}

// nextQuit only ever moves earlier here, so settleQuits' fast path cannot miss this time. Without
// a queue, the quit waits for the next settleQuits call, as settled() makes.
void State::scheduleQuit(App& target, double at) {
    target.quitsAt = at;
    nextQuit = std::min(nextQuit, at);
    if (!target.queue) return;
    // Also when nobody looks: the workspace then tells of the quit at its time.
    target.queue->asyncAfter(DispatchTime::now() + std::max(at - CACurrentMediaTime(), 0.0),
                             [weak = weak_from_this()] {
                                 auto state = weak.lock();
                                 if (!state) return;
                                 bool quit;
                                 {
                                     std::lock_guard lock(state->mutex);
                                     quit = state->settleQuits(CACurrentMediaTime());
                                 }
                                 if (quit) deliverOutbox(*state);
                             });
}

// When now is before nextQuit nothing is due. Otherwise nextQuit is rebuilt from the applications
// still waiting: with quits due at 5 and 8 and now 6, the first quits and nextQuit becomes 8.
bool State::settleQuits(double now) {
    if (now < nextQuit) return false;
    bool any = false;
    nextQuit = std::numeric_limits<double>::infinity();
    for (auto& [pid, candidate] : apps) {
        if (!candidate.running || !candidate.quitsAt) continue;
        if (*candidate.quitsAt > now) {
            nextQuit = std::min(nextQuit, *candidate.quitsAt);
            continue;
        }
        // quit() clears quitsAt and running but does not erase from apps, so the loop goes on over
        // the same map.
        quit(candidate);
        any = true;
    }
    return any;
}

// Compares the raw path first, then both sides resolved through the file tree, so an alias of a
// bundle matches; running applications are searched before installed ones.
const AppSpec* State::bundleAt(const std::string& path) const {
    const std::string resolved = files.tree.resolve(path).value_or(path);
    auto at = [&](const std::optional<std::string>& bundle) {
        return bundle && (*bundle == path || files.tree.resolve(*bundle).value_or(*bundle) == resolved);
    };
    for (const auto& [pid, candidate] : apps)
        if (candidate.running && at(candidate.setup.bundlePath)) return &candidate.setup;
    for (const AppSpec& candidate : installed)
        if (at(candidate.bundlePath)) return &candidate;
    return nullptr;
}

std::optional<std::string> State::executableOf(const App& target) const {
    if (!target.setup.bundlePath) return std::nullopt;
    // The bundle path joined with Contents/MacOS, then with the application's name; no bundle path
    // means no executable.
    return joinedPath(joinedPath(*target.setup.bundlePath, "Contents/MacOS"), target.setup.name);
}

void State::finishLaunching(App& target) {
    if (target.finishedLaunching) return;
    target.finishedLaunching = true;
    postWorkspace(NSWorkspaceDidLaunchApplicationNotification, target.pid);
}

// A hidden front application gives the front to the next before it says it hid.
void State::setHidden(App& target, bool hidden) {
    if (target.hidden == hidden) return;
    target.hidden = hidden;
    if (hidden && frontmost == target.pid) bringNextForward(target.pid);
    // The Accessibility notice goes to outbox and the workspace notice to postings; after
    // bringNextForward, any activation it posts comes before them.
    post({ElementKind::application, target.pid, 0}, hidden ? "AXApplicationHidden" : "AXApplicationShown");
    postWorkspace(
        hidden ? NSWorkspaceDidHideApplicationNotification : NSWorkspaceDidUnhideApplicationNotification,
        target.pid);
}

// The application comes to the front with all its windows, keeping their order.
void State::activate(App& target) {
    // The application's windows move to the front in their existing relative order; its desktop
    // windows stay behind. With zOrder a1, b1, a2, D and a as the target, the result is a1, a2,
    // b1, D.
    setHidden(target, false);
    setFrontmost(target.pid);
    auto forward = [&](uint64_t serial) {
        const Window& window = windows.at(serial);
        return window.pid == target.pid && !isDesktop(window);
    };
    std::vector<uint64_t> own;
    std::ranges::copy_if(zOrder, std::back_inserter(own), forward);
    std::erase_if(zOrder, forward);
    zOrder.insert(zOrder.begin(), own.begin(), own.end());
}

void State::setFrontmost(int32_t pid) {
    // Nothing happens when the pid is already in front; pid 0 means nothing is in front and posts
    // no workspace notice.
    if (frontmost == pid) return;
    frontmost = pid;
    if (pid != ownPid) turnAway();
    if (pid != 0) postWorkspace(NSWorkspaceDidActivateApplicationNotification, pid);
}

bool State::keysGoToOwnApplication() const {
    // An open menu takes keys even when ownPid is 0; the panel case also needs the system to have
    // a key window.
    return menuTracking || (ownPid != 0 && (frontmost == ownPid || (keyFocus.window && keyFocus.panel)));
}

void State::turnAway() {
    // The notice carries the generation of the current key window; nothing is posted without one.
    if (keyFocus.window) postings.push_back(KeyFocusLost{keyFocus.generation});
}

void State::bringNextForward(int32_t leaving) {
    // Walks zOrder front to back, skipping the leaving application, windows with no application,
    // applications that are not regular, and windows not on screen; if none remains, nothing is in
    // front.
    for (uint64_t serial : zOrder) {
        const Window& front = windows.at(serial);
        App* owner = app(front.pid);
        if (front.pid == leaving || !owner || owner->setup.policy != NSApplicationActivationPolicy::regular ||
            !isOnScreen(front))
            continue;
        setFrontmost(owner->pid);
        return;
    }
    setFrontmost(0);
}

void State::scheduleReopen(const App& target) {
    if (!target.setup.reopenWindow || !target.queue) return;
    target.queue->asyncAfter(DispatchTime::now() + target.setup.reopenDelay,
                             [weak = weak_from_this(), pid = target.pid, setup = *target.setup.reopenWindow] {
                                 auto state = weak.lock();
                                 if (!state) return;
                                 {
                                     std::lock_guard lock(state->mutex);
                                     App* owner = state->app(pid);
                                     bool shows =
                                         owner && std::ranges::any_of(state->windowsOf(pid), [&](uint64_t w) {
                                             return state->isOnScreen(state->windows.at(w));
                                         });
                                     if (owner && owner->running && !shows)
                                         state->open(*owner, setup, state->nextWindowNumber++);
                                 }
                                 deliverOutbox(*state);
                             });
}

void State::switchSpace(Display& display, uint64_t space) {
    // An unknown Space or the one already shown changes nothing.
    if (display.currentSpace == space || std::ranges::find(display.spaces, space) == display.spaces.end())
        return;
    display.currentSpace = space;
    postWorkspace(NSWorkspaceActiveSpaceDidChangeNotification, std::nullopt);
    for (uint64_t serial : zOrder) {
        const Window& front = windows.at(serial);
        // isOnScreen already sees the new current Space. A window on every Space has an empty set,
        // which contains no Space, so it never decides which application is activated.
        if (isOnScreen(front) && front.setup.spaces->contains(space)) {
            if (App* owner = app(front.pid)) activate(*owner);
            return;
        }
    }
}

void State::postWorkspace(const char* name, std::optional<int32_t> pid) {
    NSNotification notice{.name = name};
    if (pid) notice.userInfo[NSWorkspaceApplicationKey] = NSRunningApplication::make(*pid).cfValue();
    postNotice(Center::workspace, std::move(notice));
}

void State::postNotice(Center center, NSNotification notification, double delay) {
    // Workspace and application notices are queued as shared const Posted records beside the other
    // postings until deliverOutbox.
    postings.push_back(std::make_shared<const Posted>(
        Posted{.center = center, .notification = std::move(notification), .delay = delay}));
}

// A change of the screens comes as a few notices in a row, as on a Mac.
void State::postScreenParameters() {
    // At least one notice is posted even for a repeat count of zero or less; with 3 repeats and an
    // interval of 0.1 they carry delays 0, 0.1 and 0.2.
    for (int i = 0; i < std::max(screenNoticeRepeats, 1); ++i)
        postNotice(Center::application, {.name = NSApplicationDidChangeScreenParametersNotification},
                   screenNoticeInterval * i);
}

void State::postListChange(NSKeyValueChange kind, int32_t pid) {
    postings.push_back(ListChanged{.kind = kind, .pids = {pid}});
}

void State::focusWindow(App& owner, uint64_t serial) {
    // Focus on a serial with no window, such as 0, is recorded but announces nothing.
    if (owner.focusedWindow == serial) return;
    owner.focusedWindow = serial;
    if (Window* focused = window(serial)) postForWindow(*focused, "AXFocusedWindowChanged");
}

void State::raiseAndFocus(const Window& target) {
    raise(target.serial);
    if (App* owner = app(target.pid)) focusWindow(*owner, target.serial);
}

void State::quit(App& target, bool announced) {
    // The front passes on first, so its activation notice precedes the termination notices.
    if (frontmost == target.pid) bringNextForward(target.pid);
    target.running = false;
    target.quitsAt.reset();
    target.focusedWindow = 0;
    bool shownChanged = false;
    for (uint64_t serial : windowsOf(target.pid)) {
        windows.at(serial).open = false;
        // The call is on the left of || so it runs for every window even after one Space change
        // has been found.
        shownChanged = dropFullScreenSpace(windows.at(serial)) || shownChanged;
    }
    // Windows stay in the map with open false, and the application stays in apps with running
    // false; only zOrder forgets them.
    std::erase_if(zOrder, [&](uint64_t serial) { return windows.at(serial).pid == target.pid; });
    if (announced) announceQuit(target.pid);
    if (shownChanged) postWorkspace(NSWorkspaceActiveSpaceDidChangeNotification, std::nullopt);
    showRunningInDock();
}

void State::askToQuit(App& target) {
    // A positive quitDelay defers the quit; zero or negative quits at once.
    if (target.setup.quitDelay > 0)
        scheduleQuit(target, CACurrentMediaTime() + target.setup.quitDelay);
    else
        quit(target);
}

void State::announceQuit(int32_t pid) {
    postListChange(NSKeyValueChange::removal, pid);
    postWorkspace(NSWorkspaceDidTerminateApplicationNotification, pid);
}

// The application's frontmost remaining window that is not minimized takes focus.
void State::refocusAfterLosing(App& owner, uint64_t serial) {
    // Only losing the focused window moves focus. The frontmost other open, unminimized window
    // takes it; with none, focus stays 0 and nothing is posted.
    if (owner.focusedWindow != serial) return;
    owner.focusedWindow = 0;
    for (uint64_t candidate : windowsOf(owner.pid)) {
        const Window& next = windows.at(candidate);
        if (candidate != serial && next.open && !next.setup.minimized) {
            focusWindow(owner, candidate);
            return;
        }
    }
}

// The minimum is applied before the maximum, so the maximum wins when they conflict: with a
// minimum width of 300 and a maximum of 200, a width of 100 becomes 300 and then 200.
CGSize clampedSize(CGSize size, const WindowQuirks& quirks) {
    if (quirks.minSize) {
        size.width = std::max(size.width, quirks.minSize->width);
        size.height = std::max(size.height, quirks.minSize->height);
    }
    if (quirks.maxSize) {
        size.width = std::min(size.width, quirks.maxSize->width);
        size.height = std::min(size.height, quirks.maxSize->height);
    }
    return size;
}

namespace {

CGPoint clampedOrigin(CGPoint origin, const std::optional<CGRect>& bounds) {
    // Without bounds the origin passes unchanged; with them each coordinate is clamped into the
    // rectangle, its max edge included.
    if (!bounds) return origin;
    return {std::clamp(origin.x, bounds->minX(), bounds->maxX()),
            std::clamp(origin.y, bounds->minY(), bounds->maxY())};
}

}  // namespace

void State::writeFrame(Window& target, std::optional<CGPoint> origin, std::optional<CGSize> size,
                       double now) {
    // Settling earlier writes first keeps them ahead of this one. The stale snapshot is taken
    // before this write can change the frame.
    settle(target, now);
    const WindowQuirks& quirks = target.setup.quirks;
    if (quirks.staleReads > 0) {
        target.staleFrame = target.setup.frame;
        target.staleReadsLeft = quirks.staleReads;
    }
    // Example: a writeDelay of 0.2 at now 10 makes the write due at 10.2; with no delay it is
    // applied right away.
    const double due = now + quirks.writeDelay;
    target.pending.push_back({due, origin, size});
    if (quirks.writeDelay <= 0) {
        settle(target, now);
        return;
    }
    App* owner = app(target.pid);
    // Without a queue the write waits in pending until a later readFrame, writeFrame or settle
    // call with a time at or past its due time.
    if (!owner || !owner->queue) return;
    std::weak_ptr<State> weak = weak_from_this();
    uint64_t serial = target.serial;
    owner->queue->asyncAfter(DispatchTime::now() + quirks.writeDelay, [weak, serial, due] {
        auto state = weak.lock();
        if (!state) return;
        {
            std::lock_guard lock(state->mutex);
            // The clock in whole nanoseconds may stand a hair short of the due time in seconds.
            if (Window* window = state->window(serial))
                state->settle(*window, std::max(CACurrentMediaTime(), due));
        }
        deliverOutbox(*state);
    });
}

void State::settle(Window& target, double now) {
    // Only due writes are taken, in the order written. Writes to a closed or full-screen window
    // are still consumed, so they never apply later.
    while (!target.pending.empty() && target.pending.front().at <= now) {
        PendingWrite write = target.pending.front();
        target.pending.pop_front();
        // A full-screen window keeps the display's frame whatever its application is told.
        if (!target.open || target.setup.fullScreen) continue;
        const WindowQuirks& quirks = target.setup.quirks;
        CGRect old = target.setup.frame;
        // A size is ignored when the application keeps its size; each applied write posts its own
        // move and resize notices.
        if (write.size && !quirks.keepsSize) target.setup.frame.size = clampedSize(*write.size, quirks);
        if (write.origin) target.setup.frame.origin = clampedOrigin(*write.origin, quirks.originBounds);
        postFrameChange(target, old);
    }
}

CGRect State::readFrame(Window& target, double now) {
    settle(target, now);
    // Each read after a write uses up one stale read: with staleReads 2, the next two reads return
    // the old frame and the third the new one.
    if (target.staleReadsLeft > 0) {
        --target.staleReadsLeft;
        return target.staleFrame;
    }
    return target.setup.frame;
}

void State::open(App& owner, WindowSpec setup, uint32_t number) {
    // Without Spaces given, the window goes on the current Space of the display it lands on, or,
    // with no displays, on every Space.
    if (!setup.spaces) {
        const Display* under = displayOf(setup.frame);
        setup.spaces = under ? std::set{under->currentSpace} : std::set<uint64_t>{};
    }
    Window window{.serial = nextSerial++,
                  .number = number,
                  .pid = owner.pid,
                  .setup = setup,
                  .orderedIn = setup.appearsAfter <= 0};
    rebuildChildren(window);
    uint64_t serial = window.serial;
    windows.emplace(serial, std::move(window));
    windowByNumber[number] = serial;
    // Pushed to the back first so that raise has an entry to move: to the front, or kept at the
    // back for a desktop window.
    zOrder.push_back(serial);
    raise(serial);
    postForWindow(windows.at(serial), "AXWindowCreated");
    // A window opened minimized does not take focus.
    if (!setup.minimized) focusWindow(owner, serial);
    // The window counts as on screen only once the timer sets orderedIn; that block posts nothing,
    // so it does not deliver.
    if (setup.appearsAfter > 0 && owner.queue)
        owner.queue->asyncAfter(DispatchTime::now() + setup.appearsAfter, [weak = weak_from_this(), serial] {
            auto state = weak.lock();
            if (!state) return;
            std::lock_guard lock(state->mutex);
            if (Window* late = state->window(serial)) late->orderedIn = true;
        });
}

void State::openWindowOf(const Child& part) {
    App* owner = app(part.pid);
    if (!owner || !part.opensWindow) return;
    // Opens at once when there is no delay or no queue; otherwise the window number is taken only
    // when the delayed block opens it.
    if (part.opensWindowAfter <= 0 || !owner->queue) {
        open(*owner, *part.opensWindow, nextWindowNumber++);
        return;
    }
    owner->queue->asyncAfter(DispatchTime::now() + part.opensWindowAfter,
                             [weak = weak_from_this(), pid = part.pid, setup = *part.opensWindow] {
                                 auto later = weak.lock();
                                 if (!later) return;
                                 {
                                     std::lock_guard lock(later->mutex);
                                     App* app = later->app(pid);
                                     if (app && app->running)
                                         later->open(*app, setup, later->nextWindowNumber++);
                                 }
                                 deliverOutbox(*later);
                             });
}

void State::close(Window& target, bool notify) {
    // The window stays in windows with open false, so lookups by serial or number still find it.
    if (!target.open) return;
    target.open = false;
    std::erase(zOrder, target.serial);
    if (notify) postForWindow(target, "AXUIElementDestroyed");
    if (dropFullScreenSpace(target)) postWorkspace(NSWorkspaceActiveSpaceDidChangeNotification, std::nullopt);
    if (App* owner = app(target.pid)) refocusAfterLosing(*owner, target.serial);
}

void State::setMinimized(Window& target, bool minimized) {
    // Minimizing keeps the window in zOrder; restoring it brings it to the front and gives it
    // focus.
    if (!target.open || target.setup.minimized == minimized) return;
    target.setup.minimized = minimized;
    App* owner = app(target.pid);
    if (minimized) {
        postForWindow(target, "AXWindowMiniaturized");
        if (owner) refocusAfterLosing(*owner, target.serial);
        return;
    }
    postForWindow(target, "AXWindowDeminiaturized");
    raise(target.serial);
    if (owner) focusWindow(*owner, target.serial);
}

void State::setFullScreen(Window& target, bool fullScreen) {
    if (!target.open || target.setup.fullScreen == fullScreen) return;
    target.setup.fullScreen = fullScreen;
    CGRect old = target.setup.frame;
    if (fullScreen) {
        // displayOf answers with a const pointer, so the mutable display is looked up again by its
        // id.
        const Display* under = displayOf(old);
        Display* display = under ? this->display(under->id) : nullptr;
        if (!display) return;
        target.frameBeforeFullScreen = old;
        target.spacesBeforeFullScreen = *target.setup.spaces;
        // The new Space is appended to the display and shown; the window now lives only there and
        // fills the display's frame.
        target.fullScreenSpace = nextSpace++;
        display->spaces.push_back(target.fullScreenSpace);
        display->currentSpace = target.fullScreenSpace;
        target.setup.spaces = std::set{target.fullScreenSpace};
        target.setup.frame = topLeft(display->frame);
        postWorkspace(NSWorkspaceActiveSpaceDidChangeNotification, std::nullopt);
        if (App* owner = app(target.pid)) activate(*owner);
    } else {
        // Where it lands is settled while its full-screen Space still tells the display.
        std::set<uint64_t> spaces = windowedSpaces(target);
        target.setup.frame = windowedFrame(target);
        dropFullScreenSpace(target);
        target.setup.spaces = std::move(spaces);
        postWorkspace(NSWorkspaceActiveSpaceDidChangeNotification, std::nullopt);
    }
    postFrameChange(target, old);
}

bool State::dropFullScreenSpace(Window& target) {
    bool shownChanged = false;
    for (Display& display : displays) {
        // A fullScreenSpace of 0 means none, so nothing is erased. The Space is removed from every
        // display that has it; a display that showed it falls back to its first Space, so that
        // display must keep at least one other Space.
        if (target.fullScreenSpace == 0 || std::erase(display.spaces, target.fullScreenSpace) == 0) continue;
        if (display.currentSpace != target.fullScreenSpace) continue;
        display.currentSpace = display.spaces.front();
        shownChanged = true;
    }
    target.fullScreenSpace = 0;
    return shownChanged;
}

namespace {

bool has(const Display& display, uint64_t space) {
    return std::ranges::find(display.spaces, space) != display.spaces.end();
}

// The display of the window's full-screen Space, else the first one.
const Display* fullScreenDisplay(const std::vector<Display>& displays, const Window& window) {
    auto found =
        std::ranges::find_if(displays, [&](const Display& d) { return has(d, window.fullScreenSpace); });
    if (found != displays.end()) return &*found;
    return displays.empty() ? nullptr : &displays.front();
}

}  // namespace

CGRect State::windowedFrame(const Window& window) const {
    // The saved frame is returned unchanged when any display still overlaps it, or when there is
    // no display at all.
    CGRect frame = window.frameBeforeFullScreen;
    const Display* home = fullScreenDisplay(displays, window);
    if (!home ||
        std::ranges::any_of(displays, [&](const Display& d) { return topLeft(d.frame).intersects(frame); }))
        return frame;
    CGRect area = topLeft(home->visibleFrame);
    // The upper bound of each clamp is raised to the area's minimum, so a window larger than the
    // area is pinned to the area's top-left. For an area spanning x 0 to 1440, a width of 800 and
    // a saved x of 3000: clamp(3000, 0, 640) gives 640.
    frame.origin = {
        std::clamp(frame.minX(), area.minX(), std::max(area.minX(), area.maxX() - frame.width())),
        std::clamp(frame.minY(), area.minY(), std::max(area.minY(), area.maxY() - frame.height()))};
    return frame;
}

std::set<uint64_t> State::windowedSpaces(const Window& window) const {
    std::set<uint64_t> spaces = window.spacesBeforeFullScreen;
    if (spaces.empty()) return spaces;  // on every Space
    // Spaces that no display still has are dropped. If none are left, the home display's current
    // Space is used, or its first Space when the full-screen Space, about to be dropped, is the
    // one shown.
    std::erase_if(spaces, [&](uint64_t space) {
        return std::ranges::none_of(displays, [&](const Display& d) { return has(d, space); });
    });
    const Display* home = fullScreenDisplay(displays, window);
    if (spaces.empty() && home)
        spaces.insert(home->currentSpace == window.fullScreenSpace ? home->spaces.front()
                                                                   : home->currentSpace);
    return spaces;
}

// Accessibility notices only queue here; registrations hear them in deliverOutbox.
void State::post(ElementKey element, std::string name) { outbox.push_back({element, std::move(name)}); }

void State::postForWindow(const Window& target, std::string name) {
    post({ElementKind::window, target.pid, target.serial}, std::move(name));
}

void State::postFrameChange(const Window& target, const CGRect& old) {
    // The origin and size are compared separately, so a write that changes both posts both
    // notices.
    if (old.origin != target.setup.frame.origin) postForWindow(target, "AXWindowMoved");
    if (old.size != target.setup.frame.size) postForWindow(target, "AXWindowResized");
}

void deliverOutbox(State& state) {
    // deliveryMutex is held for the whole delivery so that batches from different threads go out
    // in the order they were collected. It is taken before mutex, so a caller must not hold mutex
    // here.
    std::lock_guard order(state.deliveryMutex);
    std::vector<std::pair<std::function<void(const Notice&)>, Notice>> deliveries;
    std::vector<Send> sends;
    {
        std::lock_guard lock(state.mutex);
        // Each notice is matched against each registration under the lock, and the callbacks are
        // copied out so that they run unlocked and may lock the desktop themselves.
        for (const Notice& notice : state.outbox)
            for (const Registration& registration : state.registrations)
                if (registration.hears(notice)) deliveries.emplace_back(registration.deliver, notice);
        state.outbox.clear();
        sends = takeSends(state);
    }
    for (auto& [deliver, notice] : deliveries) deliver(notice);
    // Sends with a positive delay go out after that delay; the others are queued at once.
    for (Send& send : sends) {
        if (send.delay > 0)
            send.queue.asyncAfter(DispatchTime::now() + send.delay, std::move(send.block));
        else
            send.queue.async(std::move(send.block));
    }
}

}  // namespace corvalen::desktop
