/*
 * Runs the event tap and turns what it sees into actions. `start` spawns a thread that creates the
 * tap, reports the outcome through a semaphore, and then runs its run loop. `handle` sorts each
 * event by its type. A key-down takes one copy of the shared state, offers the key first to the
 * shortcut editor, then to the Shift chord, then to resize mode, and last to the key map. Each key
 * it consumes is recorded in `swallowed`, so its key-up is dropped too. Actions go to the main
 * queue through `send`, and resize mode's deadline is the shared field this thread writes.
 */
#include "CorvalenWM/HotkeyTap.h"

#include <utility>

#include "CorvalenCore/Shortcuts.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Dispatch/Thread.h"

namespace corvalen {

namespace {

constexpr int64_t returnKey = 36, enterKey = 76, escapeKey = 53;
constexpr int64_t equalsKey = 24, minusKey = 27, keypadPlus = 69, keypadMinus = 78;

std::optional<Direction> arrow(int64_t code) {
    switch (code) {
        case 123: return Direction::left;
        case 124: return Direction::right;
        case 125: return Direction::down;
        case 126: return Direction::up;
        default: return std::nullopt;
    }
}

// What a key means while resize mode lasts; none ends the mode.
std::optional<KeyAction> resizeAction(int64_t code, CGEventFlags flags) {
    // An arrow with Command held is not a resize step: it ends the mode and then goes on to the
    // key map like any other key.
    if (auto direction = arrow(code); direction && !(flags & Shortcuts::commandMask))
        return KeyAction::resizeAlong(*direction);
    if (code == equalsKey || code == keypadPlus) return KeyAction::grow();
    if (code == minusKey || code == keypadMinus) return KeyAction::shrink();
    return std::nullopt;
}

}  // namespace

std::shared_ptr<HotkeyTap> HotkeyTap::make(std::function<void(const KeyAction&)> onAction) {
    return std::make_shared<HotkeyTap>(Token{}, std::move(onAction));
}

HotkeyTap::HotkeyTap(Token, std::function<void(const KeyAction&)> action) : onAction(std::move(action)) {}

bool HotkeyTap::start() {
    // A set port means the tap already exists, so calling this again is harmless.
    if (port) return true;
    DispatchSemaphore made(0);
    // The flag lives on the heap because the new thread writes it and the main thread reads it
    // after `wait` returns.
    auto result = std::make_shared<bool>(false);
    // The thread keeps the tap alive for as long as it serves it: the life of the process.
    Thread thread([self = shared_from_this(), result, made] { self->serve(result, made); });
    thread.setName(threadName);
    thread.setQualityOfService(DispatchQoS::userInteractive);
    thread.start();
    // The main thread blocks only until the thread has tried to make the tap, not while the tap
    // serves events.
    made.wait();
    return *result;
}

void HotkeyTap::serve(const std::shared_ptr<bool>& result, const DispatchSemaphore& made) {
    CFMachPortRef tap = CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionDefault,
                                         eventMask, &HotkeyTap::callback, this);
    // On refusal the thread ends and `port` stays null, so a later `start` can try again.
    if (!tap) return made.signal();
    port = tap;
    *result = true;
    RunLoop::current().add(CFMachPortCreateRunLoopSource(nullptr, tap, 0), RunLoopMode::common);
    CGEventTapEnable(tap, true);
    made.signal();
    // This call does not return while the tap is served, and that keeps the thread alive.
    RunLoop::current().run();
}

CGEventRef HotkeyTap::callback(CGEventTapProxy, CGEventType type, CGEventRef event, void* self) {
    // `self` is the `this` that `serve` passed when it created the tap.
    return static_cast<HotkeyTap*>(self)->handle(type, event);
}

CGEventRef HotkeyTap::handle(CGEventType type, CGEventRef event) {
    switch (type) {
        case kCGEventTapDisabledByTimeout:
        case kCGEventTapDisabledByUserInput:
            // The system switches the tap off when a callback is too slow or when the user
            // disables it; switching it back on keeps hotkeys working.
            if (port) CGEventTapEnable(port, true);
            return event;
        case kCGEventLeftMouseDown: return mouseDown(event);
        case kCGEventLeftMouseDragged: return mouseDragged(event);
        case kCGEventLeftMouseUp: return mouseUp(event);
        case kCGEventKeyDown: return keyDown(event);
        case kCGEventKeyUp:
            // A key-up whose key-down was swallowed is also swallowed, and the code is forgotten.
            return swallowed.erase(CGEventGetIntegerValueField(event, kCGKeyboardEventKeycode)) ? nullptr
                                                                                                : event;
        case kCGEventFlagsChanged: chord.flagsChanged(CGEventGetFlags(event)); return event;
        default: return event;
    }
}

CGEventRef HotkeyTap::keyDown(CGEventRef event) {
    const int64_t code = CGEventGetIntegerValueField(event, kCGKeyboardEventKeycode);
    const CGEventFlags flags = CGEventGetFlags(event);
    // A single snapshot per key-down keeps every check below consistent, and no lock is held while
    // the key is decided.
    const State copy = state.withLock([](const State& shared) { return shared; });

    // The shortcut editor records the key, also while tiling is paused.
    if (copy.learner) {
        swallowed.insert(code);
        DispatchQueue::main().async([learner = copy.learner, code, flags] { learner(code, flags); });
        return nullptr;
    }
    // The chord hears every key the editor does not take, before anything else is decided.
    const bool isRepeat = CGEventGetIntegerValueField(event, kCGKeyboardEventAutorepeat) != 0;
    // The chord hears the key even while tiling is paused, so its state is already up to date when
    // tiling resumes.
    const bool chordFired = chord.keyDown(code, flags, isRepeat);
    if (!copy.enabled) return event;

    const double now = CACurrentMediaTime();
    // Example: with `resizeUntil` at 105 and `now` at 103 the key is checked as a resize key; at
    // 106 it goes straight to the key map.
    if (now < copy.resizeUntil && resizeModeKey(code, flags, copy, now)) return nullptr;
    return match(event, code, flags, chordFired, copy, now);
}

bool HotkeyTap::resizeModeKey(int64_t code, CGEventFlags flags, const State& copy, double now) {
    if (auto action = resizeAction(code, flags)) {
        // Each resize key pushes the deadline another `resizeModeLength` seconds ahead of now.
        setResizeUntil(now + resizeModeLength);
        swallowed.insert(code);
        send(*action);
        return true;
    }
    setResizeUntil(0);
    send(KeyAction::resizeMode(false));
    // Return, Enter and Escape only end the mode; the resize shortcut pressed again ends
    // it without starting it anew, whatever the Workspace count.
    bool endsOnly = code == returnKey || code == enterKey || code == escapeKey ||
                    copy.keymap.command(code, flags, copy.workspaceKeys, maxWorkspaces) == Command::resize;
    if (endsOnly) swallowed.insert(code);
    return endsOnly;
}

CGEventRef HotkeyTap::match(CGEventRef event, int64_t code, CGEventFlags flags, bool chordFired,
                            const State& copy, double now) {
    std::optional<Command> command;
    // A Shift-tap command wins over the key's plain shortcut.
    if (chordFired) command = copy.keymap.shiftTapCommand(code, copy.workspaceKeys);
    if (!command) command = copy.keymap.command(code, flags, copy.workspaceKeys, copy.spaces);
    if (!command) return event;
    swallowed.insert(code);
    // The resize shortcut opens the mode's window at the same moment it is sent.
    if (*command == Command::resize) setResizeUntil(now + resizeModeLength);
    send(action(*command));
    return nullptr;
}

void HotkeyTap::endResizeTime() { setResizeUntil(0); }

void HotkeyTap::setResizeUntil(double time) {
    state.withLock([time](State& shared) { shared.resizeUntil = time; });
}

void HotkeyTap::send(const KeyAction& action) const {
    // `onAction` and the action are copied into the block, so the blocks run in the order the
    // events came.
    DispatchQueue::main().async([onAction = onAction, action] { onAction(action); });
}

}  // namespace corvalen
