#pragma once

// What a user of the run sees of the other applications' windows in a picture: a window
// is in sight when some 20 × 20 pt square of it lies on one display under no window in
// front of it. The menu bar, the Dock and the application's own windows and overlays
// cover nothing here. The product keeps its own, looser notion of a window in view;
// this one answers for the pictures and the run's end line alone.

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Rendering/ScreenRenderer.h"

namespace corvalen::run {

// Why a window is out of sight, or that it is not; the first reason that holds, in
// this order.
enum class Sight {
    inSight,
    tooSmall,         // narrower or lower than the square
    offEveryDisplay,  // no part of it on a display
    atADisplaysEdge,  // on a display, but no display holds a whole square of it
    whollyCovered,    // every part of it on a display lies under windows in front
    mostlyCovered,    // only strips thinner than the square are left uncovered
};

struct Sights {
    static constexpr double side = 20;

    // Each of the scene's windows, in the scene's order (back to front).
    static std::vector<Sight> of(const ScreenScene& scene);
    // The reason as the end line and the pictures' JSON word it ("wholly covered by
    // others"); "in sight" for a window in sight.
    static std::string_view describe(Sight sight);
    // "8 of 10 windows in sight at the end; 2 wholly covered by others", the reasons in
    // the order above.
    static std::string endLine(const std::vector<Sight>& sights);
};

}  // namespace corvalen::run
