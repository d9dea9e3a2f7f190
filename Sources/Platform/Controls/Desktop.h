#pragma once

// TEST CONTROL: not for application code.
//
// The simulated desktop behind the platform stand-in, and its controls for tests and
// the demo. Application code never includes this header: it talks to the desktop only
// through the platform calls (Accessibility, the window list, Spaces, screens, running
// applications, process focus).
//
// Setting up (a Desktop installs itself as the one the platform calls see, for its
// lifetime; make one per test, after the TestPlatform whose clock it runs on):
//     TestPlatform platform;
//     Desktop desktop;
//     uint32_t main = desktop.addDisplay({.name = "Studio", .frame = {0, 0, 2560, 1440}});
//     desktop.addDisplay({.frame = {2560, 0, 1920, 1080}});     // to its right
//     int32_t mail = desktop.launch({.bundleID = "com.apple.mail", .name = "Mail"});
//     uint32_t w = desktop.openWindow(mail, {.frame = {0, 25, 900, 700}, .title = "Inbox"});
//     AXUIElement element = *desktop.windowElement(w);
// Display frames are bottom-left platform coordinates; window frames are the global
// top-left coordinates Accessibility uses (origin at the first display's top left).
// Parts that are not windows (the Dock's items, a menu bar) come from addElement, with
// attributes of any value from setElementAttribute ("AXURL", "AXTitle", ...).
//
// Difficult applications (each Accessibility call costs its time on the caller's lane
// of the deterministic executor, so a hung application delays only its own queue):
//     desktop.setLatency(mail, 0.05);          // every Accessibility call takes 50 ms
//     desktop.setHung(mail, true);             // calls fail after the messaging timeout
//     desktop.setHung(mail, false);            // answers again from now on
//     desktop.hangFor(mail, 2.0);              // hangs now and answers again 2 s later
//     desktop.slowFor(mail, 0.3, 4.0);         // 300 ms a call for the next 4 s
//     desktop.failObserverCreation(mail, true);
//     desktop.refuseNotifications(mail, 3);    // first 3 registrations answer -25204
//     desktop.failCalls({.pid = mail, .kind = AXCallKind::copyAttribute, .name = "AXSize",
//                        .error = AXError::failure, .times = 1});
//     WindowSpec{.quirks = {.minSize = CGSize{500, 400}, .keepsSize = true,
//                           .originBounds = CGRect{0, 25, 2560, 1415},
//                           .writeDelay = 0.2, .staleReads = 1}}
// A call to a hung application made at the caller's time t waits for the hang's end or
// the call's messaging timeout, whichever comes first: answered at the end (after the
// latency, when that too fits before the timeout), otherwise failing at the timeout
// with kAXErrorCannotComplete; a call made after the end is answered at once. The same
// holds under the real executor, in real time. A slow spell ends alike: a call made
// after its end takes the application's usual time, however long the calls ahead of it
// on the caller's queue took.
// Windows that act on their own: moveWindow (the application moves or resizes it),
// closeWindow(w, /*notify*/ false), openWindows (a burst), setListed (drops out of
// "AXWindows"), moveToSpaces, setMinimized, setFullScreen. Malformed window-server
// answers: answerWindowServer and patchWindowEntry.
//
// Asserting what the system did: trail() lists every Accessibility call in order
// (element, attribute or action, value, the caller's time, queue label: the main
// queue's, empty for others, which the dispatch interface does not name); writes(w)
// only the attribute writes to window w, whose point() and size() give the values.
// focusCalls() lists the private process-focus calls, event records byte for byte.
//
// What the application hears besides Accessibility, as a Mac sends it (every delivery is
// a task of the observer's queue, the main queue for the workspace, made at the time of
// the change):
//   launch            the running-applications list gains it at once; DidLaunch once
//                     it has finished launching (finishLaunching for one that had not)
//   quit, terminate   the front passes on (below); the list loses it; DidTerminate
//                     (quitUnnoticed: the last two when the main queue next turns)
//   activate          DidActivate once per change of the front application, by any road:
//                     activate, "AXFrontmost", the process-focus calls, a click, the Dock,
//                     a Space switch, full screen. When the front application quits or
//                     hides, the application of the frontmost window shown comes forward
//                     first (none when no regular application shows a window)
//   hide, unhide      "AXApplicationHidden"/"AXApplicationShown", then DidHide/DidUnhide
//   switchSpace       ActiveSpaceDidChange, then the application of the new Space's front
//                     window comes forward; full screen switches Spaces the same way
//   displays          addDisplay, removeDisplay, moveDisplay and setVisibleFrame post the
//                     screen-parameters notice to the default center, `repeats` times
//                     `interval` apart (setScreenNoticeRepeats); an unplug says
//                     "AXWindowMoved" for each window it gathers, a move for each it carries
//   the Dock          launchDock(items) starts "com.apple.dock" with one list along the
//                     Dock's band (70 pt, on the first display) and an item per entry;
//                     setDockOrientation("left") writes "orientation" in the
//                     "com.apple.dock" defaults, moves the band (visible frames) and the
//                     items, and posts "com.apple.dock.prefchanged" to the distributed
//                     center and the screen-parameters notice; relaunchDock() quits it
//                     and starts it again with a new pid and new items
//   Mission Control   showOverview(kind, unlisted) posts "AXExposeShowAllWindows",
//                     "AXExposeShowFrontWindows" or "AXExposeShowDesktop" from the Dock;
//                     meanwhile no window is on screen and the unlisted ones are not in
//                     "AXWindows"; endOverview() posts "AXExposeExit"
//   refusals          AppSpec::refusesNotificationsFor: registrations answer -25204 for
//                     the application's first seconds
//   postWorkspaceNotice   any workspace notice, with a user info of the test's making
//
// The user (global top-left points, as the window server's events carry them):
//     desktop.mouseDown({400, 40}, MouseButton::left, NSEventModifierFlags::control);
//     desktop.mouseDragged({450, 80});
//     desktop.mouseUp({450, 80});
//     desktop.keyDown(0, NSEventModifierFlags::command);        // Command-A
//     desktop.keyUp(0, NSEventModifierFlags::command);
//     desktop.flagsChanged(0);                                   // every modifier let go
//     desktop.type("Maps");                                      // down and up per key, Shift around "M"
// Each event sets the pointer, the buttons, the modifier keys and the input ages at once
// (NSEvent::mouseLocation, pressedMouseButtons, currentModifierFlags,
// CGEventSourceSecondsSinceLastEventType). It then goes through the event taps
// (WindowServer/EventTap.h), one event at a time in the order made, each on the thread
// whose run loop serves it; what they pass goes on, with the flags they left, on the
// thread that passed it last (at once, on the caller's, when no tap takes it):
//   - keys go to the system while it is the front application, one of its menus is
//     open or its key window is a non-activating panel: on the main queue to its open
//     menus, else its local monitors, then its key window's first responder
//     (Views/Events.h); else to the global monitors;
//   - the mouse goes to the global monitors unless it is aimed at the system itself,
//     as the window server decides when the user acts: a press on one of its windows
//     that takes the mouse goes on the main queue to that window, as a click of
//     Controls/Pointer.h does (bringing the system forward unless the window is a
//     non-activating panel); its windows above the normal level stand over every other
//     application's window and, but for those above the Dock's level (20), under the
//     Dock; those below it stand just above the desktop. While one of its menus is
//     open, every press goes to the menus (AppKit/MenuState.h: a press outside them
//     closes them). Drags and the release of a held button go where its press went.
// A left press on another application's window activates the application and focuses the
// window; pressed on the title bar (its top 28 pt) and dragged, the window moves with
// the pointer; pressed within 4 pt of an edge or corner of a resizable window, the drag
// resizes it within its quirks (minimum, maximum, keepsSize), about its centre while the
// drag's events carry Option, each step saying "AXWindowMoved" and "AXWindowResized". A
// press anywhere but on the system's windows, and another application coming forward,
// take key status from the system's key window. A click on an application's Dock item
// activates it (unhiding it), or launches an installed one (install); an application
// that then shows no window opens its AppSpec::reopenWindow after its delay. A right or
// Control press activates nothing, on the Dock or on a window (it opens a menu there).
//
// A user at the desktop (configure(DesktopBehaviour), all off until turned on; the sample
// desktop turns each on, the sessions and most tests leave them off):
//   titleBarButtons   a left press and release on a title-bar button (Views/WindowButton.h:
//                     centres 14, 34 and 54 pt in, 14 pt down) of a window that shows it
//                     closes the window ("AXUIElementDestroyed"), minimizes it (when its
//                     minimize button is enabled) or takes a resizable one full screen and
//                     back; the press neither activates nor raises nor drags. The
//                     system's own titled windows answer the same (NSWindow::performClose,
//                     performMiniaturize, toggleFullScreen, as their style mask allows).
//                     Accessibility's "AXPress" of a button stays as it is (zoom fills the
//                     visible frame).
//   standardKeys      a key down the taps pass with Command alone, aimed at another
//                     regular application in front: N chooses its enabled menu item whose
//                     "AXMenuItemCmdChar" is "N" and that opens a window; W closes its
//                     focused window, M minimizes it (where it has those buttons); H hides
//                     the application; Q asks it to quit (AppSpec::quitDelay), but for the
//                     Finder, which has no Quit item.
//   dockShowsRunning  every running regular application with a bundle that no kept item
//                     names gets an application item (its "AXTitle" and "AXURL") after
//                     the kept ones, past an "AXSeparatorDockItem", in the order launched,
//                     and loses it when it quits; its press acts as a kept item's.
// Keys type what a US keyboard types (Views/Events.h); type() sends text that no key
// types under key code 0xFFFF, as an input method would.
//
// Event taps: tappedEvents() lists the events a tap's callback saw (the newest
// 100,000), as the taps left them (their flags, or swallowed). refuseEventTaps(true)
// makes CGEventTapCreate fail, as it does without Accessibility access
// (setTrusted(false)). disableEventTap(i) turns tap i (in the order events visit them)
// off as the window server does when its callback is too slow, and tells the callback
// kCGEventTapDisabledByTimeout.
//
// Tabs: openTab(w) opens a window of a new number on w's frame and takes w off screen
// (it stays in "AXWindows"); both show the group's tab count. Late windows:
// WindowSpec::appearsAfter, and ElementSpec::opensWindowAfter for a menu item's. A
// window element that reads as number 0: WindowSpec::reportedNumber. The Finder's
// desktop: openWindow(finder, WindowSpec::desktop(frame)). The machine: setBootTime,
// setOperatingSystem, setHardwareModel, failSysctl. Monitors the system refuses:
// refuseMonitors(true).
//
// Menu bars: addElement(app, {.role = "AXMenuBar"}), its "AXMenuBarItem"s, each with one
// "AXMenu" of "AXMenuItem"s, in the order added; titles and command characters through
// setElementAttribute ("AXTitle", "AXMenuItemCmdChar").
//
// The rest of the Mac: its processes (addProcess, quitAt, AppSpec::quitDelay), the
// system's own process (setOwnProcess, setEnvironment, setUserID), other processes'
// notices (postDistributedNotification), its folders (addFolder, addFile, alias,
// refuseMove; install and launch place bundles), the default browser and what the
// workspace opened (setDefaultBrowser, openedURLs). Login items: Controls/AppServices.h;
// the program's own bundle: Controls/MainBundle.h (its identifier) and
// Controls/BundleInfo.h (its description and location).
//
// A furnished desktop: SampleDesktop::furnish (Controls/SampleDesktop.h). Drawing it:
// ScreenRenderer::render(sceneOf(desktop)) (Controls/DesktopScene.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/AX/Accessibility.h"
#include "Platform/Desktop/DesktopRecords.h"
#include "Platform/Desktop/DesktopSpecs.h"
#include "Platform/Foundation/Installed.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Views/Events.h"

namespace corvalen {

namespace desktop {
struct State;
}

class Desktop {
public:
    Desktop();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    desktop::State& state() { return *state_; }

    // How far the desktop answers a user at it (DesktopBehaviour): title-bar buttons, the
    // standard keys, the running applications in the Dock. All off until turned on.
    void configure(DesktopBehaviour behaviour);

    // Displays, in screen-list order; the first added is the primary one.
    uint32_t addDisplay(DisplaySpec setup);
    void removeDisplay(uint32_t display);
    std::vector<uint64_t> spaces(uint32_t display) const;
    uint64_t currentSpace(uint32_t display) const;
    uint64_t addSpace(uint32_t display);
    void switchSpace(uint32_t display, uint64_t space);
    // The display's frame changes (bottom-left), and its windows move along with it.
    void moveDisplay(uint32_t display, CGRect frame);
    // A visible frame of the test's choosing (bottom-left); none follows the menu bar
    // and the Dock again.
    void setVisibleFrame(uint32_t display, std::optional<CGRect> visibleFrame);
    // How often each change of the screens is posted (at least once), and how far apart.
    void setScreenNoticeRepeats(int times, double interval);

    // Applications.
    int32_t launch(AppSpec setup);
    // An application on disk, not running, its bundle in the Mac's folders: the Dock and
    // NSWorkspace::openApplication launch it, the workspace knows its location.
    void install(AppSpec setup);
    void finishLaunching(int32_t pid);
    void quit(int32_t pid);
    // Quits with the workspace's lists still holding the application, terminated,
    // until the main queue next turns: what code on another thread may see.
    void quitUnnoticed(int32_t pid);
    void hide(int32_t pid);
    void unhide(int32_t pid);
    void activate(int32_t pid);
    // The application's element posts a notification of its own (the Dock's
    // "AXExposeShowAllWindows", say) to the observers registered for it.
    void post(int32_t pid, std::string notification);
    int32_t frontmost() const;
    // The applications running now in the order launched, each as described and with its
    // pid, the system's own process and the Dock among them; whether one is hidden.
    std::vector<AppSpec> runningApplications() const;
    bool isHidden(int32_t pid) const;
    // The process the system under test runs as.
    void setOwnProcess(int32_t pid);
    // The system's own process ended and the user starts it again: its event taps and
    // the events waiting for them go, and the application object starts afresh (not yet
    // launched, no delegate, no key window).
    void restartOwnProcess();
    // A workspace notice of the test's making, such as one whose application is missing.
    void postWorkspaceNotice(std::string name, CFTypeRef::Dictionary userInfo);

    // The Dock; each answers the Dock's pid.
    int32_t launchDock(std::vector<DockItemSpec> items);
    int32_t relaunchDock();
    // "bottom", "left" or "right".
    void setDockOrientation(std::string orientation);
    // Where the item of that name lies now (top-left); none without one.
    std::optional<CGRect> dockItemFrame(const std::string& name) const;

    // Mission Control, App Exposé or Show Desktop.
    void showOverview(OverviewKind kind, std::set<uint32_t> unlisted = {});
    void endOverview();

    // The user's mouse and keys, at global top-left points.
    void mouseDown(CGPoint point, MouseButton button = MouseButton::left, uint64_t flags = 0);
    void mouseDragged(CGPoint point);
    void mouseUp(CGPoint point, MouseButton button = MouseButton::left, uint64_t flags = 0);
    void keyDown(uint16_t code, uint64_t flags = 0, bool isRepeat = false);
    void keyUp(uint16_t code, uint64_t flags = 0);
    // The modifier keys held now.
    void flagsChanged(uint64_t flags);
    void type(std::string_view text);
    // Global monitors the system refuses from now on.
    void refuseMonitors(bool refused);

    // Event taps: the ones created, in the order events visit them.
    void refuseEventTaps(bool refused);
    std::size_t eventTapCount() const;
    bool isEventTapEnabled(std::size_t index) const;
    void disableEventTap(std::size_t index, CGEventType reason = kCGEventTapDisabledByTimeout);
    std::vector<TappedEvent> tappedEvents() const;

    // The machine: its boot time (seconds since 1970, microseconds in the fraction), its
    // system's version and build ("kern.osversion"), its model ("hw.model"), and a
    // system-information name whose query fails.
    void setBootTime(double secondsSince1970);
    double bootTime() const;
    void setOperatingSystem(NSOperatingSystemVersion version, std::string build);
    void setHardwareModel(std::string model);
    void failSysctl(std::string name, bool fails);

    // How an application answers Accessibility.
    void setLatency(int32_t pid, double seconds);
    // A hang with no end in sight, or its end now.
    void setHung(int32_t pid, bool hung);
    // A hang from now that ends `seconds` later, as the application's own work does.
    void hangFor(int32_t pid, double seconds);
    // Every call made within `seconds` from now takes `latency`, as the application's own
    // work slows it; later ones take its usual time again (setLatency).
    void slowFor(int32_t pid, double latency, double seconds);
    void failObserverCreation(int32_t pid, bool fails);
    void refuseNotifications(int32_t pid, int tries);
    void failCalls(AXFailure failure);
    // Whether the user allowed Accessibility, and how often the system was asked to prompt.
    void setTrusted(bool trusted);
    int trustPrompts() const;

    // Every Accessibility call made so far (the newest 100,000), in order; the attribute
    // writes to one window.
    std::vector<AXCall> trail() const;
    std::vector<AXCall> writes(uint32_t window) const;
    void clearTrail();

    // Windows, by window number.
    uint32_t openWindow(int32_t pid, WindowSpec setup);
    // The same under the number given while no window has it, as windows keep their
    // numbers when only the system under test restarts; else (and for 0) under the next
    // free one.
    uint32_t openWindow(int32_t pid, WindowSpec setup, uint32_t number);
    // A new tab of the window: answers its number, 0 when the window is gone.
    uint32_t openTab(uint32_t sibling);
    // A burst: the application opens one window every `interval` seconds, starting now,
    // on its own queue. Answers the numbers the windows will have.
    std::vector<uint32_t> openWindows(int32_t pid, std::vector<WindowSpec> windows, double interval);
    void closeWindow(uint32_t window, bool notify = true);
    void moveWindow(uint32_t window, CGRect frame);
    void setMinimized(uint32_t window, bool minimized);
    void setFullScreen(uint32_t window, bool fullScreen);
    void setTitle(uint32_t window, std::string title);
    void setTabs(uint32_t window, int tabs);
    void setQuirks(uint32_t window, WindowQuirks quirks);
    void moveToSpaces(uint32_t window, std::set<uint64_t> spaces);
    void setListed(uint32_t window, bool listed);
    void setOrderedIn(uint32_t window, bool orderedIn);
    void focus(uint32_t window);

    // The private process calls: strip the table, refuse the front-process call with a
    // non-zero code (0 accepts again), and read back every call made.
    void removeFramework(std::string path);
    void removeSymbol(std::string name);
    void refuseFrontProcess(int32_t code);
    std::vector<FocusCall> focusCalls() const;

    // The window server: a standing answer for one of its calls, by the call's name
    // ("CGWindowListCopyWindowInfo", "CGSCopyManagedDisplaySpaces", ...; a null value
    // answers nothing, no value goes back to the desktop's own answer), and a key of a
    // window's description replaced (a null value removes it).
    void answerWindowServer(std::string call, std::optional<CFTypeRef> answer);
    void patchWindowEntry(uint32_t window, std::string key, CFTypeRef value);

    // Parts of an application other than windows; answers the part's handle for
    // `parent` of its own parts. 0 when the application is not running.
    uint64_t addElement(int32_t pid, ElementSpec setup);
    // An attribute of a part, answered before its built-in ones ("AXURL", "AXTitle", ...).
    void setElementAttribute(uint64_t part, std::string name, CFTypeRef value);

    // Elements as the Accessibility interface would hand them out, made without a call.
    std::optional<AXUIElement> windowElement(uint32_t window) const;
    std::optional<AXUIElement> partElement(uint64_t part) const;

    // The kernel's processes (Darwin/LibProc.h): the running applications, with the
    // executables in their bundles (Contents/MacOS/<name>), the system's own process,
    // and these; answers the pid.
    int32_t addProcess(ProcessSpec setup);
    // The application quits at that media time, or when first looked at after it (by a
    // start-up that sleeps, say).
    void quitAt(int32_t pid, double time);
    // The system's own process: its environment (none removes the variable) and user.
    void setEnvironment(std::string name, std::optional<std::string> value);
    void setUserID(uint32_t uid);
    // Another process posts to the distributed center, with an object of any kind.
    void postDistributedNotification(std::string name, CFTypeRef object = nullptr);

    // The Mac's folders (Foundation/FileManager.h): folders, files and aliases (symbolic
    // links, such as "/Volumes/Macintosh HD" to "/"), listed in the order added, the
    // folders above made as needed; the bundles of installed and launched applications
    // join them. Nothing else is seen, except under the home folder, whose real files
    // are listed after them.
    void addFolder(const std::string& path);
    void addFile(const std::string& path);
    void alias(const std::string& path, const std::string& target);
    // Moving the item at that path fails.
    void refuseMove(const std::string& path);
    // The application that opens web addresses, by its bundle's path.
    void setDefaultBrowser(std::string bundlePath);
    // Every address handed to NSWorkspace::open, in order.
    std::vector<std::string> openedURLs() const;

    // Reading back.
    std::optional<WindowSpec> window(uint32_t window) const;
    CGRect frame(uint32_t window) const;
    // Where a full-screen window goes back to when it leaves full screen; none for a
    // window that is not full screen.
    std::optional<CGRect> frameAfterFullScreen(uint32_t window) const;
    bool isOnScreen(uint32_t window) const;
    std::vector<uint32_t> windowNumbers(int32_t pid) const;
    // Every open window of every application, front to back.
    std::vector<uint32_t> windowOrder() const;
    std::optional<uint32_t> focusedWindow(int32_t pid) const;

private:
    void flush();
    // The newest desktop alive is the one the platform calls see (desktop::current()).
    StateInstallation<desktop::State> installation_;
    const std::shared_ptr<desktop::State> state_ = installation_.shared();
};

}  // namespace corvalen
