#pragma once

// Which menus are open on screen: the state the renderer draws and the menu
// controls (Controls/MenuBar.h) change, as the user's clicks do on the platform.
// Application code never includes this header. Main thread only.

#include <memory>
#include <vector>

#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/StatusBar.h"

namespace corvalen::menus {

struct OpenMenus {
    // The status item whose menu is open. Menus whose item is gone show no more.
    std::weak_ptr<NSStatusItem> item;
    // The item's menu, then each submenu opened from the one before.
    std::vector<std::shared_ptr<NSMenu>> menus;
    // In each menu but the last, the item whose submenu is open.
    std::vector<std::shared_ptr<NSMenuItem>> path;
};

const OpenMenus& shown();

// Opens the status item's menu, closing any open one first: its delegate rebuilds
// it (`menuNeedsUpdate`), automatic enabling runs, and the delegate hears
// `menuWillOpen`. False, opening nothing, when the item has no menu.
bool open(const std::shared_ptr<NSStatusItem>& item);
// Opens the submenu of `item`, an item of one of the open menus, the same way; the
// menus opened from that menu before close first.
bool openSubmenu(const std::shared_ptr<NSMenuItem>& item);
// Closes every open menu, the deepest first, each delegate hearing `menuDidClose`.
void closeAll();

}  // namespace corvalen::menus
