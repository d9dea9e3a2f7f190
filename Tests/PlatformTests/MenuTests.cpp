#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/StatusBar.h"
#include "Platform/Controls/MenuBar.h"
#include "Platform/Views/Action.h"
#include "TestSupport.h"

using namespace corvalen;
using namespace corvalen::platform_testing;

namespace {

// An item that targets itself and answers its own action, as the status menu's items do.
class OwnTargetItem : public NSMenuItem {
public:
    static std::shared_ptr<OwnTargetItem> make(std::string title) {
        auto item = std::make_shared<OwnTargetItem>(std::move(title));
        item->target = item;
        return item;
    }
    explicit OwnTargetItem(std::string itemTitle) : NSMenuItem(std::move(itemTitle), "run:", "") {}
    ActionMethod actionMethod(std::string_view selector) override {
        if (selector == "run:") return [this](NSObject*) { ++runs; };
        return NSMenuItem::actionMethod(selector);
    }
    int runs = 0;
};

// Rebuilds its menu at every opening, as the status menu does.
class Owner : public NSMenuDelegate {
public:
    void menuNeedsUpdate(NSMenu& menu) override {
        menu.removeAllItems();
        workspaces.clear();
        for (int index = 0; index < 3; ++index) {
            auto item = OwnTargetItem::make("Workspace " + std::to_string(index + 1));
            workspaces.push_back(item);
            item->state = index == 1 ? NSControlStateValue::on : NSControlStateValue::off;
            item->isEnabled = index != 2;
            menu.addItem(item);
        }
        menu.addItem(NSMenuItem::separatorItem());
        menu.addItem(NSMenuItem::make("Add a Workspace"));
        menu.addItem(NSMenuItem::separatorItem());
        auto settings = NSMenuItem::make("Settings");
        auto submenu = NSMenu::make();
        submenu->autoenablesItems = false;
        submenu->addItem(NSMenuItem::make("Copy Diagnostics"));
        menu.setSubmenu(submenu, *settings);
        menu.addItem(settings);
        menu.addItem(NSMenuItem::separatorItem());
        menu.addItem(NSMenuItem::make("Quit", "terminate:"));
    }
    void menuDidClose(NSMenu&) override { ++closed; }

    std::vector<std::shared_ptr<OwnTargetItem>> workspaces;
    int closed = 0;
};

std::vector<std::string> titles(const std::vector<std::shared_ptr<NSMenuItem>>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) result.push_back(item->isSeparatorItem() ? "-" : item->title);
    return result;
}

struct StatusMenuTest : DesktopFixture {
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::shared_ptr<NSStatusItem> item = NSStatusBar::system().statusItem(NSVariableStatusItemLength);

    void SetUp() override {
        item->menu = NSMenu::make();
        item->menu->autoenablesItems = false;
        item->menu->delegate = owner;
        auto glyph = std::make_shared<NSImage>(CGSize{16, 16}, true, [](CGRect) {
            NSColor::blackColor().setFill();
            NSBezierPath::rect({1, 1, 14, 14}).fill();
            return true;
        });
        glyph->setTemplate(true);
        item->button()->image = glyph;
        item->button()->imagePosition = NSCellImagePosition::imageLeading;
        item->button()->title = " 2";
    }
    void TearDown() override {
        MenuBar::close();
        setUntargetedActionReceiver({});
    }
};

}  // namespace

TEST_F(StatusMenuTest, AutomaticEnablingFollowsWhoAnswersTheAction) {
    item->menu->autoenablesItems = true;
    setUntargetedActionReceiver({});
    auto items = MenuBar::open();
    EXPECT_TRUE(items[2]->isEnabled);   // its own target answers, whatever its flag said
    EXPECT_TRUE(items[6]->isEnabled);   // holds a submenu
    EXPECT_FALSE(items[8]->isEnabled);  // nothing answers "terminate:" without an application
    EXPECT_FALSE(MenuBar::choose("Quit"));
    EXPECT_EQ(MenuBar::openMenus().size(), 1u);
}

TEST_F(StatusMenuTest, TheStatusItemAndTheOpenMenusAreDrawn) {
    // The 1440-point display's bar is 25 tall; the item (41.4 wide) ends 10 from its right.
    auto closed = ScreenRenderer::render(sceneOf(desktop));
    EXPECT_LT(closed->color(1401, 12).red, 0.3);   // the template glyph, in the bar's text colour
    EXPECT_GT(closed->color(1385, 12).red, 0.55);  // the bar beside it
    EXPECT_LT(closed->color(1270, 28).red, 0.4);   // the wallpaper where the menu will hang

    MenuBar::openSubmenu("Settings");
    auto image = ScreenRenderer::render(sceneOf(desktop));
    // The 180-point menu moves left to stay on the display: 1260 to 1440, from y 25.
    EXPECT_GT(image->color(1270, 28).red, 0.9);
    // "Settings" (y 140 to 162) is highlighted, and its submenu opens on the left.
    expectColor(*image, 1340, 151, NSColor::controlAccentColor().resolved(NSAppearance()));
    EXPECT_GT(image->color(1100, 137).red, 0.9);
}

TEST_F(StatusMenuTest, ItemsStandRightToLeftAndGoWithTheirOwner) {
    auto second = NSStatusBar::system().statusItem(NSVariableStatusItemLength);
    second->button()->image = item->button()->image;  // 26 wide: the glyph and 5 on each side
    second->menu = NSMenu::make();
    second->menu->addItem(NSMenuItem::make("Only"));
    EXPECT_EQ(titles(MenuBar::open(1)), Strings{"Only"});
    auto image = ScreenRenderer::render(sceneOf(desktop));
    EXPECT_LT(image->color(1401, 12).red, 0.3);  // the first item keeps the right end
    EXPECT_LT(image->color(1375, 12).red, 0.3);  // the second stands left of it
    EXPECT_GT(image->color(1360, 12).red, 0.55);
    EXPECT_GT(image->color(1270, 40).red, 0.9);  // its menu, kept on the display

    second.reset();  // released by its owner: it leaves the bar, and its menu with it
    EXPECT_EQ(NSStatusBar::system().statusItems().size(), 1u);
    EXPECT_TRUE(MenuBar::openMenus().empty());
}

// The 180-point menu hangs at 1260 to 1440 from y 25 (top-left points): "Workspace 1"
// is the row from 30 to 52, the disabled "Workspace 3" from 74 to 96, "Settings" from
// 140 to 162.
TEST_F(StatusMenuTest, AnOpenMenuHoldsTheKeysAndPressesUntilEscAPressOutsideOrAChoice) {
    int seen = 0;
    auto monitor = NSEvent::addGlobalMonitorForEvents(~0ull, [&](const NSEvent&) { ++seen; });
    const uint32_t inbox = desktop.openWindow(app, {.frame = {100, 100, 600, 400}, .title = "Inbox"});
    const int32_t finder = desktop.launch({.bundleID = "com.apple.finder", .name = "Finder"});
    desktop.activate(finder);
    auto click = [&](CGPoint at) {
        desktop.mouseDown(at);
        desktop.mouseUp(at);
        platform.dispatch.runUntilIdle();
    };
    auto key = [&](uint16_t code) {
        desktop.keyDown(code);
        desktop.keyUp(code);
        platform.dispatch.runUntilIdle();
    };

    MenuBar::open();
    key(0);             // "a": the open menu takes it and does nothing
    click({1300, 85});  // a disabled item
    EXPECT_EQ(MenuBar::openMenus().size(), 1u);
    key(53);  // Esc
    EXPECT_TRUE(MenuBar::openMenus().empty());
    EXPECT_EQ(owner->closed, 1);

    MenuBar::open();
    click({1300, 150});  // "Settings" opens its submenu beside it
    EXPECT_EQ(MenuBar::openMenus().size(), 2u);
    click({1300, 41});  // "Workspace 1" is chosen, and every menu closes
    EXPECT_TRUE(MenuBar::openMenus().empty());
    EXPECT_EQ(owner->workspaces[0]->runs, 1);

    // A press outside the menu closes it and goes no further: Mail stays behind.
    MenuBar::open();
    click({300, 300});
    EXPECT_TRUE(MenuBar::openMenus().empty());
    EXPECT_EQ(desktop.frontmost(), finder);
    EXPECT_EQ(seen, 0);
    click({300, 300});  // the next one brings Mail's window forward as usual
    EXPECT_EQ(desktop.frontmost(), app);
    EXPECT_EQ(desktop.focusedWindow(app), inbox);
    EXPECT_EQ(seen, 2);
    NSEvent::removeMonitor(*monitor);
}
