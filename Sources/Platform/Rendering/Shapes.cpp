/*
 * Cairo helpers for the renderer's parts: setSource sets a colour as the source, fillRounded fills
 * a rounded rectangle in one colour, and paintShadow imitates a blurred shadow by stacking
 * translucent rounded fills through fillRounded.
 */
#include "Platform/Rendering/Shapes.h"

#include "Platform/Graphics/Drawing.h"

namespace corvalen::rendering {

void setSource(cairo_t* cairo, CGColor color) {
    cairo_set_source_rgba(cairo, color.red, color.green, color.blue, color.alpha);
}

void fillRounded(cairo_t* cairo, CGRect rect, double radius, CGColor color) {
    cairo_new_path(cairo);
    addRoundedRect(cairo, rect, radius, radius);
    setSource(cairo, color);
    cairo_fill(cairo);
}

void paintShadow(cairo_t* cairo, CGRect shape, double corner, CGColor color, double opacity, double radius,
                 CGSize offset) {
    // An invisible colour, zero opacity or an empty shape paints nothing.
    if (opacity <= 0 || color.alpha <= 0 || shape.width() <= 0 || shape.height() <= 0) return;
    constexpr int steps = 6;
    const CGRect moved = shape.offsetBy(offset.width, offset.height);
    // The largest, faintest layer is drawn first; each layer's alpha is color.alpha * opacity / 7.
    // With radius 12, step 6 grows the shape by 6 points on each side and step 1 by 1, so the
    // middle gets all six layers and the edge only one.
    for (int step = steps; step >= 1; --step) {
        const double grow = radius * step / steps;
        CGRect rect = moved.insetBy(-grow / 2, -grow / 2);
        fillRounded(cairo, rect, corner + grow / 2, color.withAlpha(color.alpha * opacity / (steps + 1)));
    }
}

}  // namespace corvalen::rendering
