#include "Platform/Rendering/Backdrop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Platform/Graphics/Drawing.h"

namespace corvalen::rendering {

namespace {

// A rectangle of whole device pixels.
struct Pixels {
    int x = 0, y = 0, width = 0, height = 0;
};

// The device pixels that `bounds` covers, as the current transform maps it.
Pixels deviceBox(cairo_t* cairo, CGRect bounds) {
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (CGPoint corner : {CGPoint{bounds.minX(), bounds.minY()}, CGPoint{bounds.maxX(), bounds.minY()},
                           CGPoint{bounds.minX(), bounds.maxY()}, CGPoint{bounds.maxX(), bounds.maxY()}}) {
        cairo_user_to_device(cairo, &corner.x, &corner.y);
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    const int x = static_cast<int>(std::floor(left)), y = static_cast<int>(std::floor(top));
    return {x, y, static_cast<int>(std::ceil(right)) - x, static_cast<int>(std::ceil(bottom)) - y};
}

// Points to device pixels under the current transform (the larger axis scale).
double deviceScale(cairo_t* cairo) {
    double dx = 1, dy = 0, ex = 0, ey = 1;
    cairo_user_to_device_distance(cairo, &dx, &dy);
    cairo_user_to_device_distance(cairo, &ex, &ey);
    return std::max(std::hypot(dx, dy), std::hypot(ex, ey));
}

// One pass of a running-sum box filter over each channel of a line of pixels, the
// edges held; `at(i)` reaches pixel i of the line.
template <class At>
void boxLine(At at, int length, int radius, std::vector<uint32_t>& line) {
    line.resize(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = at(i);
    auto pixel = [&](int i) { return line[static_cast<std::size_t>(std::clamp(i, 0, length - 1))]; };
    const int span = 2 * radius + 1;
    for (int shift = 0; shift < 32; shift += 8) {
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += static_cast<int>((pixel(i) >> shift) & 0xFF);
        for (int i = 0; i < length; ++i) {
            uint32_t& out = at(i);
            out = (out & ~(0xFFu << shift)) | (static_cast<uint32_t>(sum / span) << shift);
            sum += static_cast<int>((pixel(i + radius + 1) >> shift) & 0xFF) -
                   static_cast<int>((pixel(i - radius) >> shift) & 0xFF);
        }
    }
}

// Three box passes each way: close to a Gaussian of deviation `radius`.
void blur(cairo_surface_t* surface, int radius) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    std::vector<uint32_t> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int row = 0; row < height; ++row)
            boxLine([&](int i) -> uint32_t& { return data[row * stride + i]; }, width, radius, line);
        for (int column = 0; column < width; ++column)
            boxLine([&](int i) -> uint32_t& { return data[i * stride + column]; }, height, radius, line);
    }
    cairo_surface_mark_dirty(surface);
}

}  // namespace

void paintBlurredBackdrop(cairo_t* cairo, CGRect bounds, double corner, bool behindWindow) {
    if (bounds.width() <= 0 || bounds.height() <= 0) return;
    cairo_surface_t* behind = behindWindow ? cairo_get_target(cairo) : cairo_get_group_target(cairo);
    const double blurPixels = backdropBlur * deviceScale(cairo);
    // Blurred at a coarser grain where the blur is wide: the result is as smooth, and cheap.
    const double grain = std::max(1.0, std::floor(blurPixels / 4));
    const int radius = std::max(1, static_cast<int>(std::lround(blurPixels / grain)));
    // What lies just outside the bounds bleeds in, as it does under the material.
    Pixels box = deviceBox(cairo, bounds);
    const int margin = static_cast<int>(std::ceil(3 * blurPixels));
    box = {box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin};
    const int width = std::max(1, static_cast<int>(std::ceil(box.width / grain)));
    const int height = std::max(1, static_cast<int>(std::ceil(box.height / grain)));
    cairo_surface_t* sample = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* copy = cairo_create(sample);
    cairo_scale(copy, 1 / grain, 1 / grain);
    cairo_set_source_surface(copy, behind, -box.x, -box.y);
    cairo_pattern_set_extend(cairo_get_source(copy), CAIRO_EXTEND_PAD);
    cairo_paint(copy);
    cairo_destroy(copy);
    blur(sample, radius);

    cairo_save(cairo);
    cairo_new_path(cairo);
    addRoundedRect(cairo, bounds, corner, corner);
    cairo_clip(cairo);
    cairo_identity_matrix(cairo);
    cairo_translate(cairo, box.x, box.y);
    cairo_scale(cairo, grain, grain);
    cairo_set_source_surface(cairo, sample, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_BILINEAR);
    cairo_paint(cairo);
    cairo_restore(cairo);
    cairo_surface_destroy(sample);
}

}  // namespace corvalen::rendering
