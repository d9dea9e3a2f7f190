#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvalenCore/TimeBackWords.h"
#include "CorvalenWM/LoginItem.h"
#include "CorvalenWM/MenuBarGlyph.h"
#include "MenusFixture.h"
#include "Platform/Controls/AppServices.h"
#include "Platform/Controls/UpdateFramework.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

using Items = std::vector<std::shared_ptr<NSMenuItem>>;

Strings titles(const Items& items) {
    Strings found;
    for (const auto& item : items) found.push_back(item->isSeparatorItem() ? "—" : item->title);
    return found;
}

std::shared_ptr<NSMenuItem> named(const Items& items, const std::string& title) {
    for (const auto& item : items)
        if (item->title == title) return item;
    return nullptr;
}

struct StatusMenuTest : MenusFixture {
    NSStatusBarButton& button() { return *delegate->menu().item->button(); }
};

}  // namespace

// Trusted with 3 Workspaces, then 9: the rows, their flags and tooltips, the numbers
// captured when the menu was built, and the status item's glyph and title.
TEST_F(StatusMenuTest, ShowsTheWorkspacesAndCommandsOfTheMomentItOpens) {
    int32_t notes = launch("com.apple.Notes", "Notes");
    open(notes, {100, 100, 700, 500});
    launchApp();
    desktop.activate(notes);
    settle();
    EXPECT_EQ(button().title, " 1");
    EXPECT_EQ(button().image->accessibilityDescription(), "Corvalen");
    EXPECT_EQ(button().imagePosition, NSCellImagePosition::imageLeading);

    Items items = MenuBar::open();
    savePicture("status-menu.png");
    EXPECT_EQ(titles(items),
              (Strings{"Tiling", "—", "Workspace 1", "Workspace 2", "Workspace 3", "Add a Workspace", "—",
                       "Focus on This Window", "Float This Window", "Tidy This Workspace",
                       "Re-tile All Windows", "—", "Cheat Sheet…", "Settings", "—", "Quit Corvalen"}));
    for (const char* title : {"Tiling", "Workspace 1"})
        EXPECT_EQ(named(items, title)->state, NSControlStateValue::on);
    EXPECT_EQ(named(items, "Workspace 2")->state, NSControlStateValue::off);
    EXPECT_EQ(named(items, "Add a Workspace")->toolTip, "Workspace 4 gets ⌘4.");
    EXPECT_EQ(named(items, "Cheat Sheet…")->toolTip, "Left ⌘⇧Space shows this anywhere");
    EXPECT_TRUE(named(items, "Focus on This Window")->isEnabled &&
                named(items, "Float This Window")->isEnabled);

    // The count changes while the menu is open: the item adds one to the count it showed.
    tiler->setSpaceCount(5);
    ASSERT_TRUE(MenuBar::choose("Add a Workspace"));
    EXPECT_EQ(tiler->spaceCount, 4);

    tiler->setSpaceCount(9);
    ASSERT_TRUE(MenuBar::choose("Workspace 9"));
    settle();
    EXPECT_EQ(button().title, " 9");
    items = MenuBar::open();
    EXPECT_EQ(named(items, "Add a Workspace"), nullptr);
    ASSERT_NE(named(items, "Remove Workspace 9"), nullptr);
    EXPECT_EQ(named(items, "Remove Workspace 9")->toolTip, "Its windows move to Workspace 8.");
    EXPECT_EQ(named(items, "Workspace 9")->state, NSControlStateValue::on);

    // Once changed, the shortcuts the two tooltips name are the user's.
    Keymap keymap;
    keymap.overrides[Command::cheatSheet] = KeyBinding{.key = KeyBinding::Key::code(4), .option = true};
    keymap.overrides[Command::workspace9] = KeyBinding{.key = KeyBinding::Key::code(25), .control = true};
    setKeymap(keymap);
    tiler->setSpaceCount(8);
    items = MenuBar::open();
    EXPECT_EQ(named(items, "Cheat Sheet…")->toolTip, "⌥ H shows this anywhere");
    EXPECT_EQ(named(items, "Add a Workspace")->toolTip, "Workspace 9 gets ⌃ 9.");
}

// Paused: the glyph and title say so, nothing is checked, the Workspace and window rows
// are disabled and can't be chosen; "Tiling" resumes.
TEST_F(StatusMenuTest, PausedTilingShowsInTheGlyphAndDisablesTheCommands) {
    launchApp();
    ASSERT_TRUE(MenuBar::choose("Tiling"));
    EXPECT_FALSE(tiler->enabled);
    EXPECT_EQ(button().title, "");
    EXPECT_EQ(button().image->accessibilityDescription(), "Corvalen (paused)");

    Items items = MenuBar::open();
    for (const char* title : {"Tiling", "Workspace 1"})
        EXPECT_EQ(named(items, title)->state, NSControlStateValue::off);
    for (const char* title : {"Workspace 2", "Add a Workspace", "Focus on This Window", "Float This Window",
                              "Tidy This Workspace", "Re-tile All Windows"})
        EXPECT_FALSE(named(items, title)->isEnabled) << title;
    EXPECT_FALSE(MenuBar::choose("Workspace 2"));
    EXPECT_EQ(tiler->currentSpace, 0);
    MenuBar::close();

    ASSERT_TRUE(MenuBar::choose("Tiling"));
    EXPECT_TRUE(tiler->enabled);
    EXPECT_EQ(button().title, " 1");
}

// A window of an application behind told of focus after the front one's: the window rows
// name and act on the window the front application has focused, once it has said so,
// refreshed in the open menu; a choice made before the answer waits for it.
TEST_F(StatusMenuTest, TheWindowRowsActOnTheWindowTheFrontApplicationHasFocused) {
    int32_t mail = launch("com.apple.mail", "Mail"), preview = launch("com.apple.Preview", "Preview");
    int32_t notes = launch("com.apple.Notes", "Notes");
    uint32_t message = open(mail, {100, 100, 700, 500}), picture = open(preview, {200, 200, 600, 400});
    uint32_t sketch = open(preview, {300, 300, 600, 400});
    launchApp();
    desktop.activate(mail);
    desktop.focus(message);
    settle();
    auto tellOfFocusBehind = [&] {
        desktop.focus(sketch);
        desktop.focus(picture);
        settle();
        ASSERT_EQ(tiler->focusedID(), picture);
    };
    tellOfFocusBehind();
    ASSERT_TRUE(MenuBar::choose("Float This Window"));
    settle();
    EXPECT_EQ(tiler->focusedID(), message);
    EXPECT_FALSE(tiler->place(message).has_value());
    EXPECT_TRUE(tiler->place(picture).has_value());

    tellOfFocusBehind();
    auto floating = MenuBar::open()[8];
    EXPECT_EQ(floating->title, "Float This Window");
    settle();
    EXPECT_EQ(floating->title, "Tile This Window");
    EXPECT_EQ(MenuBar::openMenus().size(), 1u);
    MenuBar::close();

    // A front application with no window: no window is focused, and none floats.
    desktop.activate(notes);
    tellOfFocusBehind();
    ASSERT_TRUE(MenuBar::choose("Float This Window"));
    settle();
    EXPECT_EQ(tiler->focusedID(), std::nullopt);
    EXPECT_TRUE(tiler->place(picture).has_value());
}

// Before Accessibility access: only the access rows, which open the system's settings.
TEST_F(StatusMenuTest, WithoutAccessItOffersToAskForIt) {
    desktop.setTrusted(false);
    TimeBackLedger::shared().count(TimeBackAction::tiled, 3, currentDate());
    launchApp();
    Items items = MenuBar::open();
    EXPECT_EQ(titles(items),
              (Strings{"Corvalen needs Accessibility access to move windows.", "Allow Accessibility Access…",
                       "—", "Cheat Sheet…", "Settings", "—", "Quit Corvalen"}));
    EXPECT_FALSE(items[0]->isEnabled);
    ASSERT_TRUE(MenuBar::choose("Allow Accessibility Access…"));
    EXPECT_EQ(desktop.openedURLs(),
              (Strings{"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"}));

    // Granted: the tiling rows, and the week's time back with how it is counted.
    desktop.setTrusted(true);
    settle(1.5);
    items = MenuBar::open();
    EXPECT_EQ(items[0]->title, "Tiling");
    auto week = TimeBackLedger::shared().week();
    auto line = named(items, TimeBackWords::menuLine(week));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isEnabled);
    EXPECT_TRUE(line->toolTip->ends_with("\n\nCounted on this Mac only."));
    EXPECT_EQ(*line->toolTip, StatusMenu::howCounted(week));
}

// The Settings submenu: its switches, the update check and the editor.
TEST_F(StatusMenuTest, SettingsActOnTheTilerTheLoginItemAndTheUpdater) {
    UpdateFramework updates;
    launchApp();
    Items settings = MenuBar::openSubmenu("Settings");
    EXPECT_EQ(titles(settings), (Strings{"Use All Displays", "Launch at Login", "Keyboard Shortcuts…",
                                         "Welcome & Setup…", "Check for Updates…", "Copy Diagnostics"}));
    EXPECT_EQ(settings[0]->state, NSControlStateValue::on);
    ASSERT_TRUE(MenuBar::choose("Settings › Use All Displays"));
    EXPECT_FALSE(tiler->useAllDisplays);

    ASSERT_TRUE(MenuBar::choose("Settings › Check for Updates…"));
    EXPECT_EQ(updates.calls(),
              (Strings{"init(startingUpdater: true, updaterDelegate: nil, userDriverDelegate: nil)",
                       "startUpdater", "checkForUpdates: without a sender"}));

    ASSERT_TRUE(MenuBar::choose("Settings › Keyboard Shortcuts…"));
    ASSERT_NE(delegate->shortcuts().window, nullptr);
    EXPECT_TRUE(delegate->shortcuts().window->isVisible());
}

// The glyph: the same frame in both forms, filled tiles or outlined ones.
TEST(MenuBarGlyph, DiffersOnlyInTheTiles) {
    auto on = MenuBarGlyph::image(false);
    auto paused = MenuBarGlyph::image(true);
    EXPECT_TRUE(on->isTemplate() && paused->isTemplate());
    EXPECT_EQ(on->accessibilityDescription(), "Corvalen");
    EXPECT_EQ(paused->accessibilityDescription(), "Corvalen (paused)");
    auto onPixels = on->cgImage();
    auto pausedPixels = paused->cgImage();
    EXPECT_EQ(onPixels->color(1, 8), pausedPixels->color(1, 8));  // the frame, drawn in both
    EXPECT_GT(pausedPixels->color(1, 8).alpha, 0.3);
    // The middle of the tall tile: filled, or empty inside its outline.
    EXPECT_GT(onPixels->color(5, 7).alpha, 0.7);
    EXPECT_LT(pausedPixels->color(5, 7).alpha, 0.1);
    EXPECT_GT(pausedPixels->color(10, 4).alpha, 0.3);
}

// The first start registers the login item and remembers having tried, even when the
// system refused; "Launch at Login" then shows and changes the agent's state.
TEST_F(StatusMenuTest, TheFirstStartTriesTheLoginItemOnce) {
    AppServices services;
    services.failRegister(LoginItem::agentPlist,
                          NSError{"SMAppServiceErrorDomain", 1, "Operation not permitted"});
    launchApp();
    EXPECT_EQ(services.registrations(LoginItem::agentPlist), 1);
    EXPECT_TRUE(UserDefaults::standard().boolForKey(LoginItem::configuredKey));
    EXPECT_EQ(MenuBar::openSubmenu("Settings")[1]->state, NSControlStateValue::off);

    services.failRegister(LoginItem::agentPlist, std::nullopt);
    ASSERT_TRUE(MenuBar::choose("Settings › Launch at Login"));
    EXPECT_EQ(services.registrations(LoginItem::agentPlist), 2);
    services.setStatus(LoginItem::agentPlist, SMAppServiceStatus::enabled);
    EXPECT_EQ(MenuBar::openSubmenu("Settings")[1]->state, NSControlStateValue::on);
    ASSERT_TRUE(MenuBar::choose("Settings › Launch at Login"));
    EXPECT_EQ(services.unregistrations(LoginItem::agentPlist), 1);
}
