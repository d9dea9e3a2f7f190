/*
 * Test controls over the shared desktop state. Each method locks the state's mutex and changes
 * displays, Spaces, applications, windows, elements or scripted failures through the state's own
 * helpers. Methods whose change posts something then call flush() after the lock is released, so
 * queued notifications reach their handlers with the state unlocked. Setters that only store a
 * flag or a value, and the readers, do not flush. Work deferred to a queue holds the state weakly
 * and does nothing once the state is gone.
 */
#include "Platform/Controls/Desktop.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

#include "Platform/Clock.h"
#include "Platform/Desktop/DesktopState.h"

namespace corvalen {

using desktop::App;
using desktop::ElementKey;
using desktop::ElementKind;
using desktop::Window;

namespace {

// The canonical form of a UUID text; none for text that is no UUID.
std::optional<std::string> canonicalUUID(const std::string& text) {
    // A UUID text must be exactly 36 characters, with hyphens at 8, 13, 18 and 23 and hex digits
    // everywhere else; any other shape gives none.
    if (text.size() != 36) return std::nullopt;
    std::string canonical = text;
    for (size_t i = 0; i < canonical.size(); ++i) {
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        char& c = canonical[i];
        if (hyphen != (c == '-') || (!hyphen && !std::isxdigit(static_cast<unsigned char>(c))))
            return std::nullopt;
        // Lower-case hex letters are upper-cased, so two texts that differ only in case give the
        // same canonical form.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return canonical;
}

std::string madeUUID(uint32_t id) {
    char text[40];
    // The id fills the last group as twelve upper-case hex digits, so display 3 ends in
    // "000000000003". The result is always 36 characters and passes canonicalUUID.
    std::snprintf(text, sizeof text, "5D4C3B2A-0000-4000-8000-%012X", id);
    return text;
}

}  // namespace

Desktop::Desktop() = default;
Desktop::~Desktop() = default;

void Desktop::configure(DesktopBehaviour behaviour) {
    {
        std::lock_guard lock(state_->mutex);
        state_->behaviour = behaviour;
        state_->showRunningInDock();
    }
    // Delivery comes after the lock's scope ends, so notification handlers run with the state
    // unlocked.
    flush();
}

// --- Displays

uint32_t Desktop::addDisplay(DisplaySpec setup) {
    uint32_t id;
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        // A given id is used as it is, and the counter only moves past it. With the counter at 2
        // and id 7 given, the next default id is 8.
        id = setup.id.value_or(s.nextDisplayID);
        s.nextDisplayID = std::max(s.nextDisplayID, id + 1);
        // A given UUID that is not well formed leaves the display without one, and without a given
        // UUID one is made from the id. The screen number is null when hasScreenNumber is off, the
        // given value when one is set, and otherwise the id itself. defaultVisible is true when no
        // visible frame was given, in which case the visible frame equals the frame.
        desktop::Display display{
            .id = id,
            .uuid = setup.hasUUID ? canonicalUUID(setup.uuid.value_or(madeUUID(id))) : std::nullopt,
            .name = setup.name,
            .frame = setup.frame,
            .visibleFrame = setup.visibleFrame.value_or(setup.frame),
            .screenNumber = !setup.hasScreenNumber ? nullptr
                            : setup.screenNumber   ? setup.screenNumber
                                                   : CFTypeRef(id),
            .defaultVisible = !setup.visibleFrame};
        // Every display gets at least one Space, even when spaces is 0 or negative. Space numbers
        // come from one counter shared by all displays.
        for (int i = 0; i < std::max(setup.spaces, 1); ++i) display.spaces.push_back(s.nextSpace++);
        // A new display starts on its first Space.
        display.currentSpace = display.spaces.front();
        s.displays.push_back(std::move(display));
        s.arrangeDock();
        s.postScreenParameters();
    }
    flush();
    return id;
}

// Windows on the display's Spaces go to the first remaining display, as the
// window server gathers them when a screen is unplugged, and say they moved.
void Desktop::removeDisplay(uint32_t id) {
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        auto gone = std::find_if(s.displays.begin(), s.displays.end(),
                                 [&](const desktop::Display& d) { return d.id == id; });
        // An unknown id changes nothing and posts nothing.
        if (gone == s.displays.end()) return;
        // The windows the display carries are gathered before the erase, since gone points into
        // displays and the erase invalidates it.
        const desktop::State::Carried gathered = s.carriedBy(*gone);
        std::set<uint64_t> goneSpaces(gone->spaces.begin(), gone->spaces.end());
        s.displays.erase(gone);
        s.arrangeDock();
        s.postScreenParameters();
        // With no display left, every window keeps its Spaces and frame.
        if (s.displays.empty()) return;
        CGRect home = s.topLeft(s.displays.front().visibleFrame);
        uint64_t homeSpace = s.displays.front().currentSpace;
        for (auto& [serial, window] : s.windows) {
            // Every window's setup is taken to hold a Space set here, since it is dereferenced
            // without a check.
            std::set<uint64_t>& spaces = *window.setup.spaces;
            bool onGoneSpace =
                std::erase_if(spaces, [&](uint64_t space) { return goneSpaces.contains(space); }) > 0;
            // A window that was only on removed Spaces lands on the first display's current Space.
            // A window also on a surviving Space just loses the removed ones: {4, 9} with 9
            // removed becomes {4}.
            if (onGoneSpace && spaces.empty()) spaces.insert(homeSpace);
        }
        // A full-screen window comes back out of full screen on a display that is there.
        for (desktop::Window* window : gathered.windowed) window->frameBeforeFullScreen.origin = home.origin;
        // Open windows keep their size, move to the top-left of the first display's visible frame,
        // and each posts a frame change measured against its old frame.
        for (desktop::Window* window : gathered.open) {
            CGRect old = window->setup.frame;
            window->setup.frame.origin = home.origin;
            s.postFrameChange(*window, old);
        }
    }
    flush();
}

std::vector<uint64_t> Desktop::spaces(uint32_t display) const {
    std::lock_guard lock(state_->mutex);
    auto* found = state_->display(display);
    // An unknown display gives an empty list.
    return found ? found->spaces : std::vector<uint64_t>{};
}

uint64_t Desktop::currentSpace(uint32_t display) const {
    std::lock_guard lock(state_->mutex);
    auto* found = state_->display(display);
    // An unknown display answers 0.
    return found ? found->currentSpace : 0;
}

uint64_t Desktop::addSpace(uint32_t display) {
    std::lock_guard lock(state_->mutex);
    auto* found = state_->display(display);
    if (!found) return 0;
    // The new Space goes last and is not switched to; an unknown display gives 0 and uses up no
    // Space number.
    found->spaces.push_back(state_->nextSpace++);
    return found->spaces.back();
}

void Desktop::switchSpace(uint32_t display, uint64_t space) {
    {
        std::lock_guard lock(state_->mutex);
        // An unknown display is ignored, though flush still runs.
        if (auto* found = state_->display(display)) state_->switchSpace(*found, space);
    }
    flush();
}

// --- Applications

int32_t Desktop::launch(AppSpec setup) {
    int32_t pid;
    {
        std::lock_guard lock(state_->mutex);
        // The pid is copied out while the lock is held, because the application record belongs to
        // the state.
        pid = state_->launch(std::move(setup)).pid;
    }
    flush();
    return pid;
}

void Desktop::finishLaunching(int32_t pid) {
    desktop::changeApp(*state_, pid, [](desktop::State& s, App& app) { s.finishLaunching(app); });
}

void Desktop::quit(int32_t pid) {
    desktop::changeApp(*state_, pid, [](desktop::State& s, App& app) { s.quit(app); });
}

void Desktop::quitUnnoticed(int32_t pid) {
    // Passing false keeps the quit from being announced now. listedAfterQuit keeps the application
    // in the lists until the deferred announcement below.
    bool quit = desktop::changeApp(*state_, pid, [](desktop::State& s, App& app) {
        s.quit(app, false);
        app.listedAfterQuit = true;
    });
    // Nothing is scheduled unless changeApp reported a change.
    if (!quit) return;
    std::weak_ptr<desktop::State> weak = state_;
    DispatchQueue::main().async([weak, pid] {
        auto state = weak.lock();
        if (!state) return;
        {
            std::lock_guard lock(state->mutex);
            App* app = state->app(pid);
            // The flag is checked and cleared under the lock, so the quit is announced at most
            // once, and not at all if the flag was cleared in the meantime.
            if (!app || !app->listedAfterQuit) return;
            app->listedAfterQuit = false;
            state->announceQuit(pid);
        }
        // Delivered after the lock is released, like flush().
        desktop::deliverOutbox(*state);
    });
}

void Desktop::hide(int32_t pid) {
    desktop::changeApp(*state_, pid, [](desktop::State& s, App& app) { s.setHidden(app, true); });
}

void Desktop::unhide(int32_t pid) {
    desktop::changeApp(*state_, pid, [](desktop::State& s, App& app) { s.setHidden(app, false); });
}

void Desktop::activate(int32_t pid) {
    desktop::changeApp(*state_, pid, [](desktop::State& s, App& app) { s.activate(app); });
}

void Desktop::post(int32_t pid, std::string notification) {
    desktop::changeApp(*state_, pid, [&](desktop::State& s, App& app) {
        // Posted on the application element, whose key carries serial 0.
        s.post({ElementKind::application, app.pid, 0}, std::move(notification));
    });
}

int32_t Desktop::frontmost() const {
    std::lock_guard lock(state_->mutex);
    return state_->frontmost;
}

std::vector<AppSpec> Desktop::runningApplications() const {
    std::lock_guard lock(state_->mutex);
    std::vector<AppSpec> running;
    for (const auto& [pid, app] : state_->apps) {
        if (!app.running) continue;
        running.push_back(app.setup);
        // The copy's pid is set from the map key, so each entry names its process whatever the
        // stored setup held.
        running.back().pid = pid;
    }
    return running;
}

bool Desktop::isHidden(int32_t pid) const {
    std::lock_guard lock(state_->mutex);
    App* app = state_->app(pid);
    // An unknown pid counts as not hidden.
    return app && app->hidden;
}

void Desktop::setOwnProcess(int32_t pid) {
    std::lock_guard lock(state_->mutex);
    state_->ownPid = pid;
}

void Desktop::setLatency(int32_t pid, double seconds) {
    std::lock_guard lock(state_->mutex);
    if (App* app = state_->app(pid)) app->latency = seconds;
}

void Desktop::setHung(int32_t pid, bool hung) {
    std::lock_guard lock(state_->mutex);
    App* app = state_->app(pid);
    if (!app) return;
    // Ending a hang keeps an end that has already passed. A hungUntil of 5 at time 8 stays 5, and
    // infinity at time 8 becomes 8.
    app->hungUntil =
        hung ? std::numeric_limits<double>::infinity() : std::min(app->hungUntil, CACurrentMediaTime());
}

void Desktop::hangFor(int32_t pid, double seconds) {
    std::lock_guard lock(state_->mutex);
    // The end is measured from now on the media clock and replaces any earlier hang, an indefinite
    // one included.
    if (App* app = state_->app(pid)) app->hungUntil = CACurrentMediaTime() + seconds;
}

void Desktop::slowFor(int32_t pid, double latency, double seconds) {
    std::lock_guard lock(state_->mutex);
    // The spell replaces any earlier one; its end is now plus the given seconds on the media
    // clock.
    if (App* app = state_->app(pid))
        app->slowSpell = {.latency = latency, .until = CACurrentMediaTime() + seconds};
}

void Desktop::failObserverCreation(int32_t pid, bool fails) {
    std::lock_guard lock(state_->mutex);
    if (App* app = state_->app(pid)) app->observerCreationFails = fails;
}

void Desktop::refuseNotifications(int32_t pid, int tries) {
    std::lock_guard lock(state_->mutex);
    // Replaces any earlier count; it does not add to it.
    if (App* app = state_->app(pid)) app->notificationRefusals = tries;
}

void Desktop::failCalls(AXFailure failure) {
    std::lock_guard lock(state_->mutex);
    // Scripted failures pile up in the order given; none is removed here.
    state_->failures.push_back(std::move(failure));
}

void Desktop::setTrusted(bool trusted) {
    std::lock_guard lock(state_->mutex);
    state_->trusted = trusted;
}

int Desktop::trustPrompts() const {
    std::lock_guard lock(state_->mutex);
    return state_->trustPrompts;
}

void Desktop::answerWindowServer(std::string call, std::optional<CFTypeRef> answer) {
    std::lock_guard lock(state_->mutex);
    // An absent answer erases the scripted one for that call name.
    if (answer)
        state_->windowServerAnswers[call] = *answer;
    else
        state_->windowServerAnswers.erase(call);
}

void Desktop::patchWindowEntry(uint32_t number, std::string key, CFTypeRef value) {
    std::lock_guard lock(state_->mutex);
    // Patches are kept per key, so a later patch of the same key replaces the earlier one.
    if (Window* window = state_->windowNumbered(number)) window->entryPatches[key] = value;
}

void Desktop::setElementAttribute(uint64_t part, std::string name, CFTypeRef value) {
    std::lock_guard lock(state_->mutex);
    if (desktop::Child* child = state_->child(part)) child->attributes[name] = value;
}

std::vector<AXCall> Desktop::trail() const {
    std::lock_guard lock(state_->mutex);
    return {state_->trail.begin(), state_->trail.end()};
}

std::vector<AXCall> Desktop::writes(uint32_t window) const {
    std::lock_guard lock(state_->mutex);
    std::vector<AXCall> writes;
    // Keeps only attribute writes aimed at that window, in the trail's order.
    for (const AXCall& call : state_->trail)
        if (call.kind == AXCallKind::setAttribute && call.window == window) writes.push_back(call);
    return writes;
}

void Desktop::clearTrail() {
    std::lock_guard lock(state_->mutex);
    state_->trail.clear();
}

// --- Windows

uint32_t Desktop::openWindow(int32_t pid, WindowSpec setup) { return openWindow(pid, std::move(setup), 0); }

uint32_t Desktop::openWindow(int32_t pid, WindowSpec setup, uint32_t number) {
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        App* app = s.app(pid);
        // An unknown or quit application answers 0 and opens nothing.
        if (!app || !app->running) return 0;
        // A requested number of 0, or one already taken, is replaced by the counter's value.
        // Asking for 12 when 12 exists and the counter is 15 gives 15; asking for a free 40 gives
        // 40 and moves the counter to 41.
        if (number == 0 || s.windowByNumber.contains(number)) number = s.nextWindowNumber;
        s.nextWindowNumber = std::max(s.nextWindowNumber, number + 1);
        s.open(*app, std::move(setup), number);
    }
    flush();
    return number;
}

// The numbers are taken now, so a test can name the windows before they exist.
std::vector<uint32_t> Desktop::openWindows(int32_t pid, std::vector<WindowSpec> windows, double interval) {
    std::vector<uint32_t> numbers;
    std::optional<DispatchQueue> queue;
    {
        std::lock_guard lock(state_->mutex);
        App* app = state_->app(pid);
        if (!app || !app->running) return {};
        // The numbers are reserved one after another under the lock, so no later call can take
        // them.
        for (size_t i = 0; i < windows.size(); ++i) numbers.push_back(state_->nextWindowNumber++);
        // The application's queue is copied out so asyncAfter is called without the lock held.
        queue = app->queue;
    }
    std::weak_ptr<desktop::State> weak = state_;
    for (size_t i = 0; i < windows.size(); ++i) {
        // Window i opens i intervals from now: with an interval of 0.5, three windows open at 0,
        // 0.5 and 1.0 seconds. An open is skipped if the application stopped running in the
        // meantime, and its reserved number is left unused.
        queue->asyncAfter(DispatchTime::now() + interval * static_cast<double>(i),
                          [weak, pid, setup = windows[i], number = numbers[i]] {
                              auto state = weak.lock();
                              if (!state) return;
                              {
                                  std::lock_guard lock(state->mutex);
                                  App* app = state->app(pid);
                                  if (app && app->running) state->open(*app, setup, number);
                              }
                              desktop::deliverOutbox(*state);
                          });
    }
    return numbers;
}

void Desktop::closeWindow(uint32_t number, bool notify) {
    {
        std::lock_guard lock(state_->mutex);
        // An unknown number is ignored; notify is handed on to the state's close.
        if (Window* window = state_->windowNumbered(number)) state_->close(*window, notify);
    }
    flush();
}

// The application moves or resizes its own window, and says so.
void Desktop::moveWindow(uint32_t number, CGRect frame) {
    {
        std::lock_guard lock(state_->mutex);
        Window* window = state_->windowNumbered(number);
        // A closed or unknown window posts nothing.
        if (!window || !window->open) return;
        CGRect old = window->setup.frame;
        // A window has no negative extent: shrunk past nothing, it is left with none.
        window->setup.frame = {
            frame.origin, {std::max<CGFloat>(frame.size.width, 0), std::max<CGFloat>(frame.size.height, 0)}};
        state_->postFrameChange(*window, old);
    }
    flush();
}

void Desktop::setMinimized(uint32_t number, bool minimized) {
    {
        std::lock_guard lock(state_->mutex);
        if (Window* window = state_->windowNumbered(number)) state_->setMinimized(*window, minimized);
    }
    flush();
}

void Desktop::setFullScreen(uint32_t number, bool fullScreen) {
    {
        std::lock_guard lock(state_->mutex);
        if (Window* window = state_->windowNumbered(number)) state_->setFullScreen(*window, fullScreen);
    }
    flush();
}

uint32_t Desktop::openTab(uint32_t sibling) {
    uint32_t number = 0;
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        Window* old = s.windowNumbered(sibling);
        App* app = old ? s.app(old->pid) : nullptr;
        // An unknown or closed sibling, or one whose owner is not running, gives 0.
        if (!old || !old->open || !app || !app->running) return 0;
        // The group id is drawn from the serial counter the first time the sibling gets a tab.
        if (old->tabGroup == 0) old->tabGroup = s.nextSerial++;
        const uint64_t group = old->tabGroup;
        old->orderedIn = false;
        WindowSpec setup = old->setup;
        setup.appearsAfter = 0;
        number = s.nextWindowNumber++;
        s.open(*app, setup, number);
        // The group is set only after the open, on the new window looked up again by its number.
        s.windowNumbered(number)->tabGroup = group;
        // Every tab's window has the group's tabs among its children.
        std::vector<Window*> tabs;
        for (auto& [serial, window] : s.windows)
            if (window.tabGroup == group && window.open) tabs.push_back(&window);
        for (Window* tab : tabs) {
            // Every open tab gets the group's size, so opening a third tab makes all three report
            // 3.
            tab->setup.tabs = static_cast<int>(tabs.size());
            s.rebuildChildren(*tab);
        }
    }
    flush();
    return number;
}

void Desktop::setTitle(uint32_t number, std::string title) {
    {
        std::lock_guard lock(state_->mutex);
        Window* window = state_->windowNumbered(number);
        if (!window) return;
        window->setup.title = std::move(title);
        // Only existence is checked, so a closed window still takes the title and posts
        // AXTitleChanged.
        state_->postForWindow(*window, "AXTitleChanged");
    }
    flush();
}

void Desktop::setTabs(uint32_t number, int tabs) {
    // Rebuilds the children of this one window only, and flushes nothing.
    std::lock_guard lock(state_->mutex);
    if (Window* window = state_->windowNumbered(number)) {
        window->setup.tabs = tabs;
        state_->rebuildChildren(*window);
    }
}

void Desktop::setQuirks(uint32_t number, WindowQuirks quirks) {
    std::lock_guard lock(state_->mutex);
    if (Window* window = state_->windowNumbered(number)) window->setup.quirks = quirks;
}

void Desktop::moveToSpaces(uint32_t number, std::set<uint64_t> spaces) {
    std::lock_guard lock(state_->mutex);
    // Replaces the window's whole Space set rather than adding to it.
    if (Window* window = state_->windowNumbered(number)) window->setup.spaces = std::move(spaces);
}

void Desktop::setListed(uint32_t number, bool listed) {
    std::lock_guard lock(state_->mutex);
    if (Window* window = state_->windowNumbered(number)) window->listed = listed;
}

void Desktop::setOrderedIn(uint32_t number, bool orderedIn) {
    std::lock_guard lock(state_->mutex);
    if (Window* window = state_->windowNumbered(number)) window->orderedIn = orderedIn;
}

void Desktop::focus(uint32_t number) {
    {
        std::lock_guard lock(state_->mutex);
        Window* window = state_->windowNumbered(number);
        // A closed or unknown window is neither raised nor focused.
        if (!window || !window->open) return;
        state_->raiseAndFocus(*window);
    }
    flush();
}

void Desktop::removeFramework(std::string path) {
    std::lock_guard lock(state_->mutex);
    state_->missingFrameworks.insert(std::move(path));
}

void Desktop::removeSymbol(std::string name) {
    std::lock_guard lock(state_->mutex);
    state_->missingSymbols.insert(std::move(name));
}

void Desktop::refuseFrontProcess(int32_t code) {
    std::lock_guard lock(state_->mutex);
    state_->frontProcessRefusal = code;
}

std::vector<FocusCall> Desktop::focusCalls() const {
    std::lock_guard lock(state_->mutex);
    return state_->focusCalls;
}

// Delivers whatever the state has queued; each caller calls it after its locked block has ended.
void Desktop::flush() { desktop::deliverOutbox(*state_); }

uint64_t Desktop::addElement(int32_t pid, ElementSpec setup) {
    std::lock_guard lock(state_->mutex);
    auto& s = *state_;
    App* app = s.app(pid);
    desktop::Child* parent = s.child(setup.parent);
    // Parent 0 means the application element itself. A nonzero parent must exist and belong to the
    // same pid; otherwise the answer is 0 and nothing is made.
    if (!app || !app->running || (setup.parent != 0 && (!parent || parent->pid != pid))) return 0;
    // The new element's window comes from its parent, and a top-level element gets window 0.
    ElementKey parentKey = parent ? ElementKey{ElementKind::child, pid, parent->serial}
                                  : ElementKey{ElementKind::application, pid, 0};
    uint64_t serial = s.makeChild({.pid = pid,
                                   .window = parent ? parent->window : 0,
                                   .parent = parentKey,
                                   .role = setup.role,
                                   .subrole = setup.subrole,
                                   .enabled = setup.enabled,
                                   .frame = setup.frame,
                                   .opensWindow = setup.opensWindow,
                                   .opensWindowAfter = setup.opensWindowAfter});
    // The serial is appended to the parent's children, or to the application's top-level list, in
    // the order added.
    if (parent)
        parent->children.push_back(serial);
    else
        s.appChildren.push_back(serial);
    return serial;
}

std::optional<AXUIElement> Desktop::windowElement(uint32_t number) const {
    std::lock_guard lock(state_->mutex);
    Window* window = state_->windowNumbered(number);
    if (!window) return std::nullopt;
    // Only existence is checked, so a closed window still gets an element.
    return AXUIElement::make({ElementKind::window, window->pid, window->serial});
}

std::optional<AXUIElement> Desktop::partElement(uint64_t part) const {
    std::lock_guard lock(state_->mutex);
    desktop::Child* child = state_->child(part);
    if (!child) return std::nullopt;
    return AXUIElement::make({ElementKind::child, child->pid, child->serial});
}

std::optional<WindowSpec> Desktop::window(uint32_t number) const {
    std::lock_guard lock(state_->mutex);
    Window* window = state_->windowNumbered(number);
    // A closed window gives none here, whereas frame() still answers its last frame.
    if (!window || !window->open) return std::nullopt;
    return window->setup;
}

CGRect Desktop::frame(uint32_t number) const {
    std::lock_guard lock(state_->mutex);
    Window* window = state_->windowNumbered(number);
    // An unknown number gives the null rectangle.
    return window ? window->setup.frame : CGRect::null();
}

std::optional<CGRect> Desktop::frameAfterFullScreen(uint32_t number) const {
    std::lock_guard lock(state_->mutex);
    Window* window = state_->windowNumbered(number);
    if (!window || !window->setup.fullScreen) return std::nullopt;
    // Only a window in full screen has an answer, and it comes from the state's windowedFrame.
    return state_->windowedFrame(*window);
}

bool Desktop::isOnScreen(uint32_t number) const {
    std::lock_guard lock(state_->mutex);
    Window* window = state_->windowNumbered(number);
    return window && state_->isOnScreen(*window);
}

std::vector<uint32_t> Desktop::windowNumbers(int32_t pid) const {
    std::lock_guard lock(state_->mutex);
    std::vector<uint32_t> numbers;
    // Each serial from windowsOf must be in windows, since at() throws for a missing one.
    for (uint64_t serial : state_->windowsOf(pid)) numbers.push_back(state_->windows.at(serial).number);
    return numbers;
}

std::vector<uint32_t> Desktop::windowOrder() const {
    std::lock_guard lock(state_->mutex);
    std::vector<uint32_t> numbers;
    // Numbers follow zOrder, and at() requires every serial listed there to exist in windows.
    for (uint64_t serial : state_->zOrder) numbers.push_back(state_->windows.at(serial).number);
    return numbers;
}

std::optional<uint32_t> Desktop::focusedWindow(int32_t pid) const {
    std::lock_guard lock(state_->mutex);
    App* app = state_->app(pid);
    // A focused serial whose window no longer exists gives none, as does an unknown pid.
    Window* focused = app ? state_->window(app->focusedWindow) : nullptr;
    if (!focused) return std::nullopt;
    return focused->number;
}

}  // namespace corvalen
