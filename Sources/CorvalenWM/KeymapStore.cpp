/*
 * Keeps the user's shortcut overrides as a JSON data value in user defaults: load falls back to an
 * empty key map, save overwrites the whole value.
 */
#include "CorvalenWM/KeymapStore.h"

#include <nlohmann/json.hpp>

#include "CorvalenWM/TilerServices.h"
#include "Platform/Foundation/UserDefaults.h"

namespace corvalen {

Keymap KeymapStore::load() {
    auto data = UserDefaults::standard().data(key);
    if (!data) return {};
    // The false argument turns off exceptions, so unreadable bytes never throw here; they reach
    // fromJSON as a discarded value.
    auto json = nlohmann::json::parse(data->begin(), data->end(), nullptr, false);
    if (auto keymap = Keymap::fromJSON(json)) return *keymap;
    tilerLog().error("stored shortcuts unreadable; using the defaults");
    return {};
}

void KeymapStore::save(const Keymap& keymap) {
    std::string text = keymap.toJSON().dump();
    UserDefaults::standard().set(CFTypeRef::makeData({text.begin(), text.end()}), key);
}

}  // namespace corvalen
