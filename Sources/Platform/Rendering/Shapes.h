#pragma once

// Cairo drawing shared by the renderer's parts.

#include <cairo.h>

#include "Geometry/Geometry.h"
#include "Platform/Graphics/Color.h"

namespace corvalen::rendering {

void setSource(cairo_t* cairo, CGColor color);
void fillRounded(cairo_t* cairo, CGRect rect, double radius, CGColor color);
// A soft shadow: the shape painted a few times, growing and fading.
void paintShadow(cairo_t* cairo, CGRect shape, double corner, CGColor color, double opacity, double radius,
                 CGSize offset);

}  // namespace corvalen::rendering
