#pragma once

// The first-run guide's practice checklist: the eight things to try, each with the
// key caps of the user's own shortcuts for it, folded so that a family of commands
// on one set of modifiers reads as one row ("Left ⌘" and the arrows).

#include <cstdint>
#include <string>
#include <vector>

#include "CorvalenCore/Keymap.h"

namespace corvalen {

struct PracticeItem {
    // "summon", "focus", "move", "size", "focusMode", "tidy", "space" or "help".
    std::string key;
    std::vector<std::string> keycaps;
    std::string label;

    friend bool operator==(const PracticeItem&, const PracticeItem&) = default;
};

// The rows in order, for the key map and Workspace keys in force and `spaces`
// Workspaces (kept within 1 to 9).
std::vector<PracticeItem> practiceRows(const Keymap& keymap, const std::vector<int64_t>& workspaceKeys,
                                       int spaces);

}  // namespace corvalen
