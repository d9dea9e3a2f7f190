/*
 * Tests for practiceRows, which folds a command family such as focus, size or space into one row
 * when its bindings share modifiers. The row lists the differing keys between "/", or shows
 * "arrows" for the focus keys. The caps helper maps each row's key to its keycaps, and leftCommand
 * builds a Left-Command binding with an optional Shift.
 */
#include "CorvalenCore/PracticeRows.h"

#include <gtest/gtest.h>

#include <map>

using namespace corvalen;

namespace {

using Caps = std::vector<std::string>;

std::map<std::string, Caps> caps(const Keymap& keymap, int spaces,
                                 const std::vector<int64_t>& workspaceKeys = {}) {
    std::map<std::string, Caps> rows;
    for (const PracticeItem& row : practiceRows(keymap, workspaceKeys, spaces)) rows[row.key] = row.keycaps;
    return rows;
}

KeyBinding leftCommand(int64_t code, bool shift = false) {
    return {.key = KeyBinding::Key::code(code), .command = true, .shift = shift, .leftCommandOnly = true};
}

}  // namespace

TEST(PracticeRows, FoldFamiliesOnSharedModifiers) {
    auto rows = caps(Keymap{}, 3);
    EXPECT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows["focus"], (Caps{"Left ⌘", "arrows"}));
    EXPECT_EQ(rows["size"], (Caps{"⇧", "Left ⌘", "+", "/", "−"}));
    EXPECT_EQ(rows["space"], (Caps{"Left ⌘", "1", "/", "2", "/", "3"}));
    EXPECT_EQ(rows["help"], Keymap::keycaps(Keymap::defaultBinding(Command::cheatSheet), {}));
    // With 9 Workspaces the space row holds nine keys, eight "/" and the "Left ⌘" cap.
    EXPECT_EQ(caps(Keymap{}, 9)["space"].size(), 9u + 8u + 1u);
    EXPECT_EQ(practiceRows(Keymap{}, {}, 3).front().label, "Open an app with Summon (type, then ↩)");
}

TEST(PracticeRows, RebindingOneMemberShowsTheFamilysStandIn) {
    Keymap keymap;
    keymap.overrides[Command::focusUp] = leftCommand(0);  // A
    keymap.overrides[Command::shrink] = leftCommand(27);  // − without Shift
    keymap.overrides[Command::workspace3] = leftCommand(20, true);
    // Once a member no longer shares the family's modifiers, the row shows a single member's keys:
    // focus shows "→", size shows "+" and space shows "2". The move family is untouched and still
    // folds to "arrows".
    auto rows = caps(keymap, 3);
    EXPECT_EQ(rows["focus"], (Caps{"Left ⌘", "→"}));
    EXPECT_EQ(rows["move"], (Caps{"⇧", "Left ⌘", "arrows"}));
    EXPECT_EQ(rows["size"], (Caps{"⇧", "Left ⌘", "+"}));
    EXPECT_EQ(rows["space"], (Caps{"Left ⌘", "2"}));
    // A lone-Shift chord keeps its "then".
    keymap.overrides[Command::tidy] = {.key = KeyBinding::Key::code(17), .shiftTap = true};
    EXPECT_EQ(caps(keymap, 3)["tidy"], (Caps{"then", "T"}));
}
