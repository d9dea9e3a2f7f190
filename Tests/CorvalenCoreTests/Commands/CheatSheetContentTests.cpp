#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvalenCore/CheatSheetContent.h"

using namespace corvalen;

namespace {

// The rows' identifiers, in order, separated by spaces.
std::string ids(const std::vector<CheatEntry>& entries) {
    std::string found;
    for (const CheatEntry& entry : entries) found += (found.empty() ? "" : " ") + entry.id;
    return found;
}

}  // namespace

// With 3 Workspaces: the window commands (hide after close), the six commands of
// Workspaces 1 to 3, Summon with its four keys, the mouse, then the Cheat Sheet.
TEST(CheatSheetContent, ListsTheCommandsInUseSectionBySection) {
    std::vector<CheatEntry> three = CheatSheetContent::entries({}, {}, 3);
    EXPECT_EQ(ids(three),
              "focusLeft focusRight focusUp focusDown moveLeft moveRight moveUp moveDown grow shrink resize "
              "focusMode tidy close hide workspace1 workspace2 workspace3 moveToWorkspace1 moveToWorkspace2 "
              "moveToWorkspace3 summon summon.go summon.new summon.choose summon.close mouse.swap "
              "mouse.resize mouse.shelf cheatSheet");

    std::vector<CheatEntry> nine = CheatSheetContent::entries({}, {}, 9);
    ASSERT_EQ(nine.size(), 42u);
    EXPECT_EQ(nine[15].id, "workspace1");
    EXPECT_EQ(nine[32].id, "moveToWorkspace9");
    EXPECT_EQ(nine[33].id, "summon");
    EXPECT_EQ(nine[34].keys, (std::vector<std::string>{"↩"}));
    EXPECT_EQ(nine[36].keys, (std::vector<std::string>{"↑ ↓"}));
    for (size_t i = 1; i < nine.size(); ++i)
        EXPECT_LE(CheatSheetContent::sectionRank(nine[i - 1].group),
                  CheatSheetContent::sectionRank(nine[i].group));
}

// The keys shown are the user's, not the defaults; the rest of a row is the command's.
TEST(CheatSheetContent, ShowsTheShortcutInForce) {
    Keymap keymap;
    keymap.overrides[Command::grow] = KeyBinding{.key = KeyBinding::Key::code(5), .control = true};
    std::vector<CheatEntry> entries = CheatSheetContent::entries(keymap, {}, 3);
    const CheatEntry& grow = entries[8];
    EXPECT_EQ(grow.id, "grow");
    EXPECT_EQ(grow.keys, Keymap::keycaps(keymap.binding(Command::grow), {}));
    EXPECT_NE(grow.keys, Keymap::keycaps(Keymap::defaultBinding(Command::grow), {}));
    EXPECT_EQ(grow.title, title(Command::grow));
    EXPECT_EQ(grow.group, "Windows");
    EXPECT_EQ(CheatSheetContent::sectionRank("Elsewhere"), 9);
}
