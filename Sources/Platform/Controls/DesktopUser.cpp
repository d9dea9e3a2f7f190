// The user of the simulated desktop: the mouse and the keyboard.

#include <algorithm>
#include <mutex>

#include "Platform/Clock.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/Pointer.h"
#include "Platform/Desktop/DesktopState.h"

namespace corvalen {

using desktop::State;
using desktop::Window;
using desktop::WindowDrag;

namespace {

constexpr CGFloat titleBar = 28, edgeGrip = 4;

unsigned bit(MouseButton button) { return button == MouseButton::left ? 1 : 2; }

// The event in the desktop's input state, and to the global monitors unless it is
// aimed at the system's own windows.
void record(State& s, NSEventType type, uint64_t flags, bool own, uint16_t keyCode = 0) {
    const double now = CACurrentMediaTime();
    s.input.modifiers = flags;
    s.input.lastEvent[static_cast<CGEventType>(type)] = now;
    if (!own)
        s.postings.push_back(
            desktop::UserEvent{NSEvent(type, s.flipped(s.input.location), nullptr, 1, now, flags, keyCode)});
}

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
    const int horizontal = point.x < frame.minX() + edgeGrip ? -1 : point.x >= frame.maxX() - edgeGrip ? 1 : 0;
    const int vertical = point.y < frame.minY() + edgeGrip ? -1 : point.y >= frame.maxY() - edgeGrip ? 1 : 0;
    const bool resizable = window.setup.resizable && !window.setup.quirks.keepsSize;
    if ((horizontal != 0 || vertical != 0) && resizable)
        return WindowDrag{window.serial, point, frame, horizontal, vertical};
    if (point.y < frame.minY() + titleBar) return WindowDrag{window.serial, point, frame};
    return std::nullopt;
}

void press(State& s, CGPoint point, MouseButton button, uint64_t flags) {
    const bool secondary = button == MouseButton::right || (flags & NSEventModifierFlags::control);
    if (uint64_t item = s.dockItemAt(point)) {
        if (!secondary) s.input.pressedDockItem = item;
        return;
    }
    Window* window = frontWindowAt(s, point);
    if (!window || secondary) return;
    if (desktop::App* owner = s.app(window->pid); owner && owner->pid != s.ownPid) s.activate(*owner);
    s.raiseAndFocus(*window);
    s.input.drag = grab(*window, point);
}

// The grabbed edges follow the pointer as far as the window's limits let them; the
// edges opposite stay put.
CGRect dragged(const WindowDrag& drag, const WindowQuirks& quirks, CGPoint point) {
    const CGFloat dx = point.x - drag.start.x, dy = point.y - drag.start.y;
    const CGRect& from = drag.frame;
    if (drag.horizontal == 0 && drag.vertical == 0) return {from.minX() + dx, from.minY() + dy, from.width(), from.height()};
    CGFloat minX = from.minX(), maxX = from.maxX(), minY = from.minY(), maxY = from.maxY();
    if (drag.horizontal < 0) minX += dx;
    if (drag.horizontal > 0) maxX += dx;
    if (drag.vertical < 0) minY += dy;
    if (drag.vertical > 0) maxY += dy;
    const CGSize size = desktop::clampedSize({std::max<CGFloat>(maxX - minX, 1), std::max<CGFloat>(maxY - minY, 1)}, quirks);
    return {drag.horizontal < 0 ? from.maxX() - size.width : from.minX(),
            drag.vertical < 0 ? from.maxY() - size.height : from.minY(), size.width, size.height};
}

void follow(State& s, CGPoint point) {
    Window* window = s.window(s.input.drag->window);
    if (!window || !window->open) {
        s.input.drag.reset();
        return;
    }
    const CGRect old = window->setup.frame;
    window->setup.frame = dragged(*s.input.drag, window->setup.quirks, point);
    s.postFrameChange(*window, old);
}

}  // namespace

// The system's windows live on the main thread; from elsewhere no press counts as theirs.
bool Desktop::aimedAtOwnWindow(CGPoint point) const {
    if (!DispatchQueue::main().isCurrent()) return false;
    CGPoint bottomLeft;
    {
        std::lock_guard lock(state_->mutex);
        bottomLeft = state_->flipped(point);
    }
    return Pointer::windowAt(bottomLeft) != nullptr;
}

void Desktop::mouseDown(CGPoint point, MouseButton button, uint64_t flags) {
    const bool own = aimedAtOwnWindow(point);
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        s.input.location = point;
        s.input.buttons |= bit(button);
        record(s, button == MouseButton::left ? NSEventType::leftMouseDown : NSEventType::rightMouseDown, flags, own);
        if (!own) press(s, point, button, flags);
    }
    flush();
}

void Desktop::mouseDragged(CGPoint point) {
    const bool own = aimedAtOwnWindow(point);
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        s.input.location = point;
        const unsigned buttons = s.input.buttons;
        record(s, buttons & 1   ? NSEventType::leftMouseDragged
                  : buttons & 2 ? NSEventType::rightMouseDragged
                                : NSEventType::mouseMoved,
               s.input.modifiers, own);
        if (s.input.drag && (buttons & 1)) follow(s, point);
    }
    flush();
}

void Desktop::mouseUp(CGPoint point, MouseButton button, uint64_t flags) {
    const bool own = aimedAtOwnWindow(point);
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        s.input.location = point;
        s.input.buttons &= ~bit(button);
        record(s, button == MouseButton::left ? NSEventType::leftMouseUp : NSEventType::rightMouseUp, flags, own);
        if (button == MouseButton::left) {
            s.input.drag.reset();
            // The Dock acts when the button comes up over the item it went down on.
            const uint64_t item = std::exchange(s.input.pressedDockItem, 0);
            if (item != 0 && !own && s.dockItemAt(point) == item && !(flags & NSEventModifierFlags::control))
                s.pressDockItem(*s.child(item));
        }
    }
    flush();
}

void Desktop::keyDown(uint16_t code, uint64_t flags) {
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        // A key goes to the front application: the monitors hear it unless that is the system.
        record(s, NSEventType::keyDown, flags, s.frontmost != 0 && s.frontmost == s.ownPid, code);
    }
    flush();
}

void Desktop::refuseMonitors(bool refused) {
    std::lock_guard lock(state_->mutex);
    state_->monitorsRefused = refused;
}

}  // namespace corvalen
