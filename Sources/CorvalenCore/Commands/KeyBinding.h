#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvalenCore/Shortcuts.h"

namespace corvalen {

// One shortcut: a key and the modifiers that must be down (every modifier not
// asked for must be up).
struct KeyBinding {
    // A key code, or the i-th entry of the user's list of Workspace keys. Two keys
    // are equal only as the same case with the same number.
    class Key {
    public:
        constexpr Key() = default;

        static constexpr Key code(int64_t keyCode) { return {Kind::code, keyCode}; }
        static constexpr Key workspaceKey(int64_t index) { return {Kind::workspaceKey, index}; }

        constexpr std::optional<int64_t> keyCode() const {
            if (kind == Kind::code) return number;
            return std::nullopt;
        }
        constexpr std::optional<int64_t> workspaceIndex() const {
            if (kind == Kind::workspaceKey) return number;
            return std::nullopt;
        }

        // The key code this key stands for, or none for a Workspace key beyond the list.
        constexpr std::optional<int64_t> resolved(const std::vector<int64_t>& workspaceKeys) const {
            if (kind == Kind::code) return number;
            if (number >= 0 && static_cast<uint64_t>(number) < workspaceKeys.size())
                return workspaceKeys[static_cast<std::size_t>(number)];
            return std::nullopt;
        }

        nlohmann::json toJSON() const;
        static std::optional<Key> fromJSON(const nlohmann::json& json);

        friend constexpr bool operator==(const Key&, const Key&) = default;

    private:
        enum class Kind { code, workspaceKey };
        constexpr Key(Kind which, int64_t value) : kind(which), number(value) {}

        Kind kind = Kind::code;
        int64_t number = 0;
    };

    Key key = {};
    bool command = false;
    bool shift = false;
    bool option = false;
    bool control = false;
    // With `command`: the Command key must be the left one.
    bool leftCommandOnly = false;
    // A lone-Shift chord: Shift pressed and held by itself first, then the key.
    bool shiftTap = false;

    // The binding for a key press as the shortcut editor records it. Shift as the
    // only modifier makes a lone-Shift chord.
    static KeyBinding recording(int64_t keyCode, CGEventFlags flags);

    nlohmann::json toJSON() const;
    // Requires all seven members; absent on anything else.
    static std::optional<KeyBinding> fromJSON(const nlohmann::json& json);

    friend constexpr bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

}  // namespace corvalen

template <>
struct std::hash<corvalen::KeyBinding> {
    std::size_t operator()(const corvalen::KeyBinding& binding) const noexcept;
};
