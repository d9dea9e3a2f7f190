// What the user's events do once the event taps passed them: the desktop's windows and
// Dock answer the mouse, and every event goes to the application it is aimed at.

#include <algorithm>
#include <mutex>

#include "Platform/Desktop/DesktopState.h"
#include "Platform/Desktop/Keyboard.h"
#include "Platform/Views/Window.h"

namespace corvalen::desktop {

namespace {

constexpr CGFloat titleBar = 28, edgeGrip = 4;

Window* frontWindowAt(State& s, CGPoint point) {
    for (uint64_t serial : s.zOrder) {
        Window& window = s.windows.at(serial);
        if (s.isOnScreen(window) && window.setup.frame.contains(point)) return &window;
    }
    return nullptr;
}

// Near an edge of a resizable window the press grabs the edge; on the title bar it
// grabs the window.
std::optional<WindowDrag> grab(const Window& window, CGPoint point) {
    const CGRect& frame = window.setup.frame;
    const int horizontal = point.x < frame.minX() + edgeGrip    ? -1
                           : point.x >= frame.maxX() - edgeGrip ? 1
                                                                : 0;
    const int vertical = point.y < frame.minY() + edgeGrip ? -1 : point.y >= frame.maxY() - edgeGrip ? 1 : 0;
    const bool resizable = window.setup.resizable && !window.setup.quirks.keepsSize;
    if ((horizontal != 0 || vertical != 0) && resizable)
        return WindowDrag{window.serial, point, frame, horizontal, vertical};
    if (point.y < frame.minY() + titleBar) return WindowDrag{window.serial, point, frame};
    return std::nullopt;
}

bool shows(const WindowButtons& buttons, NSWindowButton button) {
    switch (button) {
        case NSWindowButton::closeButton: return buttons.close;
        case NSWindowButton::miniaturizeButton: return buttons.minimize;
        case NSWindowButton::zoomButton: return buttons.zoom;
    }
    return false;
}

// The title-bar button of the window under a point, where the window shows it and the
// desktop lets its buttons take the mouse.
std::optional<NSWindowButton> buttonAt(const State& s, const Window& window, CGPoint point) {
    if (!s.behaviour.titleBarButtons || State::isDesktop(window)) return std::nullopt;
    const CGRect& frame = window.setup.frame;
    const auto button = windowButtons::at({point.x - frame.minX(), point.y - frame.minY()});
    return button && shows(window.setup.buttons, *button) ? button : std::nullopt;
}

// What a click on a title-bar button does, as on a Mac: the green one takes a window that
// can be resized full screen, and back.
void clickButton(State& s, Window& window, NSWindowButton button) {
    switch (button) {
        case NSWindowButton::closeButton: s.close(window, true); break;
        case NSWindowButton::miniaturizeButton:
            if (window.setup.buttons.minimizeEnabled) s.setMinimized(window, true);
            break;
        case NSWindowButton::zoomButton:
            if (window.setup.resizable && !window.setup.quirks.keepsSize)
                s.setFullScreen(window, !window.setup.fullScreen);
            break;
    }
}

void press(State& s, CGPoint point, MouseButton button, uint64_t flags) {
    s.turnAway();
    const bool secondary = button == MouseButton::right || (flags & NSEventModifierFlags::control);
    if (uint64_t item = s.dockItemAt(point)) {
        if (!secondary) s.input.pressedDockItem = item;
        return;
    }
    Window* window = frontWindowAt(s, point);
    if (!window || secondary) return;
    // A title-bar button takes the press without bringing its window forward.
    if (auto pressed = buttonAt(s, *window, point)) {
        s.input.pressedButton = {window->serial, *pressed};
        return;
    }
    if (App* owner = s.app(window->pid); owner && owner->pid != s.ownPid) s.activate(*owner);
    s.raiseAndFocus(*window);
    s.input.drag = grab(*window, point);
}

// The grabbed edges follow the pointer as far as the window's limits let them; the
// edges opposite stay put, unless Option is held: then they move the other way, and
// the window keeps its centre.
CGRect dragged(const WindowDrag& drag, const WindowQuirks& quirks, CGPoint point, uint64_t flags) {
    const CGFloat dx = point.x - drag.start.x, dy = point.y - drag.start.y;
    const CGRect& from = drag.frame;
    if (drag.horizontal == 0 && drag.vertical == 0)
        return {from.minX() + dx, from.minY() + dy, from.width(), from.height()};
    const CGFloat both = (flags & NSEventModifierFlags::option) ? 2 : 1;
    const CGFloat width = from.width() + both * dx * drag.horizontal;
    const CGFloat height = from.height() + both * dy * drag.vertical;
    const CGSize size =
        desktop::clampedSize({std::max<CGFloat>(width, 1), std::max<CGFloat>(height, 1)}, quirks);
    auto origin = [&](CGFloat low, CGFloat extent, CGFloat newExtent, int grabbed) {
        if (grabbed == 0) return low;
        if (both == 2) return low + (extent - newExtent) / 2;
        return grabbed < 0 ? low + extent - newExtent : low;
    };
    return {origin(from.minX(), from.width(), size.width, drag.horizontal),
            origin(from.minY(), from.height(), size.height, drag.vertical), size.width, size.height};
}

void follow(State& s, CGPoint point, uint64_t flags) {
    Window* window = s.window(s.input.drag->window);
    if (!window || !window->open) {
        s.input.drag.reset();
        return;
    }
    const CGRect old = window->setup.frame;
    window->setup.frame = dragged(*s.input.drag, window->setup.quirks, point, flags);
    s.postFrameChange(*window, old);
}

void release(State& s, CGPoint point, uint64_t flags, bool own) {
    s.input.drag.reset();
    // A button acts when the press comes up over it.
    if (auto pressed = std::exchange(s.input.pressedButton, std::nullopt); pressed && !own) {
        Window* window = frontWindowAt(s, point);
        if (window && window->serial == pressed->first && buttonAt(s, *window, point) == pressed->second)
            clickButton(s, *window, pressed->second);
    }
    // The Dock acts when the button comes up over the item it went down on.
    const uint64_t item = std::exchange(s.input.pressedDockItem, 0);
    if (item != 0 && !own && s.dockItemAt(point) == item && !(flags & NSEventModifierFlags::control))
        s.pressDockItem(*s.child(item));
}

// The first enabled menu item of the application's menus, depth first in their order,
// whose command character is `key` and that opens a window.
const Child* menuItemWithKey(State& s, const std::vector<uint64_t>& parts, int32_t pid,
                             std::string_view key) {
    for (uint64_t serial : parts) {
        const Child* part = s.child(serial);
        if (!part || part->pid != pid) continue;
        auto character = part->attributes.find("AXMenuItemCmdChar");
        const bool matches = character != part->attributes.end() && character->second.string() == key;
        if (part->role == "AXMenuItem" && part->enabled && part->opensWindow && matches) return part;
        if (const Child* deeper = menuItemWithKey(s, part->children, pid, key)) return deeper;
    }
    return nullptr;
}

// The keys every Mac application answers, as the front application does when they
// reach it: Command with N, W, M, H or Q and no other modifier.
void answerStandardKey(State& s, const CGEvent& event) {
    constexpr uint64_t modifiers = NSEventModifierFlags::command | NSEventModifierFlags::shift |
                                   NSEventModifierFlags::option | NSEventModifierFlags::control;
    if (!s.behaviour.standardKeys || (event.flags & modifiers) != NSEventModifierFlags::command) return;
    App* front = s.app(s.frontmost);
    if (!front || !front->running || front->setup.policy != NSApplicationActivationPolicy::regular) return;
    Window* focused = s.window(front->focusedWindow);
    if (focused && !focused->open) focused = nullptr;
    const std::string key = keyCharacters(static_cast<uint16_t>(event.keyCode), 0).characters;
    if (key == "n") {
        if (const Child* item = menuItemWithKey(s, s.appChildren, front->pid, "N")) s.openWindowOf(*item);
    } else if (key == "w" && focused && focused->setup.buttons.close) {
        s.close(*focused, true);
    } else if (key == "m" && focused && focused->setup.buttons.minimize &&
               focused->setup.buttons.minimizeEnabled) {
        s.setMinimized(*focused, true);
    } else if (key == "h") {
        s.setHidden(*front, true);
    } else if (key == "q" && front->setup.bundleID != "com.apple.finder") {
        // The Finder has no Quit item: it always runs.
        s.askToQuit(*front);
    }
}

bool isClick(CGEventType type) {
    return type == CGEventType::leftMouseDown || type == CGEventType::leftMouseUp ||
           type == CGEventType::rightMouseDown || type == CGEventType::rightMouseUp;
}

bool isKey(CGEventType type) {
    return type == CGEventType::keyDown || type == CGEventType::keyUp || type == CGEventType::flagsChanged;
}

// The event as the application sees it, without a window (the application's own
// delivery adds its key window).
NSEvent appKitEvent(const State& s, const CGEvent& event) {
    const auto type = static_cast<NSEventType>(event.type);
    const CGPoint location = s.flipped(s.input.location);
    const double timestamp = static_cast<double>(event.timestamp) / 1e9;
    const auto code = static_cast<uint16_t>(event.keyCode);
    if (!isKey(event.type))
        return NSEvent(type, s.flipped(event.location), nullptr, 1, timestamp, event.flags);
    std::string ignoring = event.type == CGEventType::flagsChanged ? "" : event.characters;
    return NSEvent::keyEvent(type, location, event.flags, timestamp, nullptr, event.characters, ignoring,
                             event.autorepeat, code);
}

}  // namespace

// The system's windows above the normal level stand over every other application's
// window, those below it just above the desktop; the Dock stands over all but the
// highest.
std::optional<int> State::ownTargetAt(CGPoint point) {
    if (menuTracking) return 0;
    const CGPoint bottomLeft = flipped(point);
    auto ownAt = [&](auto admits) -> std::optional<int> {
        for (const OwnWindow& own : ownWindows)
            if (admits(own.level) && own.frame.contains(bottomLeft)) return own.number;
        return std::nullopt;
    };
    if (auto top = ownAt([](int level) { return level > NSWindowLevel::dock; })) return top;
    if (dockItemAt(point) != 0) return std::nullopt;
    if (auto above = ownAt([](int level) { return level >= NSWindowLevel::normal; })) return above;
    const Window* other = frontWindowAt(*this, point);
    if (other && !isDesktop(*other)) return std::nullopt;
    return ownAt([](int level) { return level < NSWindowLevel::normal; });
}

void deliverInput(State& state, const InputEvent& input) {
    {
        std::lock_guard lock(state.mutex);
        State& s = state;
        const CGEvent& event = input.event;
        const bool own = isKey(event.type) ? s.keysGoToOwnApplication() : input.aimedAtOwnWindow;
        auto delivered = std::make_shared<const NSEvent>(appKitEvent(s, event));
        if (own && (isKey(event.type) || isClick(event.type)))
            s.postings.push_back(OwnEvent{std::move(delivered), input.ownWindow});
        else if (!own)
            s.postings.push_back(UserEvent{std::move(delivered)});
        switch (event.type) {
            case CGEventType::leftMouseDown:
            case CGEventType::rightMouseDown:
                if (!own)
                    press(s, event.location,
                          event.type == CGEventType::leftMouseDown ? MouseButton::left : MouseButton::right,
                          event.flags);
                break;
            case CGEventType::leftMouseDragged:
                if (s.input.drag) follow(s, event.location, event.flags);
                break;
            case CGEventType::leftMouseUp: release(s, event.location, event.flags, own); break;
            case CGEventType::keyDown:
                if (!own) answerStandardKey(s, event);
                break;
            default: break;
        }
    }
    deliverOutbox(state);
}

}  // namespace corvalen::desktop
