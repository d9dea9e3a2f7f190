#pragma once

// How the stand-in draws the system symbols the application names: each as a simple
// shape of its kind in the tint (a check mark cut out of a filled circle, an empty
// circle, a magnifier, a hand, sliders, ...), so that pictures tell them apart. A name
// it has no shape for shows as a hollow rounded square.

#include <string>

#include <cairo.h>

#include "Geometry/Geometry.h"
#include "Platform/Graphics/Color.h"

namespace corvalen {

struct SystemSymbols {
    // Into the square centred in `rect` of the cairo user space, whose y grows downward
    // when `flipped`.
    static void draw(cairo_t* cairo, const std::string& name, CGRect rect, bool flipped, CGColor tint);
};

}  // namespace corvalen
