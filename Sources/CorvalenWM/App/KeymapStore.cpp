#include "CorvalenWM/KeymapStore.h"

#include <nlohmann/json.hpp>

#include "CorvalenWM/ShortcutsWindow.h"
#include "CorvalenWM/TilerServices.h"
#include "Platform/Foundation/UserDefaults.h"

namespace corvalen {

namespace {

// A key code is 16 bits: a stored code beyond them names no key a keyboard sends, and its
// label would overrun its row in the Cheat Sheet.
constexpr int64_t mostKeyCode = 65'535;

// Drops the overrides no key press could ever match, and those that would take keys away
// from typing: a stored plain letter would otherwise run its command on every press of
// that letter, in every text field. A Workspace key that stands for no key takes nothing
// from typing and stays.
void dropUnusableKeys(Keymap& keymap, const std::vector<int64_t>& workspaceKeys) {
    std::erase_if(keymap.overrides, [&](const auto& entry) {
        const auto& [command, binding] = entry;
        const std::optional<int64_t> own = binding.key.keyCode();
        if (own && (*own < 0 || *own > mostKeyCode)) {
            tilerLog().error("stored shortcut of %{public}s dropped: key %lld is outside 0 to 65535",
                             std::string(rawValue(command)), *own);
            return true;
        }
        const std::optional<int64_t> code = binding.key.resolved(workspaceKeys);
        if (!code || !ShortcutsWindow::typingProblem(*code, binding)) return false;
        tilerLog().error(
            "stored shortcut of %{public}s dropped: key %lld without ⌘, ⌥ or ⌃ "
            "would get in the way of typing",
            std::string(rawValue(command)), *code);
        return true;
    });
}

}  // namespace

Keymap KeymapStore::load() {
    auto data = UserDefaults::standard().data(key);
    if (!data) return {};
    auto json = nlohmann::json::parse(data->begin(), data->end(), nullptr, false);
    auto keymap = Keymap::fromJSON(json);
    if (!keymap) {
        tilerLog().error("stored shortcuts unreadable; using the defaults");
        return {};
    }
    dropUnusableKeys(*keymap, workspaceKeys());
    return *keymap;
}

void KeymapStore::save(const Keymap& keymap) {
    std::string text = keymap.toJSON().dump();
    UserDefaults::standard().set(CFTypeRef::makeData({text.begin(), text.end()}), key);
}

std::vector<int64_t> KeymapStore::workspaceKeys() {
    std::vector<int64_t> keys;
    auto stored = UserDefaults::standard().array(workspaceKeysKey);
    if (!stored) return keys;
    for (const CFTypeRef& entry : *stored) {
        auto code = entry.integer<int64_t>();
        if (!code) return {};
        keys.push_back(*code);
    }
    return keys;
}

}  // namespace corvalen
