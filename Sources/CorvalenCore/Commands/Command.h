/*
 * Defines the keyboard commands, their fixed order and raw names, and the KeyAction each one asks
 * for. The enum order carries weight: EnumCases lists the cases by casting 0 to commandCount-1,
 * and rawValue indexes a parallel name table. The Workspace helpers rely on the nine go-to and the
 * nine move-to cases being contiguous and in number order. A Workspace command's 0-based number is
 * its offset from workspace1 or moveToWorkspace1. isActive drops Workspace commands beyond the
 * number of Workspaces in use, and action turns a command into what the tiler does.
 */
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvalenCore/Enumeration.h"
#include "CorvalenCore/KeyAction.h"

namespace corvalen {

// Everything a user can ask for from the keyboard. The declaration order is the
// order of every list, key lookup and clash search: where several commands
// qualify, the earlier one wins.
enum class Command {
    focusLeft,
    focusRight,
    focusUp,
    focusDown,
    moveLeft,
    moveRight,
    moveUp,
    moveDown,
    grow,
    shrink,
    resize,
    focusMode,
    tidy,
    close,
    workspace1,
    workspace2,
    workspace3,
    workspace4,
    workspace5,
    workspace6,
    workspace7,
    workspace8,
    workspace9,
    moveToWorkspace1,
    moveToWorkspace2,
    moveToWorkspace3,
    moveToWorkspace4,
    moveToWorkspace5,
    moveToWorkspace6,
    moveToWorkspace7,
    moveToWorkspace8,
    moveToWorkspace9,
    hide,
    summon,
    cheatSheet
};

// Must equal the number of enum cases: 14 window commands, 9 go-to, 9 move-to and 3 more make 35.
// EnumCases and the name table are both sized by it, so it must change whenever a case is added or
// removed.
inline constexpr std::size_t commandCount = 35;

// Workspaces in use unless the user adds more, and the most there can be.
inline constexpr int defaultWorkspaces = 3;
// Matches the nine go-to and nine move-to cases.
inline constexpr int maxWorkspaces = 9;

// Lets allCases and fromRawValue walk Command in declaration order.
template <>
struct EnumCases<Command> {
    // Built at compile time by casting each index. This yields the cases in declaration order only
    // because the enum has no explicit values and no gaps.
    static constexpr std::array<Command, commandCount> all = [] {
        std::array<Command, commandCount> commands{};
        for (std::size_t index = 0; index < commandCount; ++index)
            commands[index] = static_cast<Command>(index);
        return commands;
    }();
};

// The case's position in declaration order. It indexes the name table here and the default key
// table in Keymap.cpp.
constexpr std::size_t index(Command command) { return static_cast<std::size_t>(command); }

constexpr std::string_view rawValue(Command command) {
    // Must list the names in enum order. These strings are the keys under which saved key maps
    // store overrides, so renaming one changes how stored maps are read.
    constexpr std::array<std::string_view, commandCount> names{"focusLeft",
                                                               "focusRight",
                                                               "focusUp",
                                                               "focusDown",
                                                               "moveLeft",
                                                               "moveRight",
                                                               "moveUp",
                                                               "moveDown",
                                                               "grow",
                                                               "shrink",
                                                               "resize",
                                                               "focusMode",
                                                               "tidy",
                                                               "close",
                                                               "workspace1",
                                                               "workspace2",
                                                               "workspace3",
                                                               "workspace4",
                                                               "workspace5",
                                                               "workspace6",
                                                               "workspace7",
                                                               "workspace8",
                                                               "workspace9",
                                                               "moveToWorkspace1",
                                                               "moveToWorkspace2",
                                                               "moveToWorkspace3",
                                                               "moveToWorkspace4",
                                                               "moveToWorkspace5",
                                                               "moveToWorkspace6",
                                                               "moveToWorkspace7",
                                                               "moveToWorkspace8",
                                                               "moveToWorkspace9",
                                                               "hide",
                                                               "summon",
                                                               "cheatSheet"};
    return names[index(command)];
}

constexpr bool isGoTo(Command command) {
    // Relies on the go-to cases being contiguous: any case inserted between workspace1 and
    // workspace9 would count as a go-to command.
    return command >= Command::workspace1 && command <= Command::workspace9;
}

constexpr bool isMoveTo(Command command) {
    return command >= Command::moveToWorkspace1 && command <= Command::moveToWorkspace9;
}

// The 0-based Workspace number of a go-to or move-to command.
constexpr std::optional<int> workspace(Command command) {
    // Offset from the first case of the run: workspace3 is index 16 and workspace1 is 14, giving
    // Workspace 2. Likewise moveToWorkspace5 (27) minus moveToWorkspace1 (23) gives 4.
    if (isGoTo(command)) return static_cast<int>(index(command) - index(Command::workspace1));
    if (isMoveTo(command)) return static_cast<int>(index(command) - index(Command::moveToWorkspace1));
    return std::nullopt;
}

// Whether the command takes part in key lookup and clash search while `spaces`
// Workspaces are in use.
constexpr bool isActive(Command command, int spaces) {
    auto space = workspace(command);
    // Commands without a Workspace are always active. With 3 Workspaces in use, workspace3 (space
    // 2) is active and workspace4 (space 3) is not.
    return !space || *space < spaces;
}

// The go-to and move-to commands of the 0-based Workspace number `space`.
// Throws std::out_of_range unless 0 <= space < maxWorkspaces.
Command goTo(int space);
Command moveTo(int space);

std::string title(Command command);
// The Cheat Sheet section.
std::string_view group(Command command);
// Words that find the command in the Cheat Sheet.
std::vector<std::string> keywords(Command command);

// Every case other than the Workspace ones has its own branch here. The default therefore only
// receives go-to and move-to commands, and the dereference of workspace below always has a value.
constexpr KeyAction action(Command command) {
    switch (command) {
        case Command::focusLeft: return KeyAction::focus(Direction::left);
        case Command::focusRight: return KeyAction::focus(Direction::right);
        case Command::focusUp: return KeyAction::focus(Direction::up);
        case Command::focusDown: return KeyAction::focus(Direction::down);
        case Command::moveLeft: return KeyAction::move(Direction::left);
        case Command::moveRight: return KeyAction::move(Direction::right);
        case Command::moveUp: return KeyAction::move(Direction::up);
        case Command::moveDown: return KeyAction::move(Direction::down);
        case Command::grow: return KeyAction::grow();
        case Command::shrink: return KeyAction::shrink();
        // The resize command only ever asks to enter resize mode.
        case Command::resize: return KeyAction::resizeMode(true);
        case Command::focusMode: return KeyAction::spotlight();
        case Command::tidy: return KeyAction::normalize();
        case Command::close: return KeyAction::close();
        case Command::hide: return KeyAction::hide();
        case Command::summon: return KeyAction::launcher();
        case Command::cheatSheet: return KeyAction::help();
        default: break;
    }
    int space = *workspace(command);
    // moveToWorkspace2 becomes sendToSpace(1), and workspace2 becomes switchSpace(1).
    return isMoveTo(command) ? KeyAction::sendToSpace(space) : KeyAction::switchSpace(space);
}

// Stored as its raw value, a JSON string.
nlohmann::json toJSON(Command command);
std::optional<Command> commandFromJSON(const nlohmann::json& json);

}  // namespace corvalen
