#pragma once

// The renderer's part for the menu bar's status items and the open menus (where
// they stand, AppKit/MenuState.h, and how they look: AppKit/StatusBar.h and
// AppKit/Menu.h).

#include <cairo.h>

#include "Geometry/Geometry.h"

namespace corvalen::rendering {

// Draws the open menus below their status item on that display.
void drawOpenMenus(cairo_t* cairo, CGRect display, double barHeight);

}  // namespace corvalen::rendering
