#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvalenCore/Command.h"
#include "CorvalenCore/KeyBinding.h"
#include "CorvalenCore/Shortcuts.h"

namespace corvalen {

// The shortcuts in force: the user's own bindings laid over the built-in ones.
// Only the overrides are held (usually none), so a copy costs next to nothing:
// the hotkey thread takes one on every key press.
struct Keymap {
    std::map<Command, KeyBinding> overrides = {};

    // The key codes of the number keys 1 to 9.
    static constexpr std::array<int64_t, 9> numberKeys{18, 19, 20, 21, 23, 22, 26, 28, 25};

    // The built-in binding of every command.
    static const std::map<Command, KeyBinding>& defaults();
    static const KeyBinding& defaultBinding(Command command);

    const KeyBinding& binding(Command command) const;
    // An override equal to the default is not custom.
    bool isCustom(Command command) const;

    // The command an ordinary key press means, or none when the key belongs to
    // nobody here. Chord bindings never match; only the modifier bits count.
    std::optional<Command> command(int64_t keyCode, CGEventFlags flags,
                                   const std::vector<int64_t>& workspaceKeys, int spaces) const;
    // The command a completed lone-Shift chord on this key means, whatever
    // Workspaces are in use.
    std::optional<Command> shiftTapCommand(int64_t keyCode, const std::vector<int64_t>& workspaceKeys) const;
    // The first active command other than `excluding` whose binding has the same key
    // and the same modifiers; which Command key, and whether a chord, do not count.
    std::optional<Command> conflict(const KeyBinding& binding, Command excluding,
                                    const std::vector<int64_t>& workspaceKeys, int spaces) const;

    // The binding as key-cap labels: modifiers, then the key.
    static std::vector<std::string> keycaps(const KeyBinding& binding,
                                            const std::vector<int64_t>& workspaceKeys);

    // The overrides only, by command name.
    nlohmann::json toJSON() const;
    // All or nothing: absent when any member fails to read as a binding. Names that
    // are no command are skipped; the old name "stash" stands for `hide`.
    static std::optional<Keymap> fromJSON(const nlohmann::json& json);

    friend bool operator==(const Keymap&, const Keymap&) = default;
};

// The command's shortcut as one line of key caps joined by spaces ("⇧ Space" for a
// lone Shift tap then Space), as notices and menus name it.
std::string shortcutText(const Keymap& keymap, Command command, const std::vector<int64_t>& workspaceKeys);

}  // namespace corvalen
