#include "Platform/AppKit/MenuState.h"

#include <algorithm>

namespace corvalen::menus {

namespace {

OpenMenus& state() {
    static OpenMenus open;
    return open;
}

void prepare(NSMenu& menu) {
    if (auto delegate = menu.delegate.lock()) delegate->menuNeedsUpdate(menu);
    menu.update();
    if (auto delegate = menu.delegate.lock()) delegate->menuWillOpen(menu);
}

void close(const std::shared_ptr<NSMenu>& menu) {
    if (auto delegate = menu->delegate.lock()) delegate->menuDidClose(*menu);
}

}  // namespace

const OpenMenus& shown() {
    if (!state().menus.empty() && state().item.expired()) state() = {};
    return state();
}

bool open(const std::shared_ptr<NSStatusItem>& item) {
    closeAll();
    if (!item || !item->menu) return false;
    auto menu = item->menu;
    state().item = item;
    state().menus = {menu};
    prepare(*menu);
    return true;
}

bool openSubmenu(const std::shared_ptr<NSMenuItem>& item) {
    shown();
    OpenMenus& open = state();
    if (!item || !item->submenu) return false;
    auto owner = std::find_if(open.menus.begin(), open.menus.end(), [&item](const auto& menu) {
        const auto& items = menu->items();
        return std::find(items.begin(), items.end(), item) != items.end();
    });
    if (owner == open.menus.end()) return false;
    // Deeper menus than the item's own close first.
    const auto keep = static_cast<std::size_t>(owner - open.menus.begin()) + 1;
    while (open.menus.size() > keep) {
        close(open.menus.back());
        open.menus.pop_back();
        open.path.pop_back();
    }
    auto submenu = item->submenu;
    open.menus.push_back(submenu);
    open.path.push_back(item);
    prepare(*submenu);
    return true;
}

void closeAll() {
    OpenMenus& open = state();
    // Taken out first: a delegate may open or close menus itself.
    auto menus = std::move(open.menus);
    open = {};
    std::for_each(menus.rbegin(), menus.rend(), close);
}

}  // namespace corvalen::menus
