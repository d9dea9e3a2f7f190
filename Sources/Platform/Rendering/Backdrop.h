#pragma once

// What shows through a visual-effect material: the picture behind it, blurred so
// far that no text or edge behind stays legible. The material's own tint goes on top.

#include <cairo.h>

#include "Geometry/Geometry.h"

namespace corvalen::rendering {

// How far the material spreads what lies behind it, in points (about one standard
// deviation of a Gaussian).
inline constexpr double backdropBlur = 16;

// Paints over `bounds` (user space, its corners rounded by `corner`) the pixels already
// drawn behind it, blurred. Behind the window: what the screen shows under the window
// being drawn; else what the window drew so far under the view (the innermost group).
void paintBlurredBackdrop(cairo_t* cairo, CGRect bounds, double corner, bool behindWindow);

}  // namespace corvalen::rendering
