#pragma once

// Fixtures shared by the window-system tests, all on deterministic dispatch.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvalenWM/Apps.h"
#include "CorvalenWM/Displays.h"
#include "CorvalenWM/TilerServices.h"
#include "Platform/Clock.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/Foundation/GeometryStrings.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Layers/Animation.h"
#include "Platform/Views/AccessibilityDisplay.h"
#include "Platform/Views/Window.h"

namespace corvalen::testing_support {

using Strings = std::vector<std::string>;

// Whether two colours differ by at most `tolerance` in every component (pixels read back).
inline bool near(CGColor seen, CGColor expected, double tolerance = 0.03) {
    return std::abs(seen.red - expected.red) <= tolerance && std::abs(seen.green - expected.green) <= tolerance &&
           std::abs(seen.blue - expected.blue) <= tolerance;
}

// What the tiler was asked, in order: "activate 11", "settled 7 {{1, 2}, {3, 4}}".
struct RecordingTiler : TilerServices {
    Strings calls;
    std::vector<double> scanDelays;

    void settled(uint32_t id, std::optional<CGRect> frame) override {
        calls.push_back("settled " + std::to_string(id) + " " +
                        (frame ? NSStringFromRect(*frame) : "unknown"));
    }
    void scanAll(const std::vector<double>& delays) override {
        calls.push_back("scanAll");
        scanDelays = delays;
    }
    void activate(uint32_t id) override { calls.push_back("activate " + std::to_string(id)); }
    void showRing(uint32_t id) override { calls.push_back("showRing " + std::to_string(id)); }
    void exitSpotlight() override { calls.push_back("exitSpotlight"); }
};

// One 1440 x 900 display (visible area 0, 70, 1440, 805 in bottom-left coordinates, under
// a 25-point menu bar and above a 70-point Dock) and one application.
struct DesktopFixture : ::testing::Test {
    TestPlatform platform;
    Desktop desktop;
    uint32_t display = desktop.addDisplay({.frame = {0, 0, 1440, 900}});
    int32_t app = desktop.launch({.bundleID = "com.example.editor", .name = "Editor"});
    std::shared_ptr<AppHandle> editor = std::make_shared<AppHandle>(app, "com.example.editor");

    ~DesktopFixture() override { AccessibilityDisplay::setShouldReduceMotion(false); }

    uint32_t open(WindowSpec setup = {}) { return desktop.openWindow(app, setup); }
    AXUIElement elementOf(uint32_t window) const { return *desktop.windowElement(window); }
    std::shared_ptr<WindowHandle> handle(uint32_t window, std::shared_ptr<AppHandle> owner = nullptr) const {
        return std::make_shared<WindowHandle>(window, elementOf(window), owner ? owner : editor);
    }
    void advance(double seconds) { platform.dispatch.advance(seconds); }
    Strings logged() const { return platform.log.messages("tiler"); }

    // The reads and writes a window saw, in order: "read AXSize", "write AXPosition {1, 2}".
    Strings script(uint32_t window) const {
        Strings lines;
        for (const AXCall& call : desktop.trail()) {
            if (call.window != window) continue;
            if (call.kind == AXCallKind::copyAttribute) lines.push_back("read " + call.name);
            if (call.kind != AXCallKind::setAttribute) continue;
            std::string value = call.point()  ? NSStringFromPoint(*call.point())
                                : call.size() ? NSStringFromSize(*call.size())
                                              : call.value.description();
            lines.push_back("write " + call.name + " " + value);
        }
        return lines;
    }
};

// A second display, 1920 x 1080, right of the first with its top 180 points higher
// (global top-left frame 1440, -180, 1920, 1080), for the overlays.
struct OverlayFixture : DesktopFixture {
    uint32_t primary = display;
    uint32_t secondary = desktop.addDisplay({.frame = {1440, 0, 1920, 1080}});
    std::vector<Display> displays = Display::current();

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
