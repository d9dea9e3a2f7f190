#pragma once

// The floating panel of Summon and the Cheat Sheet: borderless and non-activating, it
// still takes typing (it can become the key window) but never becomes the main window.

#include <memory>
#include <optional>

#include "Platform/AppKit/Screens.h"
#include "Platform/Views/StackView.h"
#include "Platform/Views/Window.h"

namespace corvalen {

class LauncherPanel : public NSPanel {
public:
    using NSPanel::NSPanel;
    static std::shared_ptr<LauncherPanel> make(CGRect contentRect, unsigned styleMask,
                                               NSBackingStoreType backing = NSBackingStoreType::buffered,
                                               bool defer = false) {
        return std::make_shared<LauncherPanel>(contentRect, styleMask, backing, defer);
    }

    // A panel of `size` over every Space and full-screen window, its content view a
    // rounded popover background of the given opacity.
    static std::shared_ptr<LauncherPanel> makeFloating(CGSize size, double backgroundAlpha);

    // Where the panels show: the screen under the pointer, else the main one, else the first.
    static std::optional<NSScreen> screenUnderPointer();

    bool canBecomeKeyWindow() const override { return true; }
    bool canBecomeMainWindow() const override { return false; }
};

}  // namespace corvalen
