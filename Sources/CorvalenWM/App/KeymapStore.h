#pragma once

// The user's changes to the default shortcuts, kept in the application's user defaults
// under "keymap": a data value holding the JSON object of the overrides by command name.
// The defaults themselves live in the key map; the Workspace keys ("spaceKeys") are the
// user's own and only read at launch. Main thread.

#include <cstdint>
#include <vector>

#include "CorvalenCore/Keymap.h"

namespace corvalen {

struct KeymapStore {
    static constexpr const char* key = "keymap";
    static constexpr const char* workspaceKeysKey = "spaceKeys";

    // The stored overrides; the defaults when nothing usable is stored. A value that is
    // not a whole key map is dropped (and logged) rather than half applied. A binding
    // whose key code lies outside 0...65535, or that the shortcut editor would refuse for
    // getting in the way of typing, is dropped on its own (and logged), the latter judged
    // by the key it stands for with the stored Workspace keys; the others stay.
    static Keymap load();
    // Replaces the stored overrides with the key map's.
    static void save(const Keymap& keymap);
    // The stored Workspace keys: none unless "spaceKeys" is an array of integers.
    static std::vector<int64_t> workspaceKeys();
};

}  // namespace corvalen
