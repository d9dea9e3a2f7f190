#pragma once

// TEST CONTROL: not for application code.
//
// The user's clicks on the menu bar's status items and their menus. A menu opens
// as on the platform (its delegate's `menuNeedsUpdate`, then automatic enabling)
// and stays open, drawn by the renderer (ScreenRenderer::render), until an item
// is chosen, `close()`, or the user's Esc or press outside it on the simulated
// desktop (AppKit/MenuState.h).
//
//     auto items = MenuBar::open();                     // the first status item's menu
//     items[2]->title, items[2]->isEnabled, items[2]->toolTip ...
//     MenuBar::openSubmenu("Settings");                 // shown beside its item
//     MenuBar::choose("Settings › Copy Diagnostics");   // every menu closes, then the action
//
// Paths name items by their titles, joined by "›" (spaces around it are ignored);
// every title but the last names an item with a submenu.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/Menu.h"

namespace corvalen::MenuBar {

// Clicks the visible status item at `index` (oldest first), opening its menu and
// closing any other. Answers the menu's items; none, opening nothing, when there
// is no such item or it has no menu.
std::vector<std::shared_ptr<NSMenuItem>> open(std::size_t index = 0);
// Opens the submenus along `path`, keeping those already open, after the status
// item's menu when none is open. Answers the last one's items; none when the path
// leads to no enabled submenu.
std::vector<std::shared_ptr<NSMenuItem>> openSubmenu(const std::string& path, std::size_t index = 0);
// Chooses the item at `path`, opening the status item's menu first when none is
// open (an open menu keeps the items it was built with) and the submenus on the
// way. The chosen item's menus all close, then its action is sent. False, leaving
// the menus open, when no visible, enabled item is there to choose (separators and
// the holders of submenus cannot be chosen).
bool choose(const std::string& path, std::size_t index = 0);
// Closes every open menu.
void close();
// The open menus: the status item's first, then each open submenu.
std::vector<std::shared_ptr<NSMenu>> openMenus();

}  // namespace corvalen::MenuBar
