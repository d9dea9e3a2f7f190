#pragma once

#include <optional>
#include <string>

#include "CorvalenCore/Direction.h"

namespace corvalen {

// What a key press asks of the tiler, once the key map has matched it.
class KeyAction {
public:
    enum class Kind {
        focus,
        move,
        resizeMode,
        resizeAlong,
        switchSpace,
        sendToSpace,
        grow,
        shrink,
        close,
        hide,
        spotlight,
        normalize,
        launcher,
        help
    };

    // Focus the neighbouring window that way.
    static constexpr KeyAction focus(Direction direction) { return {Kind::focus, direction}; }
    // Move the focused window that way.
    static constexpr KeyAction move(Direction direction) { return {Kind::move, direction}; }
    // Enter (true) or leave (false) resize mode.
    static constexpr KeyAction resizeMode(bool on) {
        KeyAction action{Kind::resizeMode};
        action.on = on;
        return action;
    }
    // In resize mode, push the focused window's edge that way.
    static constexpr KeyAction resizeAlong(Direction direction) { return {Kind::resizeAlong, direction}; }
    // Go to the Workspace with this 0-based number.
    static constexpr KeyAction switchSpace(int space) { return {Kind::switchSpace, space}; }
    // Send the focused window to the Workspace with this 0-based number and go with it.
    static constexpr KeyAction sendToSpace(int space) { return {Kind::sendToSpace, space}; }
    static constexpr KeyAction grow() { return {Kind::grow}; }
    static constexpr KeyAction shrink() { return {Kind::shrink}; }
    static constexpr KeyAction close() { return {Kind::close}; }
    static constexpr KeyAction hide() { return {Kind::hide}; }
    // Toggle Focus mode.
    static constexpr KeyAction spotlight() { return {Kind::spotlight}; }
    // Even out the Workspace (Tidy).
    static constexpr KeyAction normalize() { return {Kind::normalize}; }
    // Open Summon.
    static constexpr KeyAction launcher() { return {Kind::launcher}; }
    // Open the Cheat Sheet.
    static constexpr KeyAction help() { return {Kind::help}; }

    constexpr Kind kind() const { return kindValue; }

    // The payload of `focus`, `move` and `resizeAlong`.
    constexpr std::optional<Direction> direction() const {
        if (kindValue == Kind::focus || kindValue == Kind::move || kindValue == Kind::resizeAlong)
            return directionValue;
        return std::nullopt;
    }
    // The payload of `resizeMode`.
    constexpr std::optional<bool> isOn() const {
        if (kindValue == Kind::resizeMode) return on;
        return std::nullopt;
    }
    // The payload of `switchSpace` and `sendToSpace`.
    constexpr std::optional<int> space() const {
        if (kindValue == Kind::switchSpace || kindValue == Kind::sendToSpace) return spaceValue;
        return std::nullopt;
    }

    // Payloads a case does not carry keep their initial values, so comparing every
    // field compares the case and its payload.
    friend constexpr bool operator==(const KeyAction&, const KeyAction&) = default;

private:
    constexpr KeyAction(Kind kind) : kindValue(kind) {}
    constexpr KeyAction(Kind kind, Direction direction) : kindValue(kind), directionValue(direction) {}
    constexpr KeyAction(Kind kind, int space) : kindValue(kind), spaceValue(space) {}

    Kind kindValue;
    Direction directionValue = Direction::left;
    bool on = false;
    int spaceValue = 0;
};

// The case name with its payload, as the command log prints it: "focus(left)",
// "switchSpace(2)", "resizeMode(true)", "grow".
std::string description(const KeyAction& action);

}  // namespace corvalen
