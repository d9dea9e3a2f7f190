/*
 * Builds NSScreen values from the desktop state's display list, read under its lock: one screen
 * per display, in list order. main() reads that list again on each call and picks the screen that
 * holds the key window's centre, so neither function keeps an arrangement between calls.
 */
#include "Platform/AppKit/Screens.h"

#include <mutex>

#include "Platform/Desktop/DesktopState.h"
#include "Platform/Views/Window.h"

namespace corvalen {

std::vector<NSScreen> NSScreen::screens() {
    desktop::Locked locked;
    desktop::State& s = *locked;
    std::vector<NSScreen> screens;
    for (const desktop::Display& display : s.displays) {
        CFTypeRef::Dictionary description{{"NSDeviceIsScreen", "YES"}};
        // Only a display with a screen number gets "NSScreenNumber"; for one without, the
        // description holds just "NSDeviceIsScreen".
        if (display.screenNumber) description["NSScreenNumber"] = display.screenNumber;
        screens.push_back(NSScreen(display.frame, display.visibleFrame, display.name, description));
    }
    return screens;
}

std::optional<NSScreen> NSScreen::main() {
    std::vector<NSScreen> all = screens();
    if (all.empty()) return std::nullopt;
    // If the key window's centre lies on no screen's frame, e.g. a centre at (-500, 300) with one
    // screen at (0, 0, 1440, 900), the first screen is chosen.
    if (const NSWindow* key = NSWindow::keyWindow()) {
        const CGPoint centre{key->frame().midX(), key->frame().midY()};
        for (const NSScreen& screen : all)
            if (screen.frame().contains(centre)) return screen;
    }
    return all.front();
}

}  // namespace corvalen
