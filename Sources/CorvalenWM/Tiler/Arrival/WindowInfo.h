#pragma once

// One reading of a window's Accessibility attributes, made on its application's queue
// and carried to the main queue by value. Every decision about a window is taken from
// these verdicts; nothing else reads a window's role, subrole or buttons.

#include <cstdint>

#include "Geometry/Geometry.h"
#include "Platform/AX/Accessibility.h"

namespace corvalen {

struct WindowInfo {
    // The window server's number, never 0.
    uint32_t id = 0;
    AXUIElement element;
    // Global top-left coordinates.
    CGRect frame = {};
    // May be tiled now.
    bool tileable = false;
    bool minimized = false;
    // A normal document window.
    bool standard = false;
    // An ordinary window (no dialog, not minimized, not full screen), tileable or not.
    bool windowLike = false;
    // Its size can be set.
    bool resizable = false;
    // A dialog, panel or other window that must not tile.
    bool dialog = false;
    bool fullScreen = false;
    // Tabs in its tab group; 0 without one.
    int tabs = 0;
};

}  // namespace corvalen
