/*
 * Resolves key presses to commands and checks new shortcuts for clashes, using a fixed default
 * table overlaid by the user's overrides. Every query walks the commands in declaration order
 * through firstCommand, taking the override where one exists and the default otherwise, so the
 * earliest matching command wins. Workspace keys are resolved through the caller's list before
 * codes are compared. Overrides are stored as JSON keyed by raw command name, and keycaps and
 * shortcutText turn a binding into labels.
 */
#include "CorvalenCore/Keymap.h"

#include <nlohmann/json.hpp>

#include "CorvalenCore/KeyNames.h"

namespace corvalen {

namespace {

// Every default except Summon's asks for the left Command key, with Shift added for the moves and
// the window-changing commands.
constexpr KeyBinding leftCommand(int64_t code, bool shift = false) {
    return {.key = KeyBinding::Key::code(code), .command = true, .shift = shift, .leftCommandOnly = true};
}

constexpr KeyBinding leftCommandShift(int64_t code) { return leftCommand(code, true); }

constexpr std::array<KeyBinding, commandCount> defaultTable = [] {
    std::array<KeyBinding, commandCount> table{};
    auto set = [&table](Command command, KeyBinding binding) { table[index(command)] = binding; };
    set(Command::focusLeft, leftCommand(123));
    set(Command::focusRight, leftCommand(124));
    set(Command::focusUp, leftCommand(126));
    set(Command::focusDown, leftCommand(125));
    set(Command::moveLeft, leftCommandShift(123));
    set(Command::moveRight, leftCommandShift(124));
    set(Command::moveUp, leftCommandShift(126));
    set(Command::moveDown, leftCommandShift(125));
    set(Command::grow, leftCommandShift(24));
    set(Command::shrink, leftCommandShift(27));
    set(Command::resize, leftCommandShift(15));
    set(Command::focusMode, leftCommandShift(3));
    set(Command::tidy, leftCommandShift(29));
    set(Command::close, leftCommandShift(51));
    set(Command::hide, leftCommandShift(4));
    set(Command::cheatSheet, leftCommandShift(49));
    set(Command::summon, {.key = KeyBinding::Key::code(49), .shift = true, .shiftTap = true});
    // Entry i of Keymap::numberKeys becomes the go-to key of workspace i+1, with left Command, and
    // its move-to key, with left Command and Shift.
    for (std::size_t space = 0; space < Keymap::numberKeys.size(); ++space) {
        int64_t key = Keymap::numberKeys[space];
        table[index(Command::workspace1) + space] = leftCommand(key);
        table[index(Command::moveToWorkspace1) + space] = leftCommandShift(key);
    }
    return table;
}();

bool matchesModifiers(const KeyBinding& binding, CGEventFlags flags) {
    auto has = [flags](CGEventFlags mask) { return (flags & mask) != 0; };
    // Each of the four modifiers must be down exactly when the binding asks for it, so an extra
    // modifier makes the press fail. With leftCommandOnly, the left Command flag must also be set;
    // the right one is not checked, so holding both still matches.
    return binding.command == has(Shortcuts::commandMask) && binding.shift == has(Shortcuts::shiftMask) &&
           binding.option == has(Shortcuts::optionMask) && binding.control == has(Shortcuts::controlMask) &&
           !(binding.command && binding.leftCommandOnly && !has(Shortcuts::leftCommandMask));
}

// Compares only the four modifiers, not leftCommandOnly or shiftTap. A left-Command shortcut and
// an either-Command shortcut on the same key therefore count as a clash.
bool sameModifiers(const KeyBinding& one, const KeyBinding& other) {
    return one.command == other.command && one.shift == other.shift && one.option == other.option &&
           one.control == other.control;
}

// The first command, in case order, whose binding in force satisfies `matches`.
// Overrides are ordered by command too, so one pass walks both.
template <class Predicate>
std::optional<Command> firstCommand(const std::map<Command, KeyBinding>& overrides, Predicate matches) {
    // overrides is a std::map keyed by Command, so it iterates in enum order. The iterator only
    // needs to advance when its command comes up.
    auto override = overrides.begin();
    for (Command command : allCases<Command>()) {
        const KeyBinding* binding = &defaultTable[index(command)];
        // The post-increment moves past the override once it is used, keeping it in step with the
        // next command.
        if (override != overrides.end() && override->first == command) binding = &(override++)->second;
        if (matches(command, *binding)) return command;
    }
    return std::nullopt;
}

// "Workspace key " and the 1-based number, for every index a stored map can hold.
std::string unsetWorkspaceKeyName(int64_t index) {
    // Index 4 gives "Workspace key 5". Going through uint64_t lets the largest int64_t index add
    // one without overflow.
    std::string number =
        index < 0 ? std::to_string(index + 1) : std::to_string(static_cast<uint64_t>(index) + 1);
    return "Workspace key " + number;
}

}  // namespace

const std::map<Command, KeyBinding>& Keymap::defaults() {
    // Built on first use from defaultTable, with one entry per command.
    static const std::map<Command, KeyBinding> table = [] {
        std::map<Command, KeyBinding> map;
        for (Command command : allCases<Command>()) map.emplace(command, defaultBinding(command));
        return map;
    }();
    return table;
}

const KeyBinding& Keymap::defaultBinding(Command command) { return defaultTable[index(command)]; }

const KeyBinding& Keymap::binding(Command command) const {
    auto found = overrides.find(command);
    return found != overrides.end() ? found->second : defaultBinding(command);
}

bool Keymap::isCustom(Command command) const {
    auto found = overrides.find(command);
    // An override equal to the default does not count as custom.
    return found != overrides.end() && found->second != defaultBinding(command);
}

std::optional<Command> Keymap::command(int64_t keyCode, CGEventFlags flags,
                                       const std::vector<int64_t>& workspaceKeys, int spaces) const {
    return firstCommand(overrides, [&](Command command, const KeyBinding& binding) {
        // Lone-Shift chords are left to shiftTapCommand. A Workspace key beyond the list resolves
        // to nothing, and an empty optional never equals a key code, so such a binding cannot
        // fire.
        return !binding.shiftTap && binding.key.resolved(workspaceKeys) == keyCode &&
               matchesModifiers(binding, flags) && isActive(command, spaces);
    });
}

std::optional<Command> Keymap::shiftTapCommand(int64_t keyCode,
                                               const std::vector<int64_t>& workspaceKeys) const {
    return firstCommand(overrides, [&](Command, const KeyBinding& binding) {
        // Neither modifiers nor isActive are checked here; the match rests on shiftTap and the
        // resolved key alone.
        return binding.shiftTap && binding.key.resolved(workspaceKeys) == keyCode;
    });
}

std::optional<Command> Keymap::conflict(const KeyBinding& binding, Command excluding,
                                        const std::vector<int64_t>& workspaceKeys, int spaces) const {
    // Two Workspace keys beyond the list agree with each other, never with a real key.
    auto key = binding.key.resolved(workspaceKeys);
    // The command named by excluding is skipped, so a binding is not reported as clashing with the
    // command it belongs to.
    return firstCommand(overrides, [&](Command command, const KeyBinding& other) {
        return command != excluding && isActive(command, spaces) &&
               other.key.resolved(workspaceKeys) == key && sameModifiers(binding, other);
    });
}

std::vector<std::string> Keymap::keycaps(const KeyBinding& binding,
                                         const std::vector<int64_t>& workspaceKeys) {
    std::vector<std::string> caps;
    // Caps come in a fixed order: Control, Option, Shift, Command, "then" for a chord, and finally
    // the key. Summon's default gives ⇧, then, Space.
    if (binding.control) caps.emplace_back("⌃");
    if (binding.option) caps.emplace_back("⌥");
    if (binding.shift) caps.emplace_back("⇧");
    if (binding.command) caps.emplace_back(binding.leftCommandOnly ? "Left ⌘" : "⌘");
    if (binding.shiftTap) caps.emplace_back("then");
    auto code = binding.key.resolved(workspaceKeys);
    // A code key always resolves to itself, so an unresolved key is a Workspace key beyond the
    // list and workspaceIndex has a value.
    caps.push_back(code ? KeyNames::name(*code) : unsetWorkspaceKeyName(*binding.key.workspaceIndex()));
    return caps;
}

nlohmann::json Keymap::toJSON() const {
    nlohmann::json json = nlohmann::json::object();
    // Only overrides are written, each under its command's raw name; defaults are not stored.
    for (const auto& [command, binding] : overrides) json[std::string(rawValue(command))] = binding.toJSON();
    return json;
}

std::optional<Keymap> Keymap::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    Keymap keymap;
    // One unreadable binding fails the whole map, while names that match no command are skipped.
    for (const auto& [name, value] : json.items()) {
        auto binding = KeyBinding::fromJSON(value);
        if (!binding) return std::nullopt;
        if (name == "stash") {
            // The current name wins when a map holds both.
            keymap.overrides.try_emplace(Command::hide, *binding);
        } else if (auto command = fromRawValue<Command>(name)) {
            // insert_or_assign lets a "hide" entry replace one read from "stash", whichever order
            // the object lists them in.
            keymap.overrides.insert_or_assign(*command, *binding);
        }
    }
    return keymap;
}

std::string shortcutText(const Keymap& keymap, Command command, const std::vector<int64_t>& workspaceKeys) {
    std::string text;
    for (const std::string& cap : Keymap::keycaps(keymap.binding(command), workspaceKeys)) {
        // A chord reads as the keys pressed; "then" is for the Cheat Sheet's caps.
        if (cap == "then") continue;
        // Caps are joined with single spaces, so the grow default reads "⇧ Left ⌘ +".
        if (!text.empty()) text += ' ';
        text += cap;
    }
    return text;
}

}  // namespace corvalen
