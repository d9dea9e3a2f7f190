/*
 * Status items are made through the one system bar, which holds each item weakly and prunes
 * released ones whenever an item is made or removed. statusItems() returns strong references to
 * the visible survivors, in the order they were made. Each item owns a borderless button, and the
 * button's intrinsic width becomes the item's width when its length is variable.
 */
#include "Platform/AppKit/StatusBar.h"

#include "Platform/Graphics/Drawing.h"

namespace corvalen {

NSStatusBarButton::NSStatusBarButton() {
    isBordered = false;
    font = NSFont::systemFont(NSFont::systemFontSize);
}

CGSize NSStatusBarButton::intrinsicContentSize() const {
    // Content width plus padding on both sides: 30 points of content gives a button 40 wide and 22
    // tall.
    return {contentSize().width + 2 * padding, NSStatusBar::system().thickness()};
}

void NSStatusBarButton::draw(CGRect) {
    // Drawing is skipped when no graphics context is current.
    if (NSGraphicsContext::current()) drawContent(bounds());
}

NSStatusItem::NSStatusItem(double itemLength)
    : length(itemLength), button_(std::make_shared<NSStatusBarButton>()) {}

double NSStatusItem::width() const {
    // The two negative sentinel lengths are checked before the clamp, so any other negative length
    // gives a width of 0.
    if (length == NSVariableStatusItemLength) return button_->intrinsicContentSize().width;
    if (length == NSSquareStatusItemLength) return NSStatusBar::system().thickness();
    return std::max(0.0, length);
}

NSStatusBar& NSStatusBar::system() {
    static NSStatusBar bar;
    return bar;
}

std::shared_ptr<NSStatusItem> NSStatusBar::statusItem(double length) {
    // Released items are pruned first, so the list does not grow with dead entries.
    std::erase_if(items_, [](const auto& item) { return item.expired(); });
    auto item = std::make_shared<NSStatusItem>(length);
    items_.push_back(item);
    return item;
}

void NSStatusBar::removeStatusItem(const NSStatusItem& item) {
    // Expired entries go along with the named item; an item the bar does not hold leaves the rest
    // untouched.
    std::erase_if(items_, [&item](const auto& held) { return held.expired() || held.lock().get() == &item; });
}

std::vector<std::shared_ptr<NSStatusItem>> NSStatusBar::statusItems() const {
    std::vector<std::shared_ptr<NSStatusItem>> result;
    for (const auto& held : items_)
        if (auto item = held.lock(); item && item->isVisible) result.push_back(item);
    return result;
}

}  // namespace corvalen
