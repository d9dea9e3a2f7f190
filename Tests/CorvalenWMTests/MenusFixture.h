#pragma once

// Corvalen launched as the process entry launches it, on a 1440 × 900 display, for the
// tests of the delegate, the status menu and the panels: the application object runs
// with the delegate, whose tiler is the fixture's `tiler`.

#include <filesystem>
#include <memory>
#include <string>

#include "CorvalenWM/AppDelegate.h"
#include "Platform/Controls/DesktopScene.h"
#include "Platform/Controls/MenuBar.h"
#include "Platform/Rendering/ScreenRenderer.h"
#include "TilerFixture.h"

namespace corvalen::testing_support {

struct MenusFixture : TilerFixture {
    std::shared_ptr<AppDelegate> delegate;

    MenusFixture() {
        addDisplay({0, 0, 1440, 900});
        // The system itself, an accessory application, so that its panels take keys.
        desktop.setOwnProcess(desktop.launch({.bundleID = "com.quarnevillet.corvalen",
                                              .name = "CorvalenWM",
                                              .policy = NSApplicationActivationPolicy::accessory}));
    }
    ~MenusFixture() override { MenuBar::close(); }

    void launchApp() {
        delegate = AppDelegate::make();
        tiler = delegate->tiler;
        NSApplication::shared().setDelegate(delegate);
        NSApplication::shared().run();
        platform.dispatch.runUntilIdle();
    }
    HotkeyTap::State tapState() {
        return delegate->tap().state.withLock([](const HotkeyTap::State& state) { return state; });
    }
    void setKeymap(const Keymap& keymap) {
        delegate->tap().state.withLock([&keymap](HotkeyTap::State& state) { state.keymap = keymap; });
    }
    // A key the user presses and lets go, through the event taps.
    void press(int64_t code, uint64_t flags = 0) {
        desktop.keyDown(static_cast<uint16_t>(code), flags);
        desktop.keyUp(static_cast<uint16_t>(code), flags);
        platform.dispatch.runUntilIdle();
    }
    // The screen as the user sees it, saved under build/…/pictures/menus/.
    void savePicture(const std::string& name) {
        std::filesystem::path folder = std::filesystem::path(CORVALEN_PICTURES) / "menus";
        std::filesystem::create_directories(folder);
        auto picture = ScreenRenderer::render(sceneOf(desktop), 1, CACurrentMediaTime());
        ASSERT_TRUE(ScreenRenderer::writePNG(*picture, (folder / name).string()));
    }
};

// The first view under `root`, depth first, whose identifier is `identifier` and whose
// type is `V`.
template <class V>
std::shared_ptr<V> findView(const std::shared_ptr<NSView>& root, const std::string& identifier) {
    if (auto view = std::dynamic_pointer_cast<V>(root); view && view->identifier == identifier) return view;
    for (const auto& subview : root->subviews())
        if (auto found = findView<V>(subview, identifier)) return found;
    return nullptr;
}

}  // namespace corvalen::testing_support
