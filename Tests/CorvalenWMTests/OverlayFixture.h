#pragma once

// Two displays on deterministic dispatch for the overlay tests: a 1440 x 900 primary
// (visible area 0, 70, 1440, 805 in bottom-left coordinates, under a 25-point menu bar
// and above a 70-point Dock) and a 1920 x 1080 display to its right, its top 180
// points higher (global top-left frame 1440, -180, 1920, 1080).

#include <gtest/gtest.h>

#include <vector>

#include "CorvalenWM/Displays.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/Layers/Animation.h"
#include "Platform/Views/AccessibilityDisplay.h"
#include "Platform/Views/Window.h"

namespace corvalen::testing_support {

struct OverlayFixture : ::testing::Test {
    TestPlatform platform;
    Desktop desktop;
    uint32_t primary = desktop.addDisplay({.frame = {0, 0, 1440, 900}});
    uint32_t secondary = desktop.addDisplay({.frame = {1440, 0, 1920, 1080}});
    std::vector<Display> displays = Display::current();

    ~OverlayFixture() override { AccessibilityDisplay::setShouldReduceMotion(false); }

    void advance(double seconds) { platform.dispatch.advance(seconds); }
    static bool isEaseOut(const std::optional<CAMediaTimingFunction>& curve) {
        return curve == CAMediaTimingFunction(0.215, 0.61, 0.355, 1.0);
    }
    // How long the window's running animation of `key` lasts; 0 for none.
    static double animating(const NSWindow& window, const std::string& key) {
        auto animation = window.animation(key);
        return animation ? animation->duration : 0;
    }
};

}  // namespace corvalen::testing_support
