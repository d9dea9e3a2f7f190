#pragma once

// Menus: the status item's menu and its submenus. Before a menu opens, its
// delegate may rebuild it (`menuNeedsUpdate`) and automatic enabling decides which
// items can be chosen (`update`). Menus open only as the user clicks (the menu
// controls, Controls/MenuBar.h); choosing an item closes every open menu, then
// sends the item's action to its target, or to the application without one
// (Views/Action.h).
//
// How the renderer draws an open menu, in points (`MenuMetrics`): a panel with
// corners of radius 6, 5 above its first item and below its last; an item 22
// tall, a separator 11; titles in the system font of 13 from 22 after the left
// edge (the check mark's column), leaving 24 before the right edge (a submenu's
// arrow); at least 180 wide. It hangs from the bottom of the menu bar at its
// status item's left edge; a submenu opens to the right of its item, its first
// item level with it. Both move left to stay on the display.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Views/Control.h"

namespace corvalen {

struct MenuMetrics {
    static constexpr double padding = 5;
    static constexpr double itemHeight = 22;
    static constexpr double separatorHeight = 11;
    static constexpr double titleInset = 22;
    static constexpr double trailingInset = 24;
    static constexpr double minimumWidth = 180;
    static constexpr double cornerRadius = 6;
    static constexpr double fontSize = 13;
    // The menu bar of a display whose visible frame leaves it no room of its own.
    static constexpr double menuBarHeight = 24;
};

class NSMenu;

class NSMenuItem : public NSObject {
public:
    static std::shared_ptr<NSMenuItem> make(std::string title,
                                            std::optional<std::string> action = std::nullopt,
                                            std::string keyEquivalent = {});
    static std::shared_ptr<NSMenuItem> separatorItem();
    NSMenuItem(std::string itemTitle, std::optional<std::string> itemAction, std::string itemKeyEquivalent);

    std::string title;
    std::optional<std::string> action;
    std::weak_ptr<NSObject> target;
    std::string keyEquivalent;
    NSControlStateValue state = NSControlStateValue::off;
    bool isEnabled = true;
    bool isHidden = false;
    std::optional<std::string> toolTip = std::nullopt;
    std::shared_ptr<NSImage> image;
    std::shared_ptr<NSMenu> submenu;

    bool isSeparatorItem() const { return isSeparator_; }
    bool hasSubmenu() const { return submenu != nullptr; }

private:
    bool isSeparator_ = false;
};

// What a menu tells its delegate. The delegate is held weakly.
class NSMenuDelegate {
public:
    virtual ~NSMenuDelegate() = default;
    // Just before the menu opens: the place to rebuild its items.
    virtual void menuNeedsUpdate(NSMenu&) {}
    virtual void menuWillOpen(NSMenu&) {}
    virtual void menuDidClose(NSMenu&) {}
};

class NSMenu {
public:
    static std::shared_ptr<NSMenu> make(std::string title = {}) {
        return std::make_shared<NSMenu>(std::move(title));
    }
    explicit NSMenu(std::string menuTitle = {}) : title(std::move(menuTitle)) {}

    std::string title;
    bool autoenablesItems = true;
    std::weak_ptr<NSMenuDelegate> delegate;

    const std::vector<std::shared_ptr<NSMenuItem>>& items() const { return items_; }
    std::size_t numberOfItems() const { return items_.size(); }
    void addItem(std::shared_ptr<NSMenuItem> item);
    void insertItem(std::shared_ptr<NSMenuItem> item, std::size_t index);
    void removeItem(const NSMenuItem& item);
    void removeAllItems() { items_.clear(); }
    std::shared_ptr<NSMenuItem> itemWithTitle(std::string_view title) const;
    void setSubmenu(std::shared_ptr<NSMenu> menu, NSMenuItem& item) { item.submenu = std::move(menu); }

    // With automatic enabling, enables exactly the items that can act: those with a
    // submenu, and those whose action an object answers (their target's, or without
    // one the application's); without it, every item keeps the flag it was given.
    void update();

private:
    std::vector<std::shared_ptr<NSMenuItem>> items_;
};

}  // namespace corvalen
