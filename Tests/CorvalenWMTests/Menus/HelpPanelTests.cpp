#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvalenWM/HelpPanel.h"
#include "MenusFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

constexpr uint64_t leftCommand = NSEventModifierFlags::command | 0x8;
constexpr uint64_t shift = NSEventModifierFlags::shift;
constexpr uint16_t space = 49, escape = 53;

// The texts of the list's arranged labels (the section headers) and how many rows.
struct Listing {
    Strings headers;
    size_t rows = 0;
};

// Corvalen running, trusted, with a second display to the right of the first.
struct HelpPanelTest : MenusFixture {
    HelpPanelTest() { addDisplay({1440, 0, 1280, 800}, "Side"); }

    HelpPanel& help() { return delegate->help(); }
    Listing listing() {
        Listing found;
        for (const auto& view : help().list->arrangedSubviews()) {
            if (auto header = std::dynamic_pointer_cast<NSTextField>(view))
                found.headers.push_back(header->stringValue());
            else if (view->subviews().size() >= 2)
                ++found.rows;
        }
        return found;
    }
    void openWithHotkey() { press(space, leftCommand | shift); }
};

}  // namespace

// The Cheat Sheet shortcut opens the sheet and closes it again; grouped while the field
// is empty, it shows the commands of the Workspaces in use.
TEST_F(HelpPanelTest, TheShortcutOpensAndClosesTheSheet) {
    launchApp();
    openWithHotkey();
    ASSERT_NE(help().panel, nullptr);
    EXPECT_TRUE(help().panel->isVisible());
    EXPECT_TRUE(help().panel->isKeyWindow());
    EXPECT_EQ(listing().headers, (Strings{"WINDOWS", "WORKSPACES", "SUMMON", "MOUSE", "CHEAT SHEET"}));
    EXPECT_EQ(listing().rows, 30u);
    savePicture("cheat-sheet.png");

    openWithHotkey();
    EXPECT_FALSE(help().panel->isVisible());

    tiler->setSpaceCount(4);
    openWithHotkey();
    EXPECT_EQ(listing().rows, 32u);
}

// Typing searches: rows without headers, each naming its section; spaces alone keep the
// grouped list; Esc clears the text, then closes the sheet.
TEST_F(HelpPanelTest, TypingFiltersAndEscClearsThenCloses) {
    launchApp();
    openWithHotkey();
    desktop.type("hide");
    platform.dispatch.runUntilIdle();
    EXPECT_TRUE(listing().headers.empty());
    ASSERT_GE(listing().rows, 1u);
    EXPECT_EQ(help().field->stringValue(), "hide");
    savePicture("cheat-sheet-hide.png");

    press(escape);
    EXPECT_EQ(help().field->stringValue(), "");
    EXPECT_EQ(listing().rows, 30u);
    EXPECT_TRUE(help().panel->isVisible());
    press(escape);
    EXPECT_FALSE(help().panel->isVisible());

    help().show("   ");
    EXPECT_EQ(listing().headers.size(), 5u);
    help().show("zqxj wvvk");
    EXPECT_EQ(help().note->stringValue(), HelpPanel::nothingNote);
    EXPECT_FALSE(help().note->isHidden());
    EXPECT_EQ(listing().rows, 0u);
    help().show("hide zqxjw");
    EXPECT_EQ(help().note->stringValue(), HelpPanel::closestNote);
    help().show("move");
    EXPECT_TRUE(help().note->isHidden());
}

// From the menu, the sheet opens centred on the visible area of the display under the
// pointer;
// "Customize…" hides it and opens the shortcut editor.
TEST_F(HelpPanelTest, OpensUnderThePointerAndHandsOverToTheEditor) {
    launchApp();
    desktop.mouseDown({2000, 300});
    desktop.mouseUp({2000, 300});
    platform.dispatch.runUntilIdle();
    ASSERT_TRUE(MenuBar::choose("Cheat Sheet…"));
    const CGRect frame = help().panel->frame();
    std::optional<NSScreen> side;
    for (const NSScreen& screen : NSScreen::screens())
        if (screen.frame().minX() == 1440) side = screen;
    ASSERT_TRUE(side);
    EXPECT_EQ(frame.size, (CGSize{HelpPanel::width, HelpPanel::height}));
    EXPECT_EQ(frame.midX(), side->visibleFrame().midX());
    EXPECT_EQ(frame.midY(), side->visibleFrame().midY());

    findView<NSButton>(help().panel->contentView(), "")->performClick();
    EXPECT_FALSE(help().panel->isVisible());
    EXPECT_TRUE(delegate->shortcuts().window && delegate->shortcuts().window->isVisible());
}
