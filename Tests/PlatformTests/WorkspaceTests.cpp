/*
 * Tests a simulated workspace: a Desktop launches applications, opens windows, moves displays and
 * the Dock and plays mouse and key input, and the tests check the notices and queries the platform
 * reports back. A Listener subscribes as the tiler does to workspace, default and distributed
 * notifications, running-application changes, three global mouse monitors and a repeating timer,
 * and logs each arrival as a short line; its hear method adds accessibility notices of chosen
 * processes to the same log. The WorkspaceTest fixture starts each test with one 1440 by 900
 * display with two Spaces and Mail and Notes running. Most notices are queued on the main queue at
 * the change, so tests call advance before reading the log with take.
 */
#include <cerrno>
#include <cstring>

#include "Platform/Controls/Home.h"
#include "TestSupport.h"

using namespace corvalen;
using namespace corvalen::platform_testing;

namespace {

// Reads the value under the notice's application key; a missing key or a value that does not
// convert to a running application yields an empty suffix, and an application without a name is
// written as "?".
std::string appOf(const NSNotification& notice) {
    auto entry = notice.userInfo.find(NSWorkspaceApplicationKey);
    auto app = entry == notice.userInfo.end() ? std::nullopt : NSRunningApplication::from(entry->second);
    return app ? " " + app->localizedName().value_or("?") : "";
}

// Coordinates are truncated to whole numbers, so 300.7 prints as 300.
std::string at(CGPoint point) { return std::to_string(int(point.x)) + "," + std::to_string(int(point.y)); }

// Subscribes to the thirteen sources the tiler listens to, as the tiler does, and writes
// down what each says in the order it arrives: "activate Mail", "listed Dock",
// "unlisted", "screen", "dock prefs", "left down 300,790", "tick"; and which sources
// spoke. Accessibility notices of the applications it is asked to hear join in:
// "AXWindowMoved".
struct Listener {
    // Lines in arrival order, emptied by take.
    Strings heard;
    // Each source word once, however often it fired; the thirteen-source test counts this set.
    std::set<std::string> sources;
    // Keyed by notification name; the destructor offers each token to every centre, since a token
    // does not record which centre issued it.
    std::map<std::string, NotificationToken> tokens;
    // Optional so a test can reset it to stop hearing running-application changes.
    std::optional<NSKeyValueObservation> launchWatch;
    std::vector<EventMonitor> monitors;
    std::optional<Timer> ghostTimer;
    std::vector<AXObserver> observers;

    Listener() {
        NotificationCenter& workspace = NSWorkspace::shared().notificationCenter();
        // These six workspace notices plus the screen, Dock preference, running-application, three
        // mouse-monitor and timer sources below make the thirteen.
        for (auto [name, word] : {std::pair{NSWorkspaceDidLaunchApplicationNotification, "launch"},
                                  {NSWorkspaceDidTerminateApplicationNotification, "terminate"},
                                  {NSWorkspaceDidActivateApplicationNotification, "activate"},
                                  {NSWorkspaceDidHideApplicationNotification, "hide"},
                                  {NSWorkspaceDidUnhideApplicationNotification, "unhide"},
                                  {NSWorkspaceActiveSpaceDidChangeNotification, "space"}})
            on(workspace, name, word);
        on(NotificationCenter::default_(), NSApplicationDidChangeScreenParametersNotification, "screen");
        on(DistributedNotificationCenter::defaultCenter(), "com.apple.dock.prefchanged", "dock prefs");
        launchWatch = NSWorkspace::shared().observeRunningApplications(
            NSKeyValueObservingOptions::new_, [this](const NSWorkspace::RunningApplicationsChange& change) {
                sources.insert("running applications");
                // A removal carries no new value, so it logs as a bare "unlisted"; an insertion
                // lists each added application's name.
                std::string line = change.kind == NSKeyValueChange::insertion ? "listed" : "unlisted";
                for (const NSRunningApplication& app :
                     change.newValue.value_or(std::vector<NSRunningApplication>{}))
                    line += " " + app.localizedName().value_or("?");
                heard.push_back(line);
            });
        monitor(NSEventMask::leftMouseDown, "left down");
        monitor(NSEventMask::rightMouseDown, "right down");
        monitor(NSEventMask::leftMouseUp, "left up");
        // Repeats every 2 s with 0.5 s of tolerance; the source test advances 2.5 s and expects a
        // tick among its sources.
        ghostTimer = Timer(2.0, true, [this](const Timer&) {
            sources.insert("ghost timer");
            heard.push_back("tick");
        });
        ghostTimer->setTolerance(0.5);
        RunLoop::main().add(*ghostTimer, RunLoopMode::common);
    }
    ~Listener() {
        // Removing a token from a centre that did not issue it has no effect, as the first test
        // shows, so trying all three centres clears each subscription.
        for (NotificationCenter* center :
             {&NSWorkspace::shared().notificationCenter(), &NotificationCenter::default_(),
              static_cast<NotificationCenter*>(&DistributedNotificationCenter::defaultCenter())})
            for (const auto& [name, token] : tokens) center->removeObserver(token);
        for (const EventMonitor& monitor : monitors) NSEvent::removeMonitor(monitor);
        // The constructor always sets ghostTimer, so dereferencing it here holds.
        ghostTimer->invalidate();
    }

    void on(NotificationCenter& center, const char* name, std::string word) {
        tokens.emplace(name, center.addObserver(name, nullptr, OperationQueue::main(),
                                                [this, word](const NSNotification& notice) {
                                                    sources.insert(word);
                                                    heard.push_back(word + appOf(notice));
                                                }));
    }
    void monitor(uint64_t mask, std::string word) {
        // The monitor may be refused, as the input-age test shows; then nothing is kept and that
        // source stays silent.
        auto added = NSEvent::addGlobalMonitorForEvents(mask, [this, word](const NSEvent& event) {
            sources.insert(word);
            // Locations are logged with y counting up from the bottom: a press at desktop y 110 on
            // the 900-point display logs as 790.
            heard.push_back(word + " " + at(event.locationInWindow()) +
                            ((event.modifierFlags() & NSEventModifierFlags::control) ? " control" : ""));
        });
        if (added) monitors.push_back(*added);
    }
    // Makes one observer per call for the given process, registers each notification on its
    // application element with this Listener as context, and schedules it in the default run-loop
    // mode; a failed creation records a fatal failure and returns from hear.
    void hear(int32_t pid, std::vector<std::string> notifications) {
        std::optional<AXObserver> observer;
        ASSERT_EQ(AXObserverCreate(pid, axHeard, &observer), AXError::success);
        for (const std::string& name : notifications)
            AXObserverAddNotification(*observer, AXUIElementCreateApplication(pid), name, this);
        RunLoop::main().add(AXObserverGetRunLoopSource(*observer), RunLoopMode::default_);
        observers.push_back(*observer);
    }
    // Static so it can serve as the plain callback; the context pointer must be the Listener that
    // hear passed.
    static void axHeard(const AXObserver&, const AXUIElement&, const std::string& name, void* listener) {
        static_cast<Listener*>(listener)->heard.push_back(name);
    }
    // Returns the log and leaves it empty, so each check sees only what arrived since the last
    // one.
    Strings take() { return std::exchange(heard, {}); }
};

struct WorkspaceTest : ::testing::Test {
    TestPlatform platform;
    Desktop desktop;
    // Later tests index desktop.spaces(display) at 0 and 1, relying on the two Spaces made here.
    uint32_t display = desktop.addDisplay({.frame = {0, 0, 1440, 900}, .spaces = 2});
    // Mail gets a bundle path so the Dock item and URL lookups later resolve to it.
    int32_t mail = desktop.launch(
        {.bundleID = "com.apple.mail", .name = "Mail", .bundlePath = "/Applications/Mail.app"});
    int32_t notes = desktop.launch({.bundleID = "com.apple.Notes", .name = "Notes"});

    void advance(double seconds) { platform.dispatch.advance(seconds); }
    // A click is a press and release at the same point with the same button and flags.
    void click(CGPoint point, MouseButton button = MouseButton::left, uint64_t flags = 0) {
        desktop.mouseDown(point, button, flags);
        desktop.mouseUp(point, button, flags);
    }
    static CGPoint centre(CGRect frame) { return {frame.midX(), frame.midY()}; }
};

}  // namespace

TEST_F(WorkspaceTest, NoticesRunOnTheMainQueueInOrderAndNeverAfterTheirObserverWent) {
    Listener listener;
    int32_t safari = desktop.launch({.name = "Safari", .finishedLaunching = false});
    desktop.activate(mail);
    desktop.activate(mail);               // no change of the front application
    // Nothing is logged until the dispatch clock runs, and the second activate of the
    // already-front Mail adds no notice.
    EXPECT_TRUE(listener.heard.empty());  // each is a main-queue task, made at the change
    desktop.finishLaunching(safari);
    advance(0);
    // "listed Safari" comes first because the running-application list changes at launch, while
    // the launch notice waits for finishLaunching.
    EXPECT_EQ(listener.take(), (Strings{"listed Safari", "activate Mail", "launch Safari"}));

    // A delivery already on its way never reaches an observer removed meanwhile; a token
    // is only its own center's to remove.
    desktop.openWindow(notes, {});
    desktop.hide(mail);
    // The activate token came from the workspace centre, so removing it from the default centre
    // leaves it registered; the hide token goes from its own centre, so the hide notice already
    // queued is dropped and only "activate Notes" arrives.
    NotificationCenter::default_().removeObserver(
        listener.tokens.at(NSWorkspaceDidActivateApplicationNotification));
    NSWorkspace::shared().notificationCenter().removeObserver(
        listener.tokens.at(NSWorkspaceDidHideApplicationNotification));
    advance(0);
    EXPECT_EQ(listener.take(), (Strings{"activate Notes"}));
    // Resetting the observation ends running-application changes, so quitting Safari logs no
    // "unlisted".
    listener.launchWatch.reset();
    desktop.quit(safari);
    advance(0);
    EXPECT_EQ(listener.take(), (Strings{"terminate Safari"}));

    // A notice without its application, or with something else under the key.
    desktop.postWorkspaceNotice(NSWorkspaceDidActivateApplicationNotification, {});
    // A plain string under the key is not an application, so both notices log without a name.
    desktop.postWorkspaceNotice(NSWorkspaceDidActivateApplicationNotification,
                                {{NSWorkspaceApplicationKey, "Mail"}});
    advance(0);
    EXPECT_EQ(listener.take(), (Strings{"activate", "activate"}));

    // What the application posts itself reaches an observer without a queue at once.
    int heard = 0;
    // With no queue the handler runs inside post, so heard is 1 without advancing.
    auto token = NotificationCenter::default_().addObserver("own", nullptr, std::nullopt,
                                                            [&](const NSNotification&) { ++heard; });
    NotificationCenter::default_().post({.name = "own"});
    EXPECT_EQ(heard, 1);
    NotificationCenter::default_().removeObserver(token);
}

TEST_F(WorkspaceTest, EachChangeSaysWhatAMacSaysInTheMacsOrder) {
    uint32_t mailWindow = desktop.openWindow(mail, {.frame = {100, 100, 600, 400}});
    uint32_t notesWindow = desktop.openWindow(notes, {.frame = {200, 150, 600, 400}});
    desktop.activate(mail);
    Listener listener;

    // Hiding the front application passes the front on first.
    desktop.hide(mail);
    desktop.unhide(mail);
    advance(0);
    EXPECT_EQ(listener.take(), (Strings{"activate Notes", "hide Mail", "unhide Mail"}));

    // A Space switch brings its front window's application forward.
    int32_t safari = desktop.launch({.name = "Safari"});
    // Safari's window lives only on the second Space, so switching there logs "space" then
    // "activate Safari", and quitting it logs "unlisted" then "terminate Safari".
    desktop.openWindow(safari, {.spaces = std::set{desktop.spaces(display)[1]}});
    desktop.switchSpace(display, desktop.spaces(display)[1]);
    desktop.quit(safari);
    advance(0);
    EXPECT_EQ(listener.take(), (Strings{"listed Safari", "launch Safari", "space", "activate Safari",
                                        "unlisted", "terminate Safari"}));
    desktop.switchSpace(display, desktop.spaces(display)[0]);
    // Back on the first Space Mail is front again; entering and leaving full screen each log
    // "space", with Notes activated on entering.
    desktop.setFullScreen(notesWindow, true);  // a Space of its own
    desktop.setFullScreen(notesWindow, false);
    advance(0);
    EXPECT_EQ(listener.take(), (Strings{"space", "activate Mail", "space", "activate Notes", "space"}));

    // A display moved or unplugged moves its windows (repeated screen notices are the tiler's
    // intake test).
    uint32_t second = desktop.addDisplay({.frame = {1440, 0, 1920, 1080}});
    advance(0);
    EXPECT_EQ(listener.take(), (Strings{"screen"}));
    desktop.moveWindow(notesWindow, {1600, 100, 600, 400});
    // A window is on the display that holds the largest part of it, however small: one with
    // a strip on the second display and the rest off every display goes along with it; one
    // wholly off every display stays where it is.
    uint32_t strip = desktop.openWindow(mail, {.frame = {3150, 100, 842, 400}});
    uint32_t astray = desktop.openWindow(mail, {.frame = {3400, 100, 300, 300}});
    listener.hear(notes, {"AXWindowMoved"});
    desktop.moveDisplay(second, {1440, 100, 1920, 1080});  // 100 pt higher: its windows go along
    // Moving the display shifts its windows' y from 100 to 0 while x stays; astray keeps its
    // origin.
    EXPECT_EQ(desktop.frame(notesWindow).origin, (CGPoint{1600, 0}));
    EXPECT_EQ(desktop.frame(strip).origin, (CGPoint{3150, 0}));
    EXPECT_EQ(desktop.frame(astray).origin, (CGPoint{3400, 100}));
    advance(0);
    desktop.removeDisplay(second);
    advance(0);
    // Each display change logs Notes' AXWindowMoved before the screen notice.
    EXPECT_EQ(listener.take(), (Strings{"AXWindowMoved", "screen", "AXWindowMoved", "screen"}));
    // Unplugging the second display sends its windows, the strip included, to the first at (0,
    // 25).
    EXPECT_EQ(desktop.frame(notesWindow).origin, (CGPoint{0, 25}));
    EXPECT_EQ(desktop.frame(strip).origin, (CGPoint{0, 25}));
    EXPECT_EQ(desktop.frame(astray).origin, (CGPoint{3400, 100}));

    // The Dock moves to the left: its setting, its band, its items, two notices.
    int32_t dock = desktop.launchDock({{.name = "Mail", .bundlePath = "/Applications/Mail.app"}});
    // Along the bottom the 60-point item is centred, 690 + 30 = 720 = 1440 / 2, and ends 4 points
    // above the bottom, 836 + 60 = 896.
    EXPECT_EQ(desktop.dockItemFrame("Mail"), (CGRect{690, 836, 60, 60}));
    desktop.setDockOrientation("left");
    advance(0);
    // Launching the Dock logs its listing and launch; the orientation change logs the Dock
    // preference and then the screen notice.
    EXPECT_EQ(listener.take(), (Strings{"listed Dock", "launch Dock", "dock prefs", "screen"}));
    // On the left the item is 4 points from the edge and centred vertically, 420 + 30 = 450 = 900
    // / 2.
    EXPECT_EQ(desktop.dockItemFrame("Mail"), (CGRect{4, 420, 60, 60}));
    // The visible frame loses 70 points on the left to the Dock, 1440 - 70 = 1370, and 25 points
    // of height, 900 - 25 = 875.
    EXPECT_EQ(NSScreen::screens()[0].visibleFrame(), (CGRect{70, 0, 1370, 875}));
    std::optional<AXUIElement> hit;
    // (30, 450) lies inside the left Dock item's square, x 4 to 64 and y 420 to 480, so the
    // element hit is Mail's item and its URL is Mail's bundle path.
    ASSERT_EQ(AXUIElementCopyElementAtPosition(AXUIElementCreateSystemWide(), 30, 450, &hit),
              AXError::success);
    CFTypeRef url;
    AXUIElementCopyAttributeValue(*hit, "AXURL", &url);
    EXPECT_EQ(url.url(), "file:///Applications/Mail.app/");

    // Mission Control: the Dock says so, and the windows leave the lists meanwhile.
    listener.hear(dock, {"AXExposeShowAllWindows", "AXExposeExit"});
    desktop.showOverview(OverviewKind::allWindows, {notesWindow});
    advance(0);
    // While the overview is up, Mail's window is off screen and Notes lists no accessibility
    // windows, though notesWindow was passed in.
    EXPECT_FALSE(desktop.isOnScreen(mailWindow));
    CFTypeRef windows;
    AXUIElementCopyAttributeValue(AXUIElementCreateApplication(notes), "AXWindows", &windows);
    EXPECT_TRUE(windows.array()->empty());
    desktop.endOverview();
    advance(0);
    EXPECT_TRUE(desktop.isOnScreen(mailWindow));
    EXPECT_EQ(listener.take(), (Strings{"AXExposeShowAllWindows", "AXExposeExit"}));

    // A relaunched Dock: a new process with new items, where the old ones were.
    int32_t relaunched = desktop.relaunchDock();
    advance(0);
    EXPECT_NE(relaunched, dock);
    // The relaunch logs the old Dock's removal and termination, then the new one's listing and
    // launch under a different process id; the left orientation persists, so the item frame is
    // unchanged.
    EXPECT_EQ(listener.take(), (Strings{"unlisted", "terminate Dock", "listed Dock", "launch Dock"}));
    EXPECT_EQ(desktop.dockItemFrame("Mail"), (CGRect{4, 420, 60, 60}));
}

TEST_F(WorkspaceTest, AllThirteenSourcesTheTilerSubscribesToFire) {
    uint32_t window = desktop.openWindow(notes, {.frame = {100, 100, 600, 400}});
    Listener listener;
    desktop.activate(notes);
    int32_t safari = desktop.launch({.name = "Safari"});
    desktop.hide(notes);
    desktop.unhide(notes);
    desktop.switchSpace(display, desktop.spaces(display)[1]);
    desktop.quit(safari);
    desktop.addDisplay({.frame = {1440, 0, 1920, 1080}});
    desktop.setDockOrientation("right");
    // The window's centre is (400, 300); the monitor logs it as 900 - 300 = 600 with the control
    // flag, matching the check below.
    desktop.mouseDown(centre(desktop.frame(window)), MouseButton::left, NSEventModifierFlags::control);
    desktop.mouseUp(centre(desktop.frame(window)));
    click({50, 50}, MouseButton::right);
    // 2.5 s covers one 2 s period of the ghost timer, so "tick" joins the other twelve sources.
    advance(2.5);
    EXPECT_EQ(listener.sources.size(), 13u);
    EXPECT_TRUE(std::ranges::count(listener.heard, "left down 400,600 control"));
}

TEST_F(WorkspaceTest, TheUserDragsAnotherApplicationsWindowWhileHoldingTheButton) {
    // The window will not shrink below 500 by 300, which the edge drag below runs into.
    uint32_t window =
        desktop.openWindow(notes, {.frame = {200, 100, 600, 400}, .quirks = {.minSize = CGSize{500, 300}}});
    desktop.activate(mail);
    Listener listener;
    listener.hear(notes, {"AXWindowMoved", "AXWindowResized"});

    // The title bar: the window follows the pointer, live, while the button is held.
    desktop.mouseDown({300, 110});
    EXPECT_EQ(desktop.frontmost(), notes);
    EXPECT_EQ(desktop.focusedWindow(notes), window);
    EXPECT_EQ(NSEvent::pressedMouseButtons(), 1u);
    desktop.mouseDragged({350, 160});
    // Dragging by (50, 50) moves the frame by the same amount while the button is still down.
    EXPECT_EQ(desktop.frame(window), (CGRect{250, 150, 600, 400}));
    // mouseLocation counts y up from the bottom: 900 - 160 = 740.
    EXPECT_EQ(NSEvent::mouseLocation(), (CGPoint{350, 740}));
    advance(0);
    EXPECT_EQ(listener.take(), (Strings{"left down 300,790", "activate Notes", "AXWindowMoved"}));
    desktop.mouseUp({350, 160});
    EXPECT_EQ(NSEvent::pressedMouseButtons(), 0u);

    // The right edge: the window narrows no further than it lets itself.
    desktop.mouseDown({848, 300});
    desktop.mouseDragged({500, 300});
    desktop.mouseUp({500, 300});
    EXPECT_EQ(desktop.frame(window), (CGRect{250, 150, 500, 400}));
    advance(0);
    EXPECT_EQ(listener.take(),
              (Strings{"left up 350,740", "left down 848,600", "AXWindowResized", "left up 500,600"}));

    // A press on the system's own window is the system's alone; the desktop still hears it.
    auto own = NSWindow::make({1000, 100, 200, 200}, NSWindowStyleMask::borderless);
    own->orderFrontRegardless();
    click({1100, 700});
    advance(0);
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(NSEvent::mouseLocation(), (CGPoint{1100, 200}));
}

TEST_F(WorkspaceTest, ADockClickActivatesUnhidesOrLaunchesButASecondaryClickDoesNothing) {
    // Safari is installed but not running; once launched it opens a "Start Page" window after 0.5
    // s.
    desktop.install({.bundleID = "com.apple.Safari",
                     .name = "Safari",
                     .bundlePath = "/Applications/Safari.app",
                     .reopenWindow = WindowSpec{.title = "Start Page"},
                     .reopenDelay = 0.5});
    desktop.launchDock({{.name = "Mail", .bundlePath = "/Applications/Mail.app"},
                        {.name = "Safari", .bundlePath = "/Applications/Safari.app"}});
    desktop.openWindow(mail, {});
    desktop.hide(mail);
    Listener listener;
    const CGPoint mailItem = centre(*desktop.dockItemFrame("Mail"));
    // A right click, a control-click and a press released over another item all leave Mail hidden
    // and behind; only the plain click then brings it forward.
    click(mailItem, MouseButton::right);
    click(mailItem, MouseButton::left, NSEventModifierFlags::control);
    desktop.mouseDown(mailItem);
    desktop.mouseUp(centre(*desktop.dockItemFrame("Safari")));  // released elsewhere
    EXPECT_NE(desktop.frontmost(), mail);
    click(mailItem);
    EXPECT_EQ(desktop.frontmost(), mail);

    click(centre(*desktop.dockItemFrame("Safari")));
    // At 0.3 s Safari is front with no window yet; 0.3 s more passes its 0.5 s reopen delay.
    advance(0.3);
    int32_t safari = desktop.frontmost();
    EXPECT_EQ(NSRunningApplication::withProcessIdentifier(safari)->localizedName(), "Safari");
    EXPECT_TRUE(desktop.windowNumbers(safari).empty());
    advance(0.3);  // the window it opens once launched
    ASSERT_EQ(desktop.windowNumbers(safari).size(), 1u);
    EXPECT_EQ(desktop.window(desktop.windowNumbers(safari)[0])->title, "Start Page");
    Strings notices;
    // Dropping the mouse-monitor lines leaves the workspace notices: Mail's unhide before its
    // activation, and Safari's listing before its launch and activation.
    std::ranges::copy_if(listener.heard, std::back_inserter(notices), [](const std::string& line) {
        return !line.starts_with("right") && !line.starts_with("left ");
    });
    EXPECT_EQ(notices,
              (Strings{"unhide Mail", "activate Mail", "listed Safari", "launch Safari", "activate Safari"}));
}

TEST_F(WorkspaceTest, InputAgesCountFromTheLastEventOfEachType) {
    const double now = platform.dispatch.now();
    // With no input yet, the age of the last key press equals the whole time since the clock's
    // start.
    EXPECT_EQ(
        CGEventSourceSecondsSinceLastEventType(kCGEventSourceStateCombinedSessionState, kCGEventKeyDown),
        now);
    desktop.keyDown(0, NSEventModifierFlags::command);
    EXPECT_EQ(NSEvent::currentModifierFlags() & 0x1C0000, NSEventModifierFlags::command);
    advance(2);
    click({10, 10});
    advance(0.5);
    auto age = [](CGEventType type) {
        return CGEventSourceSecondsSinceLastEventType(kCGEventSourceStateCombinedSessionState, type);
    };
    // The key press was 2 + 0.5 seconds ago; the click's press 0.5 s ago, which is also the latest
    // input of any kind.
    EXPECT_DOUBLE_EQ(age(kCGEventKeyDown), 2.5);
    EXPECT_DOUBLE_EQ(age(kCGEventLeftMouseDown), 0.5);
    EXPECT_DOUBLE_EQ(age(kCGAnyInputEventType), 0.5);
    EXPECT_EQ(NSEvent::currentModifierFlags(), 0u);

    // Once refused, adding a monitor yields no value, which Listener::monitor checks before
    // keeping it.
    desktop.refuseMonitors(true);
    EXPECT_FALSE(NSEvent::addGlobalMonitorForEvents(NSEventMask::leftMouseDown, [](const NSEvent&) {}));
}

TEST_F(WorkspaceTest, WindowsOpenAsTabsArriveLateAndMayReadAsNumberZero) {
    uint32_t first = desktop.openWindow(mail, {.frame = {100, 100, 600, 400}});
    // The tab takes the first window's frame and replaces it on screen; both report a tab count of
    // 2.
    uint32_t tab = desktop.openTab(first);
    EXPECT_NE(tab, first);
    EXPECT_EQ(desktop.frame(tab), desktop.frame(first));
    EXPECT_FALSE(desktop.isOnScreen(first));
    EXPECT_TRUE(desktop.isOnScreen(tab));
    EXPECT_EQ(desktop.window(first)->tabs, 2);
    EXPECT_EQ(desktop.window(tab)->tabs, 2);

    // appearsAfter keeps the window off screen until 0.5 s have passed.
    uint32_t late = desktop.openWindow(notes, {.appearsAfter = 0.5});
    EXPECT_FALSE(desktop.isOnScreen(late));
    advance(0.5);
    EXPECT_TRUE(desktop.isOnScreen(late));

    uint32_t zero = desktop.openWindow(notes, {.reportedNumber = 0u});
    // number starts at 99 so the check shows the call writes 0 rather than leaving it.
    uint32_t number = 99;
    EXPECT_EQ(_AXUIElementGetWindow(*desktop.windowElement(zero), &number), AXError::success);
    EXPECT_EQ(number, 0u);

    // An application that is starting refuses registrations for its first seconds.
    int32_t starting = desktop.launch({.name = "Slow", .refusesNotificationsFor = 11.45});
    std::optional<AXObserver> observer;
    AXObserverCreate(starting, Listener::axHeard, &observer);
    auto add = [&] {
        return AXObserverAddNotification(*observer, AXUIElementCreateApplication(starting), "AXWindowCreated",
                                         nullptr);
    };
    // Registrations are refused until 11.45 s: still at 11.4 s, accepted at 11.5 s.
    EXPECT_EQ(add(), AXError::cannotComplete);
    advance(11.4);
    EXPECT_EQ(add(), AXError::cannotComplete);
    advance(0.1);
    EXPECT_EQ(add(), AXError::success);
}

TEST_F(WorkspaceTest, IconsLocationsAndDisplayNamesOfApplications) {
    desktop.install(
        {.bundleID = "com.apple.Safari", .name = "Safari", .bundlePath = "/Applications/Safari.app"});
    int32_t bare = desktop.launch({.name = "Helper", .hasIcon = false});
    // Mail's icon carries its name; Helper, launched with hasIcon false, has none.
    EXPECT_EQ(NSRunningApplication::withProcessIdentifier(mail)->icon()->name(), "Mail");
    EXPECT_EQ(NSRunningApplication::withProcessIdentifier(bare)->icon(), nullptr);
    EXPECT_EQ(NSWorkspace::shared().iconForContentType(UTType::applicationBundle())->name(), "Application");
    EXPECT_EQ(NSWorkspace::shared().urlForApplication("com.apple.mail"), "file:///Applications/Mail.app/");
    auto safari = NSWorkspace::shared().urlForApplication("com.apple.Safari");
    ASSERT_TRUE(safari);
    EXPECT_EQ(FileManager::defaultManager().displayName(pathOfFileURL(*safari)), "Safari.app");
    EXPECT_EQ(NSWorkspace::shared().urlForApplication("com.example.none"), std::nullopt);
    // Percent escapes are decoded and the trailing slash dropped; a URL that is not a file URL
    // gives an empty path.
    EXPECT_EQ(pathOfFileURL("file:///Applications/Visual%20Studio%20Code.app/"),
              "/Applications/Visual Studio Code.app");
    EXPECT_EQ(pathOfFileURL("https://example.com/"), "");
}

TEST(Machine, TheBootTimeComesAsSixteenBytesOrTheQueryFails) {
    TestPlatform platform;
    Desktop desktop;
    desktop.setBootTime(1'700'000'000.25);
    unsigned char bytes[20];
    // Filling the buffer with 0xAA shows afterwards which bytes the call left untouched.
    std::memset(bytes, 0xAA, sizeof bytes);
    size_t length = sizeof bytes;
    ASSERT_EQ(sysctlbyname("kern.boottime", bytes, &length, nullptr, 0), 0);
    // The value fills 16 bytes, seconds then microseconds, the 0.25 s giving 250000; bytes 12 to
    // 15 must be zero and byte 16 keeps its fill.
    EXPECT_EQ(length, 16u);
    corvalen::timeval boot;
    std::memcpy(&boot, bytes, sizeof boot);
    EXPECT_EQ(boot.tv_sec, 1'700'000'000);
    EXPECT_EQ(boot.tv_usec, 250'000);
    EXPECT_EQ(bytes[12] | bytes[13] | bytes[14] | bytes[15], 0);  // padding
    EXPECT_EQ(bytes[16], 0xAA);                                   // nothing beyond

    length = 8;
    // An 8-byte buffer is too small for 16 bytes, so the call fails with ENOMEM.
    EXPECT_EQ(sysctlbyname("kern.boottime", bytes, &length, nullptr, 0), -1);
    EXPECT_EQ(errno, ENOMEM);
    length = 0;
    // A null buffer asks only for the size, which counts the terminating zero: the 7-character
    // model string plus 1.
    EXPECT_EQ(sysctlbyname("hw.model", nullptr, &length, nullptr, 0), 0);
    EXPECT_EQ(length, std::strlen("Mac14,2") + 1);
    // Once told to fail, the same query reports ENOENT even with a large enough length.
    desktop.failSysctl("kern.boottime", true);
    length = 16;
    EXPECT_EQ(sysctlbyname("kern.boottime", bytes, &length, nullptr, 0), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(HomeFolders, AreFreshTemporaryFoldersUnlessTheDemoChoosesOne) {
    std::filesystem::path home;
    {
        TestPlatform platform;
        // Each TestPlatform makes its own temporary home, distinct from the process's HOME.
        home = FileManager::defaultManager().homeDirectoryForCurrentUser();
        EXPECT_TRUE(std::filesystem::is_directory(home));
        const char* own = std::getenv("HOME");
        EXPECT_NE(home, std::filesystem::path(own ? own : ""));
        {
            TestPlatform inner;
            // A nested platform gets another home, and the outer one's returns once the inner
            // ends.
            EXPECT_NE(FileManager::defaultManager().homeDirectoryForCurrentUser(), home);
        }
        EXPECT_EQ(FileManager::defaultManager().homeDirectoryForCurrentUser(), home);
        // setHome creates the chosen folder, here inside the temporary home, and makes it the
        // reported home.
        setHome(home / "run" / "home");
        EXPECT_TRUE(std::filesystem::is_directory(home / "run" / "home"));
        EXPECT_EQ(FileManager::defaultManager().homeDirectoryForCurrentUser(), home / "run" / "home");
    }
    // Leaving the scope removes the temporary home and with it the chosen folder inside it.
    EXPECT_FALSE(std::filesystem::exists(home));
}
