#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "CorvalenCore/CheatSheetSearch.h"
#include "CorvalenCore/Keymap.h"

namespace corvalen {

// What the Cheat Sheet lists: every command in use with the shortcut in force, and the
// keys and gestures that no key map holds (Summon's own keys, the mouse), section by
// section.
struct CheatSheetContent {
    // The entries in display order: "Windows", "Workspaces", "Summon", "Mouse", then
    // "Cheat Sheet", each in the order made. Workspace commands beyond `spaces` are left
    // out.
    static std::vector<CheatEntry> entries(const Keymap& keymap, const std::vector<int64_t>& workspaceKeys,
                                           int spaces);

    // Where a section sorts: 0 to 4 in the order above, 9 for any other name.
    static int sectionRank(std::string_view group);
};

}  // namespace corvalen
