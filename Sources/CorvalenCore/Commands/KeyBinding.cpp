/*
 * Reads and writes KeyBindings and their keys as JSON, builds a binding from a recorded key press,
 * and hashes bindings for unordered containers. A key is stored as a one-member object naming its
 * case, with the number under "_0". A binding stores the key plus six boolean flags. fromJSON
 * rejects the whole binding if any part is missing or has the wrong type.
 */
#include "CorvalenCore/KeyBinding.h"

#include <functional>

#include <nlohmann/json.hpp>

#include "CorvalenCore/StoredValues.h"

namespace corvalen {

nlohmann::json KeyBinding::Key::toJSON() const {
    const char* name = kind == Kind::code ? "code" : "workspaceKey";
    // Key code 49 is written as {"code":{"_0":49}}, and Workspace key 2 as
    // {"workspaceKey":{"_0":2}}.
    return {{name, {{"_0", number}}}};
}

std::optional<KeyBinding::Key> KeyBinding::Key::fromJSON(const nlohmann::json& json) {
    const nlohmann::json* code = storedMember(json, "code");
    const nlohmann::json* workspaceKey = storedMember(json, "workspaceKey");
    // Exactly one case, so a key can never be read two ways.
    if (!code == !workspaceKey) return std::nullopt;
    // The chosen case's object must hold "_0", and that value must read as an integer.
    const nlohmann::json* payload = storedMember(code ? *code : *workspaceKey, "_0");
    if (!payload) return std::nullopt;
    auto number = storedInteger(*payload);
    if (!number) return std::nullopt;
    return code ? Key::code(*number) : Key::workspaceKey(*number);
}

KeyBinding KeyBinding::recording(int64_t keyCode, CGEventFlags flags) {
    auto has = [flags](CGEventFlags mask) { return (flags & mask) != 0; };
    KeyBinding binding{.key = Key::code(keyCode),
                       .command = has(Shortcuts::commandMask),
                       .shift = has(Shortcuts::shiftMask),
                       .option = has(Shortcuts::optionMask),
                       .control = has(Shortcuts::controlMask)};
    // True only when the left Command flag is set without the right one, so holding both Command
    // keys records an ordinary Command binding.
    binding.leftCommandOnly =
        binding.command && has(Shortcuts::leftCommandMask) && !has(Shortcuts::rightCommandMask);
    // Shift alone makes a lone-Shift chord. Shift combined with any other modifier stays a plain
    // Shift binding.
    binding.shiftTap = binding.shift && !binding.command && !binding.option && !binding.control;
    return binding;
}

nlohmann::json KeyBinding::toJSON() const {
    return {{"key", key.toJSON()}, {"command", command}, {"shift", shift},
            {"option", option},    {"control", control}, {"leftCommandOnly", leftCommandOnly},
            {"shiftTap", shiftTap}};
}

std::optional<KeyBinding> KeyBinding::fromJSON(const nlohmann::json& json) {
    const nlohmann::json* keyMember = storedMember(json, "key");
    if (!keyMember) return std::nullopt;
    auto key = Key::fromJSON(*keyMember);
    if (!key) return std::nullopt;
    KeyBinding binding{.key = *key};
    // Pairs each stored name with a pointer to the member it fills, so one loop reads all six
    // flags and stops at the first one that is missing or not a boolean.
    for (auto [name, field] :
         {std::pair{"command", &KeyBinding::command}, std::pair{"shift", &KeyBinding::shift},
          std::pair{"option", &KeyBinding::option}, std::pair{"control", &KeyBinding::control},
          std::pair{"leftCommandOnly", &KeyBinding::leftCommandOnly},
          std::pair{"shiftTap", &KeyBinding::shiftTap}}) {
        const nlohmann::json* flag = storedMember(json, name);
        if (!flag || !flag->is_boolean()) return std::nullopt;
        binding.*field = flag->get<bool>();
    }
    return binding;
}

}  // namespace corvalen

std::size_t std::hash<corvalen::KeyBinding>::operator()(const corvalen::KeyBinding& binding) const noexcept {
    auto code = binding.key.keyCode();
    // A key is always either a code or a Workspace key, so when keyCode is empty, workspaceIndex
    // has a value.
    int64_t number = code ? *code : *binding.key.workspaceIndex();
    std::size_t flags = (binding.command ? 1u : 0u) | (binding.shift ? 2u : 0u) | (binding.option ? 4u : 0u) |
                        (binding.control ? 8u : 0u) | (binding.leftCommandOnly ? 16u : 0u) |
                        (binding.shiftTap ? 32u : 0u) | (code ? 64u : 0u);
    // The seven flags form a value below 128 that is added to the scaled hash of the number. Flag
    // 64 keeps key code 3 and Workspace key 3 from hashing alike.
    return std::hash<int64_t>{}(number)*131 + flags;
}
