#pragma once

// Two displays on deterministic dispatch for the overlay tests: a 1440 x 900 primary
// (visible area 0, 70, 1440, 805 in its bottom-left coordinates, below a 25-point menu
// bar and above a 70-point Dock) and a 1920 x 1080 display to its right whose top
// stands 180 points higher (global top-left frame 1440, -180, 1920, 1080).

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
    // A panel made as every overlay's is.
    static void expectOverlayPanel(const NSPanel& panel, int level) {
        EXPECT_EQ(panel.styleMask(), NSWindowStyleMask::nonactivatingPanel);
        EXPECT_EQ(panel.backingType(), NSBackingStoreType::buffered);
        EXPECT_FALSE(panel.isDeferred());
        EXPECT_FALSE(panel.isOpaque);
        EXPECT_EQ(panel.backgroundColor, NSColor::clearColor());
        EXPECT_FALSE(panel.hasShadow);
        EXPECT_TRUE(panel.ignoresMouseEvents);
        EXPECT_EQ(panel.level, level);
        EXPECT_FALSE(panel.isReleasedWhenClosed);
        EXPECT_FALSE(panel.hidesOnDeactivate);
        EXPECT_EQ(panel.collectionBehavior, 337u);
        EXPECT_FALSE(panel.canBecomeKeyWindow());
    }
};

}  // namespace corvalen::testing_support
