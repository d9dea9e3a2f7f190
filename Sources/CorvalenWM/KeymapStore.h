#pragma once

// The user's changes to the default shortcuts, kept in the application's user defaults
// under "keymap": a data value holding the JSON object of the overrides by command name.
// The defaults themselves live in the key map; the Workspace keys ("spaceKeys") are the
// user's own and only read at launch. Main thread.

#include "CorvalenCore/Keymap.h"

namespace corvalen {

struct KeymapStore {
    static constexpr const char* key = "keymap";

    // The stored overrides; the defaults when nothing usable is stored. A value that is
    // not a whole key map is dropped (and logged) rather than half applied.
    static Keymap load();
    // Replaces the stored overrides with the key map's.
    static void save(const Keymap& keymap);
};

}  // namespace corvalen
