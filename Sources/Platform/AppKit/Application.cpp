/*
 * Carries key and mouse events the user aims at the system to the process's one NSApplication and
 * its windows and views, and keeps the application's delegate, policy, launch and termination
 * flags in the desktop state under its lock. Key events go to open menus, else through local
 * monitors in the order they were added, then to the key window. A mouse press hit-tests the
 * deepest visible view and records it so the matching release returns there; title-bar buttons are
 * tracked apart. Handling keeps a stack of events in progress for currentEvent. Each entry point
 * that drives events or the run loop first checks for the main queue.
 */
#include "Platform/AppKit/Application.h"

#include <mutex>
#include <utility>

#include "Platform/AppKit/ApplicationState.h"
#include "Platform/AppKit/MenuState.h"
#include "Platform/Desktop/DesktopState.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Views/Action.h"
#include "Platform/Views/Window.h"
#include "Platform/Views/WindowButton.h"

namespace corvalen {

namespace {

void requireMainThread() { dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main())); }

// Copies every field except the window, which becomes the current key window; with no key window
// the event has none, and sendEvent then drops it.
NSEvent inWindow(const NSEvent& event, NSWindow* window) {
    return NSEvent::keyEvent(event.type(), event.locationInWindow(), event.modifierFlags(), event.timestamp(),
                             window, event.characters(), event.charactersIgnoringModifiers(),
                             event.isARepeat(), event.keyCode());
}

// The event stands as the application's current event while it is handled.
class Handling {
public:
    // The constructor pushes and the destructor pops, so nested handling keeps the innermost event
    // on top; the empty checks cover a stack emptied meanwhile.
    explicit Handling(const NSEvent& event) { desktop::Locked()->application.currentEvents.push_back(event); }
    ~Handling() {
        desktop::Locked locked;
        if (!locked->application.currentEvents.empty()) locked->application.currentEvents.pop_back();
    }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;

    // Used after a local monitor passes on a changed event, so currentEvent reports what later
    // monitors and the window receive.
    void replace(const NSEvent& event) {
        desktop::Locked locked;
        if (!locked->application.currentEvents.empty()) locked->application.currentEvents.back() = event;
    }
};

// The views that took the latest press of the left and of the right button: their
// release goes there, wherever the pointer is by then.
std::weak_ptr<NSView>& pressedView(NSEventType type) {
    // One slot per button, shared by every call; held weakly, so a view destroyed between press
    // and release is dropped and release answers null.
    static std::weak_ptr<NSView> left;
    static std::weak_ptr<NSView> right;
    // Only right presses and releases use the right slot; every other type, including left ones,
    // uses the left.
    return type == NSEventType::rightMouseDown || type == NSEventType::rightMouseUp ? right : left;
}

bool isPress(NSEventType type) {
    return type == NSEventType::leftMouseDown || type == NSEventType::rightMouseDown;
}

NSWindow* windowNumbered(int number) {
    for (NSWindow* window : NSWindow::allWindows())
        if (window->windowNumber() == number) return window;
    return nullptr;
}

// Converts the window point into the view's own space and rejects hidden views, which also hides
// their subtrees. Subviews are tried last first, so the topmost of overlapping siblings wins; the
// view itself answers when no subview holds the point.
NSView* deepestAt(NSView& view, CGPoint pointInWindow) {
    if (view.isHidden() || !view.bounds().contains(view.convertPoint(pointInWindow, nullptr))) return nullptr;
    for (auto subview = view.subviews().rbegin(); subview != view.subviews().rend(); ++subview)
        if (NSView* found = deepestAt(**subview, pointInWindow)) return found;
    return &view;
}

// The event at the same moment, in the window's coordinates.
NSEvent mouseIn(const NSEvent& event, NSWindow& window) {
    // Here locationInWindow holds a screen point; subtracting the frame origin gives window
    // coordinates. A frame at (100, 200) and a point at (150, 260) give (50, 60).
    const CGPoint screenPoint = event.locationInWindow();
    const CGPoint location{screenPoint.x - window.frame().minX(), screenPoint.y - window.frame().minY()};
    return NSEvent(event.type(), location, &window, event.clickCount(), event.timestamp(),
                   event.modifierFlags());
}

// The title-bar button a press went down on: it acts when the press comes up over it.
struct PressedButton {
    // Weak, so a window closed before the release is not kept alive; the release then clicks
    // nothing.
    std::weak_ptr<NSWindow> window;
    NSWindowButton button = NSWindowButton::closeButton;
};
std::optional<PressedButton>& pressedButton() {
    static std::optional<PressedButton> pressed;
    return pressed;
}

// The button of a titled window's title bar under a point (window coordinates), while
// the desktop lets title-bar buttons take the mouse. A titled window shows all three; the
// style mask decides which of them act.
std::optional<NSWindowButton> titleBarButton(const NSWindow& window, CGPoint pointInWindow) {
    if (!(window.styleMask() & NSWindowStyleMask::titled) || !desktop::Locked()->behaviour.titleBarButtons)
        return std::nullopt;
    // y is measured down from the window's top: in a 300-high window, a point at y 290 lies 10
    // below the top edge.
    return windowButtons::at({pointInWindow.x, window.frame().height() - pointInWindow.y});
}

void clickTitleBarButton(NSWindow& window, NSWindowButton button) {
    switch (button) {
        case NSWindowButton::closeButton: window.performClose(nullptr); break;
        case NSWindowButton::miniaturizeButton: window.performMiniaturize(nullptr); break;
        // The zoom button toggles full screen rather than zooming.
        case NSWindowButton::zoomButton: window.toggleFullScreen(nullptr); break;
    }
}

// Whether the release ended a press on a title-bar button, which then acts when the
// release is over that same button.
bool releaseTitleBarButton(const NSEvent& event) {
    // Only a left release ends a button press. The exchange clears the record, so a second release
    // finds none. The answer is true even when the button does not act, so that release reaches no
    // view.
    if (event.type() != NSEventType::leftMouseUp || !pressedButton()) return false;
    const PressedButton pressed = *std::exchange(pressedButton(), std::nullopt);
    auto window = pressed.window.lock();
    if (window && window->isVisible() &&
        titleBarButton(*window, mouseIn(event, *window).locationInWindow()) == pressed.button)
        clickTitleBarButton(*window, pressed.button);
    return true;
}

// A press on a window of an inactive application brings the application forward, unless
// the window is a non-activating panel, and makes the window key where it can be. The
// view under the pointer acts on it only when the window was key or the application
// active already, or when it accepts the first mouse.
NSView* press(NSWindow& window, const NSEvent& event) {
    // Keeps the window alive while activation, makeKey or the view's handler may close it.
    auto keepWindow = window.shared_from_this();
    const NSEvent down = mouseIn(event, window);
    // The title bar's buttons take a press without bringing the window forward.
    if (auto button = titleBarButton(window, down.locationInWindow());
        button && down.type() == NSEventType::leftMouseDown) {
        pressedButton() = PressedButton{keepWindow, *button};
        return nullptr;
    }
    NSView* view = appkit::viewAt(window, down.locationInWindow());
    NSApplication& application = NSApplication::shared();
    // Example: inactive application, window not key, view refusing the first mouse: the window
    // still comes forward and becomes key, but the view gets nothing.
    const bool firstMouse = !application.isActive() && !window.isKeyWindow();
    const bool acts = view && (!firstMouse || view->acceptsFirstMouse(&down));
    if (!application.isActive() && !(window.styleMask() & NSWindowStyleMask::nonactivatingPanel))
        application.activateIgnoringOtherApps(true);
    const auto* panel = dynamic_cast<const NSPanel*>(&window);
    // A panel that becomes key only if needed keeps its key status as it is.
    if (!panel || !panel->becomesKeyOnlyIfNeeded) window.makeKey();
    if (!acts) return nullptr;
    auto keepView = view->shared_from_this();
    // Recorded before mouseDown, so the release reaches this view wherever the pointer goes;
    // keepView holds it through the call.
    pressedView(event.type()) = keepView;
    Handling handling(down);
    if (down.type() == NSEventType::leftMouseDown)
        view->mouseDown(down);
    else
        view->rightMouseDown(down);
    return view;
}

NSView* release(const NSEvent& event) {
    // Emptying the slot lets each press receive at most one release; a view outside any window
    // answers null.
    auto view = std::exchange(pressedView(event.type()), {}).lock();
    NSWindow* window = view ? view->window() : nullptr;
    if (!window) return nullptr;
    const NSEvent up = mouseIn(event, *window);
    Handling handling(up);
    if (up.type() == NSEventType::leftMouseUp)
        view->mouseUp(up);
    else
        view->rightMouseUp(up);
    return view.get();
}

// The local monitors that take the event, in the order they were added.
std::vector<desktop::LocalMonitor> monitorsFor(const NSEvent& event) {
    // Copies the matching monitors so the lock is released before any handler runs; receive skips
    // those unregistered since.
    desktop::Locked locked;
    std::vector<desktop::LocalMonitor> taking;
    for (const desktop::LocalMonitor& monitor : locked->localMonitors)
        if (monitor.mask & NSEventMask::from(event.type())) taking.push_back(monitor);
    return taking;
}

}  // namespace

NSApplication& NSApplication::shared() {
    // The inner lambda runs once, so the action receiver is installed only on the first call.
    static NSApplication& application = []() -> NSApplication& {
        static NSApplication made;
        setUntargetedActionReceiver([] { return &NSApplication::shared(); });
        return made;
    }();
    return application;
}

ActionMethod NSApplication::actionMethod(std::string_view selector) {
    // The application answers "terminate:" itself, before the delegate is asked.
    if (selector == "terminate:") return [this](NSObject* sender) { terminate(sender); };
    if (auto* object = dynamic_cast<NSObject*>(delegate().get())) return object->actionMethod(selector);
    return NSResponder::actionMethod(selector);
}

std::shared_ptr<NSApplicationDelegate> NSApplication::delegate() const {
    return desktop::Locked()->application.delegate.lock();
}

void NSApplication::setDelegate(std::weak_ptr<NSApplicationDelegate> delegate) {
    desktop::Locked()->application.delegate = std::move(delegate);
}

bool NSApplication::setActivationPolicy(NSApplicationActivationPolicy policy) {
    desktop::Locked locked;
    locked->application.policy = policy;
    // The process's own desktop app, when there is one, takes the policy too; the answer is always
    // true.
    if (desktop::App* own = locked->app(locked->ownPid)) own->setup.policy = policy;
    return true;
}

NSApplicationActivationPolicy NSApplication::activationPolicy() const {
    desktop::Locked locked;
    // The own app's setup wins over the application's fallback policy.
    if (desktop::App* own = locked->app(locked->ownPid)) return own->setup.policy;
    return locked->application.policy;
}

void NSApplication::run() {
    requireMainThread();
    bool launching = false;
    {
        desktop::Locked locked;
        appkit::ApplicationState& application = locked->application;
        // A second run while running, or any run after terminate, returns at once.
        if (application.running || application.terminated) return;
        application.running = true;
        // launched is never reset, so didFinishLaunching is told only once even if run is called
        // again. The lock is released before the delegate runs, so it can call back into the
        // application.
        launching = !std::exchange(application.launched, true);
    }
    setUntargetedActionReceiver([] { return &NSApplication::shared(); });
    if (launching) {
        const NSNotification launched{.name = NSApplicationDidFinishLaunchingNotification};
        if (auto told = delegate()) told->applicationDidFinishLaunching(launched);
        NotificationCenter::default_().post(launched);
    }
    RunLoop::main().run();
}

bool NSApplication::isRunning() const { return desktop::Locked()->application.running; }

void NSApplication::terminate(NSObject*) {
    requireMainThread();
    // The exchange makes terminate act once. running is cleared only after the delegate and
    // observers are told, so they still see isRunning true.
    if (std::exchange(desktop::Locked()->application.terminated, true)) return;
    const NSNotification terminating{.name = NSApplicationWillTerminateNotification};
    if (auto told = delegate()) told->applicationWillTerminate(terminating);
    NotificationCenter::default_().post(terminating);
    desktop::Locked()->application.running = false;
    RunLoop::main().stop();
}

void NSApplication::activateIgnoringOtherApps(bool) {
    std::shared_ptr<desktop::State> state = desktop::current();
    int32_t own = 0;
    {
        std::lock_guard lock(state->mutex);
        // The own pid is read under the mutex, and changeApp is called after the lock is released.
        own = state->ownPid;
    }
    desktop::changeApp(*state, own, [](desktop::State& s, desktop::App& app) { s.activate(app); });
}

bool NSApplication::isActive() const {
    desktop::Locked locked;
    // An own pid of 0 means the desktop runs no process as this one, so the application is never
    // active.
    return locked->ownPid != 0 && locked->frontmost == locked->ownPid;
}

std::optional<NSEvent> NSApplication::currentEvent() const {
    desktop::Locked locked;
    const auto& events = locked->application.currentEvents;
    if (events.empty()) return std::nullopt;
    return events.back();
}

NSWindow* NSApplication::keyWindow() const { return NSWindow::keyWindow(); }

void NSApplication::sendEvent(const NSEvent& event) {
    if (NSWindow* window = event.window()) window->sendEvent(event);
}

namespace appkit {

void receive(NSEvent event) {
    requireMainThread();
    // Open menus take every key event; monitors and windows see none of it.
    if (!menus::shown().menus.empty()) {
        menus::track(event);
        return;
    }
    event = inWindow(event, NSWindow::keyWindow());
    Handling handling(event);
    std::shared_ptr<desktop::State> state = desktop::current();
    for (const desktop::LocalMonitor& monitor : monitorsFor(event)) {
        if (!desktop::isRegistered(*state, monitor.id)) continue;
        std::optional<NSEvent> passed = (*monitor.handler)(event);
        // A monitor answering no event swallows it: later monitors and the window see nothing.
        if (!passed) return;
        event = *passed;
        handling.replace(event);
    }
    NSApplication::shared().sendEvent(event);
}

NSView* receiveMouse(const NSEvent& event, int window) {
    requireMainThread();
    // A release goes only where its own press went.
    if (isPress(event.type())) {
        // A new press forgets any earlier press of that button and any title-bar press, so an old
        // press never gets this press's release.
        pressedView(event.type()).reset();
        pressedButton().reset();
    }
    if (!menus::shown().menus.empty()) {
        menus::track(event);
        return nullptr;
    }
    // Releases go first to a pending title-bar button, else to the view that took the press.
    if (!isPress(event.type())) return releaseTitleBarButton(event) ? nullptr : release(event);
    NSWindow* pressed = windowNumbered(window);
    // An unknown or hidden window takes no press.
    return pressed && pressed->isVisible() ? press(*pressed, event) : nullptr;
}

NSView* viewAt(NSWindow& window, CGPoint pointInWindow) {
    // The user aims at what the window shows, which it laid out before it drew.
    window.layoutIfNeeded();
    // A window without content view hits nothing.
    return window.contentView() ? deepestAt(*window.contentView(), pointInWindow) : nullptr;
}

void noteWindows() {
    std::vector<desktop::OwnWindow> taking;
    // Keeps the ordering orderedWindows gives; windows that ignore the mouse are left out, so the
    // desktop sends them no mouse events.
    for (const NSWindow* window : NSWindow::orderedWindows())
        if (!window->ignoresMouseEvents())
            taking.push_back(
                {.number = window->windowNumber(), .frame = window->frame(), .level = window->level()});
    desktop::Locked()->ownWindows = std::move(taking);
}

void loseKeyFocus(uint64_t generation) {
    {
        desktop::Locked locked;
        // The generation check ignores a call for a key status that a newer one replaced; the lock
        // is released before resignKey runs.
        if (!locked->keyFocus.window || locked->keyFocus.generation != generation) return;
    }
    if (NSWindow* key = NSWindow::keyWindow()) key->resignKey();
}

void noteKeyWindow(const NSWindow* window) {
    desktop::Locked locked;
    desktop::KeyFocus& focus = locked->keyFocus;
    focus.window = window != nullptr;
    focus.panel = window && (window->styleMask() & NSWindowStyleMask::nonactivatingPanel);
    // The generation grows only when a window becomes key, so clearing key status leaves pending
    // loseKeyFocus calls able to match.
    if (window) ++focus.generation;
}

}  // namespace appkit

}  // namespace corvalen
