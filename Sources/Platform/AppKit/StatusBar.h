#pragma once

// The menu bar's status items. The renderer shows the visible items of the system
// status bar at the right end of the primary display's menu bar, the first made
// rightmost, each as wide as its length and centred in the bar's height. A
// variable-length item's button is as wide as its content (Views/Button.h) plus 5
// points on each side and as tall as the status bar; it draws no bezel, and a
// template image takes the menu bar's text colour. A click on an item opens its
// menu (Controls/MenuBar.h).
//
// The status bar holds its items weakly, as the platform does: an item the
// application lets go of leaves the bar.

#include <memory>
#include <vector>

#include "Platform/AppKit/Menu.h"
#include "Platform/Views/Button.h"

namespace corvalen {

inline constexpr double NSVariableStatusItemLength = -1;
inline constexpr double NSSquareStatusItemLength = -2;

class NSStatusBarButton : public NSButton {
public:
    static constexpr double padding = 5;

    NSStatusBarButton();
    CGSize intrinsicContentSize() const override;
    void draw(CGRect dirtyRect) override;
};

class NSStatusItem {
public:
    explicit NSStatusItem(double length);

    double length;
    std::shared_ptr<NSMenu> menu;
    bool isVisible = true;
    const std::shared_ptr<NSStatusBarButton>& button() const { return button_; }
    // The width the item takes in the bar.
    double width() const;

private:
    std::shared_ptr<NSStatusBarButton> button_;
};

class NSStatusBar {
public:
    static NSStatusBar& system();

    std::shared_ptr<NSStatusItem> statusItem(double length);
    void removeStatusItem(const NSStatusItem& item);
    double thickness() const { return 22; }
    // The visible items that still exist, oldest first. Main thread only.
    std::vector<std::shared_ptr<NSStatusItem>> statusItems() const;

private:
    std::vector<std::weak_ptr<NSStatusItem>> items_;
};

}  // namespace corvalen
