// The user of the simulated desktop: the mouse, the keyboard, and the event taps that
// see both first.

#include <mutex>

#include "Platform/Clock.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Desktop/DesktopState.h"
#include "Platform/Desktop/Keyboard.h"
#include "Platform/Graphics/Unicode.h"

namespace corvalen {

using desktop::State;

namespace {

// The left button is bit 1 and every other button is bit 2, the same masks mouseDragged tests.
unsigned bit(MouseButton button) { return button == MouseButton::left ? 1 : 2; }

// Media time in whole nanoseconds, with the fraction truncated.
uint64_t mediaNanoseconds() { return static_cast<uint64_t>(CACurrentMediaTime() * 1e9); }

// The event as the hardware made it: the pointer, the buttons, the modifier keys and
// the input ages change at once, whatever the taps do with the event.
desktop::InputEvent made(State& s, CGEventType type, uint64_t flags, bool own) {
    const uint64_t now = mediaNanoseconds();
    // The passed flags replace the stored modifiers outright, and the time of this event type is
    // kept in seconds.
    s.input.modifiers = flags;
    s.input.lastEvent[type] = static_cast<double>(now) / 1e9;
    // clickState starts at 1. Key and flag-change events reset it to 0.
    return {.event = {.type = type,
                      .flags = flags,
                      .location = s.input.location,
                      .timestamp = now,
                      .clickState = 1},
            .aimedAtOwnWindow = own};
}

desktop::InputEvent keyEvent(State& s, CGEventType type, uint16_t code, uint64_t flags, bool isRepeat) {
    desktop::InputEvent input = made(s, type, flags, false);
    const desktop::KeyCharacters typed = desktop::keyCharacters(code, flags);
    input.event.keyCode = code;
    input.event.autorepeat = isRepeat;
    input.event.clickState = 0;
    // Flags added by the key's characters go on the event only. The state's modifiers keep the
    // flags as passed.
    input.event.flags |= typed.addedFlags;
    input.event.characters = typed.characters;
    return input;
}

}  // namespace

void Desktop::mouseDown(CGPoint point, MouseButton button, uint64_t flags) {
    desktop::InputEvent input;
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        s.input.location = point;
        s.input.buttons |= bit(button);
        const std::optional<int> own = s.ownTargetAt(point);
        // Records per button whether the press landed on an own window. A press elsewhere clears
        // that button's bit.
        s.input.ownPresses = own ? s.input.ownPresses | bit(button) : s.input.ownPresses & ~bit(button);
        input = made(s, button == MouseButton::left ? kCGEventLeftMouseDown : kCGEventRightMouseDown, flags,
                     own.has_value());
        // ownWindow is 0 when the press hit no own target.
        input.ownWindow = own.value_or(0);
    }
    // The event enters the tap pipeline after the lock is released.
    desktop::enterInput(*state_, std::move(input));
}

void Desktop::mouseDragged(CGPoint point) {
    desktop::InputEvent input;
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        s.input.location = point;
        const unsigned buttons = s.input.buttons;
        // When both buttons are down the left one counts. Buttons 3 gives held 1, 2 gives 2, and 0
        // falls back to a hit test at the point.
        const unsigned held = buttons & 1 ? 1 : buttons & 2;
        const bool own = held ? (s.input.ownPresses & held) != 0 : s.ownTargetAt(point).has_value();
        input = made(s,
                     buttons & 1   ? kCGEventLeftMouseDragged
                     : buttons & 2 ? kCGEventRightMouseDragged
                                   : kCGEventMouseMoved,
                     s.input.modifiers, own);
    }
    desktop::enterInput(*state_, std::move(input));
}

void Desktop::mouseUp(CGPoint point, MouseButton button, uint64_t flags) {
    desktop::InputEvent input;
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        s.input.location = point;
        // A release of a held button keeps the press's own-window record. A release without a
        // press is hit-tested at the point. The button's bit is cleared afterwards.
        const bool own = s.input.buttons & bit(button) ? (s.input.ownPresses & bit(button)) != 0
                                                       : s.ownTargetAt(point).has_value();
        s.input.buttons &= ~bit(button);
        input = made(s, button == MouseButton::left ? kCGEventLeftMouseUp : kCGEventRightMouseUp, flags, own);
    }
    desktop::enterInput(*state_, std::move(input));
}

void Desktop::keyDown(uint16_t code, uint64_t flags, bool isRepeat) {
    desktop::InputEvent input;
    {
        std::lock_guard lock(state_->mutex);
        input = keyEvent(*state_, kCGEventKeyDown, code, flags, isRepeat);
    }
    desktop::enterInput(*state_, std::move(input));
}

void Desktop::keyUp(uint16_t code, uint64_t flags) {
    desktop::InputEvent input;
    {
        std::lock_guard lock(state_->mutex);
        input = keyEvent(*state_, kCGEventKeyUp, code, flags, false);
    }
    desktop::enterInput(*state_, std::move(input));
}

void Desktop::flagsChanged(uint64_t flags) {
    desktop::InputEvent input;
    {
        std::lock_guard lock(state_->mutex);
        input = made(*state_, kCGEventFlagsChanged, flags, false);
        input.event.clickState = 0;
    }
    desktop::enterInput(*state_, std::move(input));
}

void Desktop::type(std::string_view text) {
    // Each code point is typed separately. Ones needing shift are wrapped in flag changes that
    // press and then release it.
    for (char32_t character : decodeUTF8(text)) {
        const std::string typed = encodeUTF8(std::u32string(1, character));
        if (auto stroke = desktop::keyTyping(character)) {
            const uint64_t flags = stroke->shift ? NSEventModifierFlags::shift : 0;
            if (stroke->shift) flagsChanged(flags);
            keyDown(stroke->keyCode, flags);
            keyUp(stroke->keyCode, flags);
            if (stroke->shift) flagsChanged(0);
            continue;
        }
        // No key types it: it comes as from an input method, under no key code of a key.
        for (CGEventType type : {kCGEventKeyDown, kCGEventKeyUp}) {
            desktop::InputEvent input;
            {
                std::lock_guard lock(state_->mutex);
                // Key code noKeyCode with no flags, and the characters are replaced by the code
                // point's own UTF-8.
                input = keyEvent(*state_, type, desktop::noKeyCode, 0, false);
                input.event.characters = typed;
            }
            desktop::enterInput(*state_, std::move(input));
        }
    }
}

void Desktop::refuseMonitors(bool refused) {
    std::lock_guard lock(state_->mutex);
    // Only records the refusal; it takes effect wherever monitorsRefused is read.
    state_->monitorsRefused = refused;
}

void Desktop::refuseEventTaps(bool refused) {
    std::lock_guard lock(state_->mutex);
    state_->pipeline.refused = refused;
}

void Desktop::restartOwnProcess() {
    std::lock_guard lock(state_->mutex);
    state_->pipeline.taps.clear();
    state_->pipeline.waiting.clear();
    state_->pipeline.current.reset();
    state_->pipeline.heldBy = 0;
    state_->pipeline.withCallback = false;
    state_->application = {};
    // Every application and key-focus field returns to its default except the generation, which is
    // bumped so it differs from any earlier one.
    state_->keyFocus = {.generation = state_->keyFocus.generation + 1};
}

std::size_t Desktop::eventTapCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->pipeline.taps.size();
}

bool Desktop::isEventTapEnabled(std::size_t index) const {
    std::lock_guard lock(state_->mutex);
    const auto& taps = state_->pipeline.taps;
    // An index past the end reports false rather than failing.
    return index < taps.size() && taps[index].enabled;
}

void Desktop::disableEventTap(std::size_t index, CGEventType reason) {
    uint64_t tap = 0;
    {
        std::lock_guard lock(state_->mutex);
        const auto& taps = state_->pipeline.taps;
        // An index past the end is ignored. The tap's id is read under the lock, and the tap is
        // disabled by id after the lock is released.
        if (index >= taps.size()) return;
        tap = taps[index].id;
    }
    desktop::disableTap(*state_, tap, reason);
}

std::vector<TappedEvent> Desktop::tappedEvents() const {
    std::lock_guard lock(state_->mutex);
    // Copies the recorded events into a new vector.
    return {state_->pipeline.tapped.begin(), state_->pipeline.tapped.end()};
}

}  // namespace corvalen
