/*
 * Paths are split into titles, then walked from the first open menu. Every title but the last must
 * name a visible, enabled item holding a submenu, which is opened unless it is already the open
 * one at that depth. openSubmenu adds an empty last title so the walk ends inside the named
 * submenu, while choose looks the last title up in the menu the walk reaches.
 */
#include "Platform/Controls/MenuBar.h"

#include <algorithm>

#include "Platform/AppKit/MenuState.h"

namespace corvalen {

namespace {

// "Settings › Copy Diagnostics" gives {"Settings", "Copy Diagnostics"}; only spaces are trimmed,
// and an empty or all-space part stays as an empty title.
std::vector<std::string> titles(const std::string& path) {
    constexpr std::string_view separator = "\u203A";
    std::vector<std::string> result;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find(separator, start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const auto first = part.find_first_not_of(' ');
        const auto last = part.find_last_not_of(' ');
        result.push_back(first == std::string::npos ? std::string() : part.substr(first, last - first + 1));
        if (end == std::string::npos) return result;
        start = end + separator.size();
    }
}

// The first match wins when titles repeat.
std::shared_ptr<NSMenuItem> visibleItem(const NSMenu& menu, const std::string& title) {
    for (const auto& item : menu.items())
        if (!item->isHidden && !item->isSeparatorItem() && item->title == title) return item;
    return nullptr;
}

// Opens the submenus named by all but the last title; answers the menu the last
// one is in, or null.
std::shared_ptr<NSMenu> menuHolding(const std::vector<std::string>& names) {
    const menus::OpenMenus& open = menus::shown();
    if (open.menus.empty()) return nullptr;
    std::shared_ptr<NSMenu> menu = open.menus.front();
    // With one title the loop does not run, and the first open menu is answered.
    for (std::size_t depth = 0; depth + 1 < names.size(); ++depth) {
        auto item = visibleItem(*menu, names[depth]);
        if (!item || !item->hasSubmenu() || !item->isEnabled) return nullptr;
        // Comparing with the open path keeps a submenu open instead of reopening it.
        const bool alreadyOpen = depth < open.path.size() && open.path[depth] == item;
        if (!alreadyOpen && !menus::openSubmenu(item)) return nullptr;
        menu = item->submenu;
    }
    return menu;
}

}  // namespace

std::vector<std::shared_ptr<NSMenuItem>> MenuBar::open(std::size_t index) {
    const auto items = NSStatusBar::system().statusItems();
    if (index >= items.size() || !menus::open(items[index])) return {};
    return items[index]->menu->items();
}

std::vector<std::shared_ptr<NSMenuItem>> MenuBar::openSubmenu(const std::string& path, std::size_t index) {
    // When any menu is already open, index is ignored.
    if (menus::shown().menus.empty() && open(index).empty()) return {};
    auto names = titles(path);
    names.emplace_back();  // the submenu itself is the menu wanted
    auto menu = menuHolding(names);
    if (!menu) return {};
    return menu->items();
}

bool MenuBar::choose(const std::string& path, std::size_t index) {
    if (menus::shown().menus.empty() && open(index).empty()) return false;
    const auto names = titles(path);
    auto menu = menuHolding(names);
    auto item = menu ? visibleItem(*menu, names.back()) : nullptr;
    // Holders of submenus are refused, so choose("Settings") is false.
    if (!item || !item->isEnabled || item->hasSubmenu()) return false;
    menus::choose(item);
    return true;
}

void MenuBar::close() { menus::closeAll(); }

std::vector<std::shared_ptr<NSMenu>> MenuBar::openMenus() { return menus::shown().menus; }

}  // namespace corvalen
