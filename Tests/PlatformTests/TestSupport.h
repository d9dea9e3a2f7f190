/*
 * Shared by the platform tests: includes for the platform, its test controls and the graphics,
 * layer and view types, plus a fixture with one display and one launched application on
 * deterministic dispatch, panel and view subclasses that change one answer each, and helpers that
 * build a white stage, coloured layers and compare pixel colours.
 */
#pragma once

// What the stand-in's tests share: the stand-in as a whole, its test controls, a small
// desktop and helpers for reading pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/DesktopScene.h"
#include "Platform/Controls/DeterministicDispatch.h"
#include "Platform/Controls/Disks.h"
#include "Platform/Controls/Pointer.h"
#include "Platform/Controls/Processes.h"
#include "Platform/Controls/RealDispatch.h"
#include "Platform/Controls/RecordedLog.h"
#include "Platform/Controls/ScreenCapture.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Drawing.h"
#include "Platform/Graphics/TextMetrics.h"
#include "Platform/Graphics/Transform3D.h"
#include "Platform/Layers/Animation.h"
#include "Platform/Layers/Layer.h"
#include "Platform/Layers/TextLayer.h"
#include "Platform/Layers/Transaction.h"
#include "Platform/Platform.h"
#include "Platform/Rendering/ScreenRenderer.h"
#include "Platform/Views/AccessibilityDisplay.h"
#include "Platform/Views/ImageView.h"
#include "Platform/Views/StackView.h"
#include "Platform/Views/TextField.h"
#include "Platform/Views/View.h"
#include "Platform/Views/Window.h"

namespace corvalen::platform_testing {

using Strings = std::vector<std::string>;

// Cubic timing curve with control points (0.215, 0.61) and (0.355, 1.0): it starts fast and
// settles at the end.
inline const CAMediaTimingFunction easeOut(0.215, 0.61, 0.355, 1.0);

// A non-activating panel that takes keys, as Summon's does.
class KeyPanel : public NSPanel {
public:
    using NSPanel::NSPanel;
    // Returning true lets the panel become key, so it receives keyboard events.
    bool canBecomeKeyWindow() const override { return true; }
};

class FlippedView : public NSView {
public:
    using NSView::NSView;
    // A flipped view puts its origin at the top left, with y growing downward.
    bool isFlipped() const override { return true; }
};

// One display and one application on deterministic dispatch.
struct DesktopFixture : ::testing::Test {
    // Members initialise in declaration order, so the platform exists before the desktop, and the
    // display and the application are made on that desktop.
    TestPlatform platform;
    Desktop desktop;
    uint32_t display = desktop.addDisplay({});
    int32_t app = desktop.launch({.bundleID = "com.example.mail", .name = "Mail"});
};

// A white view of the given size whose layer holds the layers under test.
inline std::shared_ptr<NSView> stage(CGFloat width = 200, CGFloat height = 100) {
    // Layer backing is turned on first so that layer() has a layer to colour.
    auto view = NSView::make({0, 0, width, height});
    view->setWantsLayer(true);
    view->layer()->setBackgroundColor(CGColor{1, 1, 1, 1});
    return view;
}

// A plain layer filled with one colour at the given frame, for adding to a stage.
inline std::shared_ptr<CALayer> square(CGRect frame, CGColor color) {
    auto layer = CALayer::make();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

// Compares red, green and blue within the tolerance and ignores alpha; each failing channel names
// the pixel.
inline void expectColor(const CGImage& image, int x, int y, CGColor expected, double tolerance = 0.02) {
    const CGColor seen = image.color(x, y);
    EXPECT_NEAR(seen.red, expected.red, tolerance) << "at " << x << ", " << y;
    EXPECT_NEAR(seen.green, expected.green, tolerance) << "at " << x << ", " << y;
    EXPECT_NEAR(seen.blue, expected.blue, tolerance) << "at " << x << ", " << y;
}

}  // namespace corvalen::platform_testing
