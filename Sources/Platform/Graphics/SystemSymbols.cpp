/*
 * Draws named system symbols with cairo from a fixed table of marks laid out in a unit square.
 * draw() looks the name up and falls back to a hollow rounded square. It maps the unit square onto
 * the largest square centred in the target rectangle and paints each mark in order in the tint.
 * Erasing marks clear what earlier marks painted. This works because every mark goes into a
 * separate group, which is composited onto the target only at the end.
 */
#include "Platform/Graphics/SystemSymbols.h"

#include <algorithm>
#include <map>
#include <numbers>
#include <string_view>
#include <vector>

#include "Platform/Graphics/Drawing.h"

namespace corvalen {

namespace {

// One stroke or fill of a symbol, in a unit square whose y grows downward.
struct Mark {
    enum class Kind {
        ring,       // a circle's outline: points are the centre and (radius, 0)
        disc,       // a filled circle, the same
        line,       // through the points, with round ends and joins
        box,        // a rounded rectangle's outline between two corners
        filledBox,  // the same, filled
    };
    Kind kind;
    std::vector<CGPoint> points;
    // Stroke width in unit-square units, so 0.09 on a 20-point symbol is 1.8 points; filled marks
    // do not use it.
    double width = 0.09;
    // Cuts its shape out of the marks before it instead of painting.
    bool erases = false;
};

using Kind = Mark::Kind;

// Built once, on the first call. The transparent comparator lets draw() look up a std::string
// directly. Marks are listed back to front. In "plus.rectangle.on.rectangle" the erasing filled
// box clears the back box's outline where the front box will sit, before that box is drawn.
const std::map<std::string_view, std::vector<Mark>, std::less<>>& shapes() {
    static const std::map<std::string_view, std::vector<Mark>, std::less<>> table{
        {"circle", {{Kind::ring, {{0.5, 0.5}, {0.4, 0}}}}},
        {"checkmark.circle.fill",
         {{Kind::disc, {{0.5, 0.5}, {0.45, 0}}},
          {Kind::line, {{0.29, 0.52}, {0.44, 0.67}, {0.71, 0.35}}, 0.1, true}}},
        {"magnifyingglass",
         {{Kind::ring, {{0.42, 0.42}, {0.27, 0}}, 0.1}, {Kind::line, {{0.62, 0.62}, {0.86, 0.86}}, 0.13}}},
        {"arrow.uturn.backward",
         {{Kind::line, {{0.8, 0.84}, {0.8, 0.52}, {0.66, 0.38}, {0.18, 0.38}}},
          {Kind::line, {{0.36, 0.2}, {0.18, 0.38}, {0.36, 0.56}}}}},
        {"plus.rectangle.on.rectangle",
         {{Kind::box, {{0.3, 0.12}, {0.9, 0.6}}},
          {Kind::filledBox, {{0.05, 0.29}, {0.75, 0.93}}, 0, true},
          {Kind::box, {{0.1, 0.34}, {0.7, 0.88}}},
          {Kind::line, {{0.4, 0.48}, {0.4, 0.74}}},
          {Kind::line, {{0.27, 0.61}, {0.53, 0.61}}}}},
        {"slider.horizontal.3",
         {{Kind::line, {{0.1, 0.25}, {0.9, 0.25}}, 0.07},
          {Kind::line, {{0.1, 0.5}, {0.9, 0.5}}, 0.07},
          {Kind::line, {{0.1, 0.75}, {0.9, 0.75}}, 0.07},
          {Kind::disc, {{0.66, 0.25}, {0.1, 0}}},
          {Kind::disc, {{0.32, 0.5}, {0.1, 0}}},
          {Kind::disc, {{0.56, 0.75}, {0.1, 0}}}}},
        {"hand.raised.fingers.spread.fill",
         {{Kind::filledBox, {{0.3, 0.45}, {0.74, 0.9}}},
          {Kind::line, {{0.36, 0.72}, {0.14, 0.5}}, 0.13},
          {Kind::line, {{0.38, 0.5}, {0.28, 0.14}}, 0.13},
          {Kind::line, {{0.5, 0.48}, {0.5, 0.08}}, 0.13},
          {Kind::line, {{0.62, 0.5}, {0.7, 0.12}}, 0.13},
          {Kind::line, {{0.7, 0.56}, {0.86, 0.3}}, 0.13}}},
    };
    return table;
}

const std::vector<Mark> unknown{{Kind::box, {{0.15, 0.15}, {0.85, 0.85}}}};

void trace(cairo_t* cairo, const Mark& mark) {
    cairo_new_path(cairo);
    const CGPoint first = mark.points.front();
    switch (mark.kind) {
        case Kind::ring:
        // The radius is the x of the second point; its y is not read.
        case Kind::disc: cairo_arc(cairo, first.x, first.y, mark.points[1].x, 0, 2 * std::numbers::pi); break;
        case Kind::line:
            // After cairo_new_path there is no current point, so the first cairo_line_to only
            // moves to its point.
            for (const CGPoint& point : mark.points) cairo_line_to(cairo, point.x, point.y);
            break;
        case Kind::box:
        case Kind::filledBox: {
            const CGPoint last = mark.points[1];
            constexpr double corner = 0.1;
            // The two points are opposite corners, turned into an origin and a size; both corner
            // arguments are 0.1 of the unit square.
            addRoundedRect(cairo, {first.x, first.y, last.x - first.x, last.y - first.y}, corner, corner);
            break;
        }
    }
}

}  // namespace

void SystemSymbols::draw(cairo_t* cairo, const std::string& name, CGRect rect, bool flipped, CGColor tint) {
    const double side = std::min(rect.width(), rect.height());
    // A rectangle without area draws nothing and returns before any cairo state is saved.
    if (side <= 0) return;
    const auto found = shapes().find(name);
    const std::vector<Mark>& marks = found == shapes().end() ? unknown : found->second;
    cairo_save(cairo);
    // Unit (0, 0) goes to the square's top-left as seen on screen: the smaller y when flipped,
    // else the larger y, with the scale by −side making unit y grow downward. Example: rect (0, 0,
    // 40, 20) unflipped gives side 20 and origin (10, 20), so unit (1, 1) lands at (30, 0).
    cairo_translate(cairo, rect.midX() - side / 2, flipped ? rect.midY() - side / 2 : rect.midY() + side / 2);
    cairo_scale(cairo, side, flipped ? side : -side);
    // Apart from what lies beneath, so that a cut-out shows it.
    cairo_push_group(cairo);
    cairo_set_source_rgba(cairo, tint.red, tint.green, tint.blue, tint.alpha);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    for (const Mark& mark : marks) {
        // CLEAR removes the group's pixels under the mark whatever the source colour; OVER paints
        // the tint.
        cairo_set_operator(cairo, mark.erases ? CAIRO_OPERATOR_CLEAR : CAIRO_OPERATOR_OVER);
        trace(cairo, mark);
        cairo_set_line_width(cairo, mark.width);
        if (mark.kind == Kind::disc || mark.kind == Kind::filledBox)
            cairo_fill(cairo);
        else
            cairo_stroke(cairo);
    }
    // Popping the group also undoes the operator, colour and line settings made after the push, so
    // the paint uses the caller's operator; the restore then undoes the translate and scale.
    cairo_pop_group_to_source(cairo);
    cairo_paint(cairo);
    cairo_restore(cairo);
}

}  // namespace corvalen
