#pragma once

// Which menus are open on screen and where they stand: the state the renderer draws
// and the user's clicks change (the menu controls, Controls/MenuBar.h, and the mouse
// and keys of the simulated desktop). Application code never includes this header.
// Main thread only.
//
// An open menu holds the user's mouse and keys as on the platform, where it tracks
// them modally: while one is open, every press and key the event taps pass goes to
// the menus (track). A press outside every open menu closes them all and goes no
// further; a release over an enabled item chooses it, or opens its submenu; Esc
// closes them all; nothing else does anything.

#include <memory>
#include <utility>
#include <vector>

#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/StatusBar.h"
#include "Platform/Views/Events.h"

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
// Chooses an item of an open menu: every menu closes, then its action is sent.
void choose(const std::shared_ptr<NSMenuItem>& item);
// The user's mouse or key while menus are open; the mouse at a bottom-left screen point.
void track(const NSEvent& event);

// A visible item's row in an open menu, `top` below the menu's top edge.
struct Row {
    std::shared_ptr<NSMenuItem> item;
    double top = 0;
    double height = 0;
};
// The menu's visible items, top to bottom, each in its row.
std::vector<Row> rows(const NSMenu& menu);
// Where each visible status item stands in the menu bar of a display (global top-left
// coordinates, the bar `barHeight` tall): from 10 points inside the bar's right end
// leftward, the first made rightmost.
std::vector<std::pair<std::shared_ptr<NSStatusItem>, CGRect>> statusItemPlaces(CGRect display,
                                                                               double barHeight);
// Where the open menus stand below their status item on that display (global top-left
// coordinates), the status item's menu first (AppKit/Menu.h).
std::vector<CGRect> frames(CGRect display, double barHeight);

}  // namespace corvalen::menus
