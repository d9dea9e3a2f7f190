#pragma once

// Draws the simulated screen to pixels: the displays, the other applications'
// windows as titled rectangles in their order, the Dock above them (its items as
// application icons, a dot under each one that runs, a separator as a thin line), and
// the application's own visible windows with their views and layers as they show at a
// moment (animations applied), each laid out first as its display cycle does. Windows of the
// application below the normal level (such as placeholder tiles just above the
// desktop) are drawn under the other applications' windows, the rest above them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Geometry/Geometry.h"
#include "Platform/Graphics/Image.h"

namespace corvalen {

class NSView;

// What the renderer needs to know of the desktop, in global top-left coordinates
// (origin at the top left of the first display, y growing downward).
struct ScreenScene {
    struct Display {
        uint32_t id = 0;
        std::string name;
        CGRect frame;
        CGRect visible;  // without the menu bar and the Dock
    };
    // Another application's window.
    struct Window {
        uint32_t id = 0;
        std::string title;
        std::string appName;
        CGRect frame;
        bool isFocused = false;
    };

    // The Dock's list along its edge of the first display, with its items in order.
    struct Dock {
        enum class Edge { bottom, left, right };
        struct Item {
            std::string name = {};
            CGRect frame = {};
            bool isRunning = false;  // its application runs: a dot beside it
            // The line between the kept items and the other running applications.
            bool isSeparator = false;
        };
        CGRect frame = {};
        Edge edge = Edge::bottom;
        std::vector<Item> items = {};
    };

    std::vector<Display> displays;  // the primary display first
    std::vector<Window> windows;    // back to front
    std::optional<Dock> dock;       // none while the Dock does not run
};

class ScreenRenderer {
public:
    // The whole desktop at `scale` pixels per point, as shown at media time `time`
    // (now when not given). The image spans the displays' bounding box.
    static CGImageRef render(const ScreenScene& scene, double scale = 1,
                             std::optional<double> time = std::nullopt);
    // One other application's window alone, as a window snapshot shows it.
    static CGImageRef renderWindow(const ScreenScene::Window& window, double scale = 1);
    // One view of the application and its subtree, at its bounds, laid out first.
    static CGImageRef renderView(NSView& view, double scale = 1, std::optional<double> time = std::nullopt);

    // The colour of another application's window content: a pale wash of the colour
    // its icon has, so that pictures tell applications apart.
    static CGColor windowColor(const std::string& appName);

    // Writes an image as PNG; false when the file can't be written.
    static bool writePNG(const CGImage& image, const std::string& path);
};

}  // namespace corvalen
