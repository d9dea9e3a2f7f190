/*
 * Keeps a menu's items as shared pointers, in order, and works out which of them can be chosen.
 * Insertion clamps its index, removal matches an item by address and lookup matches by exact
 * title. update sets each item's enabled flag from its submenu, or from whether its action finds a
 * target.
 */
#include "Platform/AppKit/Menu.h"

#include <algorithm>

#include "Platform/Views/Action.h"

namespace corvalen {

std::shared_ptr<NSMenuItem> NSMenuItem::make(std::string title, std::optional<std::string> action,
                                             std::string keyEquivalent) {
    return std::make_shared<NSMenuItem>(std::move(title), std::move(action), std::move(keyEquivalent));
}

std::shared_ptr<NSMenuItem> NSMenuItem::separatorItem() {
    // A separator has an empty title and no action, and update skips it, so it stays disabled.
    auto item = make({});
    item->isSeparator_ = true;
    item->isEnabled = false;
    return item;
}

NSMenuItem::NSMenuItem(std::string itemTitle, std::optional<std::string> itemAction,
                       std::string itemKeyEquivalent)
    : title(std::move(itemTitle)),
      action(std::move(itemAction)),
      keyEquivalent(std::move(itemKeyEquivalent)) {}

void NSMenu::addItem(std::shared_ptr<NSMenuItem> item) { insertItem(std::move(item), items_.size()); }

void NSMenu::insertItem(std::shared_ptr<NSMenuItem> item, std::size_t index) {
    if (!item) return;
    // An index past the end appends: index 9 in a three-item menu inserts at 3.
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

void NSMenu::removeItem(const NSMenuItem& item) {
    // Matches by address, not by title; an item the menu does not hold leaves it unchanged.
    std::erase_if(items_, [&item](const auto& held) { return held.get() == &item; });
}

std::shared_ptr<NSMenuItem> NSMenu::itemWithTitle(std::string_view wanted) const {
    auto found = std::find_if(items_.begin(), items_.end(),
                              [wanted](const auto& item) { return item->title == wanted; });
    return found == items_.end() ? nullptr : *found;
}

void NSMenu::update() {
    if (!autoenablesItems) return;
    for (const auto& item : items_) {
        if (item->isSeparatorItem()) continue;
        item->isEnabled = item->hasSubmenu() || (item->action && actionTarget(*item->action, item->target));
    }
}

}  // namespace corvalen
