#pragma once

// The renderer's part for the menu bar's status items and the open menus (where
// they stand and how they look: AppKit/StatusBar.h and AppKit/Menu.h).

#include <cairo.h>

#include <memory>
#include <utility>
#include <vector>

#include "Geometry/Geometry.h"
#include "Platform/AppKit/StatusBar.h"

namespace corvalen::rendering {

// Where each visible status item stands in the menu bar of a display (global
// top-left coordinates, the bar `barHeight` tall): from 10 points inside the
// bar's right end leftward, the first made rightmost.
std::vector<std::pair<std::shared_ptr<NSStatusItem>, CGRect>> statusItemPlaces(CGRect display,
                                                                               double barHeight);

// Draws the open menus below their status item on that display.
void drawOpenMenus(cairo_t* cairo, CGRect display, double barHeight);

}  // namespace corvalen::rendering
