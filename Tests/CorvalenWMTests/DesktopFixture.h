#pragma once

// A simulated desktop on deterministic dispatch: one 1440 x 900 display and one
// application, for the window-system tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Clock.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/Foundation/GeometryStrings.h"

namespace corvalen::testing_support {

struct DesktopFixture : ::testing::Test {
    TestPlatform platform;
    Desktop desktop;
    uint32_t display = desktop.addDisplay({.frame = {0, 0, 1440, 900}});
    int32_t app = desktop.launch({.bundleID = "com.example.editor", .name = "Editor"});

    uint32_t open(WindowSpec spec = {}) { return desktop.openWindow(app, spec); }
    AXUIElement elementOf(uint32_t window) const { return *desktop.windowElement(window); }

    // The reads and writes a window saw, in order: "read AXSize", "write AXPosition {1, 2}".
    std::vector<std::string> script(uint32_t window) const {
        std::vector<std::string> lines;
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

}  // namespace corvalen::testing_support
