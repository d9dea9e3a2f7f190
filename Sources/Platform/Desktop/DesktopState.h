#pragma once

// The simulated desktop's state, shared by its controls and the platform calls that
// read it. Application code never includes this header.
//
// One mutex guards everything. Operations collect the notifications they cause in
// `outbox` (Accessibility) and `postings` (the notification centers, the observation
// of the running applications, the event monitors) while they hold it; whoever took
// the lock posts them after letting go, so no client callback ever runs under the
// desktop's lock.

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/AppKit/ApplicationState.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Views/WindowButton.h"
#include "Platform/WindowServer/EventSource.h"
#include "Platform/WindowServer/EventTap.h"

#include "Platform/Desktop/DesktopRecords.h"
#include "Platform/Desktop/DesktopSpecs.h"
#include "Platform/Desktop/FileTree.h"
#include "Platform/Desktop/SystemNotices.h"

namespace corvalen::desktop {

struct Display {
    uint32_t id = 0;
    std::optional<std::string> uuid = {};
    std::string name = {};
    CGRect frame = {};         // bottom-left platform coordinates
    CGRect visibleFrame = {};  // bottom-left platform coordinates
    std::vector<uint64_t> spaces = {};
    uint64_t currentSpace = 0;
    CFTypeRef screenNumber = nullptr;  // in the screen's description; null leaves it out
    // The visible frame follows the menu bar and the Dock; false once a test set it.
    bool defaultVisible = true;
};

struct App {
    int32_t pid = 0;
    AppSpec setup = {};
    bool running = true;
    // Quit, but still in the workspace's lists until the main queue turns.
    bool listedAfterQuit = false;
    bool finishedLaunching = true;
    bool hidden = false;
    double latency = 0;
    // It answers no Accessibility call before this media time: it hangs until then, for
    // good at infinity (Desktop::setHung, Desktop::hangFor).
    double hungUntil = -std::numeric_limits<double>::infinity();
    // Calls made before `until` take `latency` in place of the usual one (Desktop::slowFor).
    struct SlowSpell {
        double latency = 0;
        double until = -std::numeric_limits<double>::infinity();
    } slowSpell = {};
    bool observerCreationFails = false;
    int notificationRefusals = 0;
    // Registrations answer -25204 until this media time: the application is starting.
    double refusesNotificationsUntil = 0;
    uint64_t focusedWindow = 0;  // window serial, 0 for none
    // The application's own main thread, where it applies late writes.
    std::optional<DispatchQueue> queue = {};
    // The media time at which it quits (Desktop::quitAt, AppSpec::quitDelay).
    std::optional<double> quitsAt = {};
};

// A frame change an application answered but applies later.
struct PendingWrite {
    double at = 0;
    std::optional<CGPoint> origin = {};
    std::optional<CGSize> size = {};
};

struct Window {
    uint64_t serial = 0;
    uint32_t number = 0;
    int32_t pid = 0;
    WindowSpec setup = {};  // its current state: frame, title, flags, quirks
    bool open = true;
    bool orderedIn = true;
    bool listed = true;                   // listed in its application's "AXWindows"
    std::vector<uint64_t> children = {};  // buttons and the tab group, in order
    std::deque<PendingWrite> pending = {};
    int staleReadsLeft = 0;
    CGRect staleFrame = {};
    // Where the window was before it went full screen, and the Space it went to.
    CGRect frameBeforeFullScreen = {};
    std::set<uint64_t> spacesBeforeFullScreen = {};
    uint64_t fullScreenSpace = 0;
    // Keys of its window-list description replaced, or removed where null.
    std::map<std::string, CFTypeRef> entryPatches = {};
    // Its last window-list description and what it was made of: the window server is
    // asked for its list many times a second, mostly about windows that did not change.
    struct ListEntry {
        CGRect frame = {};
        int layer = 0;
        bool onScreen = false;
        std::string ownerName = {};
        std::map<std::string, CFTypeRef> patches = {};
        CFTypeRef description = nullptr;
    };
    std::optional<ListEntry> listEntry = std::nullopt;
    // The windows of one tab group share this number; 0 for a window without tabs.
    uint64_t tabGroup = 0;
};

// An element that is neither an application nor a window: buttons, tab groups and
// tabs of windows, and whatever a test or the demo adds (the Dock's items, menus).
struct Child {
    uint64_t serial = 0;
    int32_t pid = 0;
    uint64_t window = 0;  // owning window serial, 0 for application-level elements
    ElementKey parent = {};
    std::string role = {};
    std::optional<std::string> subrole = {};
    bool enabled = true;
    std::vector<uint64_t> children = {};
    std::optional<CGRect> frame = {};                  // top-left, for hit-testing and "AXPosition"/"AXSize"
    std::map<std::string, CFTypeRef> attributes = {};  // answered before any built-in one
    std::optional<WindowSpec> opensWindow = {};
    double opensWindowAfter = 0;
};

struct Notice {
    ElementKey element = {};
    std::string name = {};
};

// One notification an observer asked for. A registration on an application's element
// also hears that notification from every element of the application.
struct Registration {
    uint64_t observer = 0;
    ElementKey element = {};
    std::string name = {};
    std::function<void(const Notice&)> deliver;

    // The element first: every notice is offered to every registration, and most differ in it.
    bool hears(const Notice& notice) const {
        const bool about = notice.element == element ||
                           (element.kind == ElementKind::application && element.pid == notice.element.pid &&
                            notice.element.kind != ElementKind::systemWide);
        return about && notice.name == name;
    }
};

// Process serial numbers are the pid above this base, so neither passes for the other.
inline constexpr uint32_t psnBase = 0x10000;

// The Dock: its process, where its band lies, and the items of its one list.
struct Dock {
    static constexpr const char* bundleID = "com.apple.dock";
    static constexpr CGFloat band = 70;  // how deep the band is on the first display

    static constexpr const char* separator = "AXSeparatorDockItem";

    int32_t pid = 0;
    std::string orientation = "bottom";
    std::vector<DockItemSpec> items = {};  // the kept ones
    // Past the kept ones (DesktopBehaviour::dockShowsRunning): a separator, then an item per
    // running application not kept, in the order launched; none while there is none.
    std::vector<DockItemSpec> running = {};
    uint64_t list = 0;                 // the list's element
    std::vector<uint64_t> parts = {};  // the elements of `items`, then of `running`

    // Every item the Dock shows, in order.
    std::vector<DockItemSpec> shown() const;
};

// A drag of another application's window that a press on it began.
struct WindowDrag {
    uint64_t window = 0;
    CGPoint start = {};
    CGRect frame = {};  // the frame when the press began
    // The edges the press grabbed: -1 the low one (left, top), 1 the high one; both 0
    // for a press on the title bar, which moves the window.
    int horizontal = 0;
    int vertical = 0;
};

// The user's mouse and keyboard.
struct UserInput {
    CGPoint location = {};  // global top-left coordinates
    unsigned buttons = 0;   // bit 0 the left button, bit 1 the right
    // The held buttons that were pressed over one of the system's own windows: as the
    // window server does, their drags and release go where the press went, wherever the
    // pointer is by then.
    unsigned ownPresses = 0;
    uint64_t modifiers = 0;
    std::map<CGEventType, double> lastEvent = {};  // media time of the latest of each type
    std::optional<WindowDrag> drag = std::nullopt;
    uint64_t pressedDockItem = 0;  // the element a press on the Dock began on, 0 for none
    // The title-bar button of another application's window a press began on; it acts
    // when the button comes up over it.
    std::optional<std::pair<uint64_t, NSWindowButton>> pressedButton = std::nullopt;
};

// An event tap (WindowServer/EventTap.h) and the notices waiting for its callback.
struct EventTap {
    uint64_t id = 0;
    CGEventTapLocation location = kCGSessionEventTap;
    CGEventMask mask = 0;
    CGEventTapCallBack callback = nullptr;
    void* userInfo = nullptr;
    bool listenOnly = false;
    bool enabled = true;
    std::optional<RunLoopSource> source = std::nullopt;
    std::deque<CGEventType> notices = {};  // the disabling notices not yet told
};

// One event of the user on its way through the taps to the desktop.
struct InputEvent {
    uint64_t serial = 0;
    CGEvent event = {};
    // Mouse events aimed at the system itself, which the desktop leaves alone: a press
    // over one of its windows (`ownWindow`, its number), any while one of its menus is
    // open (`ownWindow` 0), and the drags and release of a press that went there.
    bool aimedAtOwnWindow = false;
    int ownWindow = 0;
    uint64_t lastTap = 0;  // the tap it left last, 0 before the first
    bool tapped = false;   // a tap's callback saw it
};

// The window server's queue of the user's events: one at a time through the taps, in
// the order the user made them.
struct InputPipeline {
    std::vector<EventTap> taps = {};  // in the order events visit them
    std::deque<InputEvent> waiting = {};
    std::optional<InputEvent> current = std::nullopt;
    uint64_t heldBy = 0;        // the tap whose callback `current` waits for, 0 for none
    bool withCallback = false;  // ... which has it now
    bool moving = false;        // a thread moves events along now
    uint64_t nextSerial = 1;
    uint64_t nextTap = 1;
    bool refused = false;  // tap creations the desktop refuses
    // The newest events a tap saw; older ones drop out so that a long demo stays small.
    static constexpr std::size_t tappedCapacity = 20'000;
    std::deque<TappedEvent> tapped = {};

    void noteTapped(TappedEvent event);

    EventTap* tap(uint64_t id);
};

// The system's own key window, as the routing of keys sees it.
struct KeyFocus {
    bool window = false;  // the system has a key window
    // It is a non-activating panel, which takes keys while another application is in front.
    bool panel = false;
    uint64_t generation = 0;  // counts the key windows made
};

// One of the system's own visible windows that takes the mouse, as the window server
// knows it.
struct OwnWindow {
    int number = 0;
    CGRect frame = {};  // bottom-left coordinates
    int level = 0;
};

// What the kernel tells of the machine.
struct Machine {
    double bootTime = 1'704'063'600.25;  // an hour before the deterministic clock's date
    NSOperatingSystemVersion version = {14, 4, 1};
    std::string osVersion = "23E224";  // the build of that version
    std::string hardwareModel = "Mac14,2";
    std::set<std::string> failing = {};  // names whose query fails
};

// One process of the kernel's table besides the applications; media times.
struct ProcessEntry {
    int32_t pid = 0;
    std::string path = {};
    double startsAt = -std::numeric_limits<double>::infinity();
    double endsAt = std::numeric_limits<double>::infinity();
};

// What the system's own process is given: its environment and its user.
struct ProcessContext {
    std::map<std::string, std::string> environment = {};
    uint32_t uid = 501;  // the first user of a Mac
};

// The folders, the default browser and what was handed to the workspace to open.
struct Files {
    FileTree tree = {};
    std::optional<std::string> defaultBrowser = {};  // a bundle path
    std::vector<std::string> openedURLs = {};
    std::set<std::string> refusedMoves = {};  // paths whose move fails
};

struct State : std::enable_shared_from_this<State> {
    std::mutex mutex = {};

    std::vector<Display> displays = {};  // screen-list order; the first is primary
    uint64_t nextSpace = 1;
    uint32_t nextDisplayID = 1;

    std::map<int32_t, App> apps;
    int32_t nextPid = 501;
    int32_t ownPid = 0;
    int32_t frontmost = 0;
    // The earliest App::quitsAt, infinity for none.
    double nextQuit = std::numeric_limits<double>::infinity();
    std::vector<ProcessEntry> processes = {};
    ProcessContext context = {};
    Files files = {};

    std::unordered_map<uint64_t, Window> windows;  // by serial
    std::unordered_map<uint32_t, uint64_t> windowByNumber;
    std::vector<uint64_t> zOrder = {};  // window serials, front first
    uint32_t nextWindowNumber = 100;

    std::unordered_map<uint64_t, Child> children;
    std::vector<uint64_t> appChildren = {};  // application-level children, any pid
    uint64_t nextSerial = 1;

    std::vector<Notice> outbox = {};
    std::vector<Registration> registrations = {};

    std::vector<Posting> postings = {};
    std::vector<Observer> observers = {};
    std::vector<ListWatch> listWatches = {};
    std::vector<Monitor> monitors = {};
    std::vector<LocalMonitor> localMonitors = {};
    uint64_t nextRegistration = 1;
    bool monitorsRefused = false;
    // Held while the outbox is handed to the queues, so that changes made on several
    // threads reach every queue in the order they were made.
    std::mutex deliveryMutex = {};

    // How often each change of the screens is posted, and how far apart.
    int screenNoticeRepeats = 1;
    double screenNoticeInterval = 0.1;

    DesktopBehaviour behaviour = {};
    Dock dock = {};
    bool overviewShowing = false;
    std::set<uint64_t> overviewUnlisted = {};  // window serials out of "AXWindows" meanwhile
    std::vector<AppSpec> installed = {};
    UserInput input = {};
    Machine machine = {};
    // The process the system runs as, seen from inside.
    appkit::ApplicationState application = {};
    KeyFocus keyFocus = {};
    // The system's windows that take the mouse, front to back; and whether one of its
    // menus is open, which takes every press and key while it is.
    std::vector<OwnWindow> ownWindows = {};
    bool menuTracking = false;
    InputPipeline pipeline = {};

    // The run-time symbol table of the private process calls.
    std::set<std::string> missingFrameworks = {};
    std::set<std::string> missingSymbols = {};
    int32_t frontProcessRefusal = 0;
    std::vector<FocusCall> focusCalls = {};

    // The newest calls; older ones drop out so that a long demo stays small.
    static constexpr size_t trailCapacity = 20'000;
    std::deque<AXCall> trail = {};
    std::vector<AXFailure> failures = {};
    double systemWideTimeout = 0;
    // Standing answers of window-server calls, by the call's name.
    std::map<std::string, CFTypeRef> windowServerAnswers = {};
    bool trusted = true;
    int trustPrompts = 0;

    double primaryHeight() const { return displays.empty() ? 0 : displays.front().frame.height(); }
    // A global top-left point in the bottom-left coordinates, and the other way round.
    CGPoint flipped(CGPoint point) const { return {point.x, primaryHeight() - point.y}; }

    App* app(int32_t pid);
    App* app(const ProcessSerialNumber* psn);
    Window* window(uint64_t serial);
    Window* windowNumbered(uint32_t number);
    Child* child(uint64_t serial);
    Display* display(uint32_t id);

    // A bottom-left rectangle in global top-left coordinates.
    CGRect topLeft(const CGRect& bottomLeft) const;

    // The display whose frame holds the point (top-left), else the first one.
    const Display* displayAt(CGPoint topLeftPoint) const;
    // The display a window (top-left frame) is on, as the window server counts it: the one
    // holding the largest part of it, however small; none when no display holds any.
    const Display* displayHolding(CGRect topLeftFrame) const;
    // The same, else the first display: where a window off every display goes full screen.
    const Display* displayOf(CGRect topLeftFrame) const;
    // What a display takes along when it moves or goes: the open windows it holds the largest
    // part of, however little, and the full-screen ones whose windowed frame it holds.
    struct Carried {
        std::vector<Window*> open, windowed;
    };
    Carried carriedBy(const Display& display);
    std::set<uint64_t> shownSpaces() const;
    bool onShownSpace(const Window& window) const;
    bool isOnScreen(const Window& window) const;
    // The same with the window's application already looked up (none when it has none).
    bool isOnScreen(const Window& window, const App* owner) const;
    bool isListed(const Window& window) const;
    static bool isDesktop(const Window& window) { return window.setup.layer < 0; }
    // The application's windows in its own order (front to back).
    std::vector<uint64_t> windowsOf(int32_t pid) const;

    uint64_t makeChild(Child child);
    void rebuildChildren(Window& window);
    void raise(uint64_t serial);

    // A new application, in the workspace's list at once and announced as launched
    // once it has finished launching; its bundle joins the folders.
    App& launch(AppSpec setup);
    // An application on disk, in the folders, not running.
    void install(AppSpec setup);
    // The application quits at the media time `at`, or the first time it is looked at after.
    void scheduleQuit(App& app, double at);
    // Quits the applications that are due by `now`; whether any did.
    bool settleQuits(double now);
    // The running application, else the installed one, whose bundle is at that path
    // (aliases followed).
    const AppSpec* bundleAt(const std::string& path) const;
    // The executable of a running application: in its bundle, named after it.
    std::optional<std::string> executableOf(const App& app) const;
    void finishLaunching(App& app);
    // Hides or shows the application and says so; a hidden one passes the front on.
    void setHidden(App& app, bool hidden);
    void activate(App& app);
    // The application is asked to quit: it does at once, or after its AppSpec::quitDelay.
    void askToQuit(App& app);
    // The application ends, passing the front on; its windows close without a word.
    // Unless `announced` is false, it leaves the workspace's list at once (announceQuit).
    void quit(App& app, bool announced = true);
    void announceQuit(int32_t pid);
    // The front application changes, and the workspace says so.
    void setFrontmost(int32_t pid);
    // Whether keys go to the system itself: it is in front, one of its menus is open, or
    // its key window is a non-activating panel.
    bool keysGoToOwnApplication() const;
    // Whether a press at the point (top-left) goes to the system itself, and to which of
    // its windows (0 for its open menus); none when it lands on the Dock, another
    // application's window or the desktop.
    std::optional<int> ownTargetAt(CGPoint point);
    // The user turned away from the system's windows: its key window gives up key status.
    void turnAway();
    // The application of the frontmost window shown comes forward, other than `leaving`.
    void bringNextForward(int32_t leaving);
    // The application opens `reopenWindow` after its delay, unless it shows a window then.
    void scheduleReopen(const App& app);
    void switchSpace(Display& display, uint64_t space);

    // The workspace's notice, naming the application when one is given.
    void postWorkspace(const char* name, std::optional<int32_t> pid);
    void postNotice(Center center, NSNotification notification, double delay = 0);
    void postScreenParameters();
    void postListChange(NSKeyValueChange kind, int32_t pid);

    // The Dock: the visible frames its band leaves, and its items along the band.
    void arrangeDock();
    // An element of the Dock's list for the item, after those it has.
    uint64_t addDockPart(const DockItemSpec& item);
    // The Dock's items past the kept ones follow the running applications.
    void showRunningInDock();
    // A press of an application's item: activates or unhides the application, or
    // launches it when it is installed.
    void pressDockItem(const Child& item);
    // The Dock item under a point, 0 for none.
    uint64_t dockItemAt(CGPoint point);
    void focusWindow(App& app, uint64_t serial);
    // The window comes to the front of all others and takes its application's focus.
    void raiseAndFocus(const Window& window);
    void refocusAfterLosing(App& app, uint64_t serial);
    // A new window of the application in front of all others, with the number given.
    void open(App& app, WindowSpec setup, uint32_t number);
    // The window a pressed part opens (ElementSpec::opensWindow), at once or on the
    // application's own queue after its delay, while the application still runs.
    void openWindowOf(const Child& part);
    void close(Window& window, bool notify);
    void setMinimized(Window& window, bool minimized);
    // Full screen takes a Space of its own on the window's display, and shows it.
    void setFullScreen(Window& window, bool fullScreen);
    // Where a full-screen window goes back to, on a Space that still exists: its windowed
    // frame, brought onto the display of its full-screen Space when no display shows any
    // of it (the title bar stays within reach).
    CGRect windowedFrame(const Window& window) const;
    std::set<uint64_t> windowedSpaces(const Window& window) const;
    // The full-screen Space of a window leaving full screen, closing or quitting goes; a
    // display that showed it shows its first Space again. Whether that changed a shown Space.
    bool dropFullScreenSpace(Window& window);
    // A write of a window's origin or size as its application takes it: clamped to its
    // limits, ignored for a size it keeps or while full screen, and applied late when it
    // applies writes late.
    void writeFrame(Window& window, std::optional<CGPoint> origin, std::optional<CGSize> size, double now);
    // Applies the late writes that are due by `now`.
    void settle(Window& window, double now);
    // The frame one read of position or size sees: the old one for a few reads after a write.
    CGRect readFrame(Window& window, double now);

    void post(ElementKey element, std::string name);
    void postForWindow(const Window& window, std::string name);
    // "AXWindowMoved" and "AXWindowResized", as far as the window's frame left `old`.
    void postFrameChange(const Window& window, const CGRect& old);
};

// The desktop the platform calls see: the newest Desktop alive (Controls/Desktop.h), else
// an empty one made on first use. A call that holds it keeps it alive until it returns.
std::shared_ptr<State> current();
// The same with the applications that are due to quit by now gone, as a call that
// looks at the running applications or the processes sees it.
std::shared_ptr<State> settled();

// The current desktop, held and locked for the life of the object.
class Locked {
public:
    Locked() : Locked(current()) {}
    explicit Locked(std::shared_ptr<State> state) : state_(std::move(state)), lock_(state_->mutex) {}
    State& operator*() const { return *state_; }
    State* operator->() const { return state_.get(); }

private:
    std::shared_ptr<State> state_;
    std::lock_guard<std::mutex> lock_;
};

// Posts the notices collected in `outbox` and `postings` to whoever registered for
// them; takes the lock itself, so call it after letting go.
void deliverOutbox(State& state);

// The user's input. An event enters the window server's queue (the lock not held);
// it reaches the desktop and the applications (deliverInput) once every tap passed it,
// on the thread that moved it last: the caller's when no tap takes it.
void enterInput(State& state, InputEvent event);
void deliverInput(State& state, const InputEvent& event);
// A tap stops taking events and its callback hears why (a disabling type; none for
// the application's own CGEventTapEnable).
void disableTap(State& state, uint64_t tap, CGEventType reason);
// Runs a tap's callback for what waits for it: the tap's run-loop source does this.
void serveTap(State& state, uint64_t tap);

// A size as an application with these quirks lets it be.
CGSize clampedSize(CGSize size, const WindowQuirks& quirks);

// Changes the running application `pid` under the desktop's lock, then posts what the
// change caused; false when the application is not running.
template <class Change>
bool changeApp(State& state, int32_t pid, Change change) {
    {
        std::lock_guard lock(state.mutex);
        App* app = state.app(pid);
        if (!app || !app->running) return false;
        change(state, *app);
    }
    deliverOutbox(state);
    return true;
}

}  // namespace corvalen::desktop
