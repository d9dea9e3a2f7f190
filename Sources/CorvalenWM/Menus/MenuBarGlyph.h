#pragma once

// The status item's icon, drawn in code: a rounded square holding three tiles, the
// picture of a tiled screen. Filled tiles while tiling runs, outlined ones while it is
// paused. Template images, so the menu bar tints them for light and dark.

#include <memory>

#include "Platform/Graphics/Image.h"

namespace corvalen {

struct MenuBarGlyph {
    static constexpr double side = 16;

    // A new 16 × 16 point template image, described "Corvalen" or "Corvalen (paused)".
    static std::shared_ptr<NSImage> image(bool paused);
};

}  // namespace corvalen
