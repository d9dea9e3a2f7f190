// What the user's events do once the event taps passed them: the desktop's windows and
// Dock answer the mouse, and every event goes to the application it is aimed at.

#include <algorithm>
#include <mutex>

#include "Platform/Desktop/DesktopState.h"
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

void press(State& s, CGPoint point, MouseButton button, uint64_t flags) {
    s.turnAway();
    const bool secondary = button == MouseButton::right || (flags & NSEventModifierFlags::control);
    if (uint64_t item = s.dockItemAt(point)) {
        if (!secondary) s.input.pressedDockItem = item;
        return;
    }
    Window* window = frontWindowAt(s, point);
    if (!window || secondary) return;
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
    // The Dock acts when the button comes up over the item it went down on.
    const uint64_t item = std::exchange(s.input.pressedDockItem, 0);
    if (item != 0 && !own && s.dockItemAt(point) == item && !(flags & NSEventModifierFlags::control))
        s.pressDockItem(*s.child(item));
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
            default: break;
        }
    }
    deliverOutbox(state);
}

}  // namespace corvalen::desktop
