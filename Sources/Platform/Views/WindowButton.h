#pragma once

// The three buttons at the left of a titled window's title bar, laid out as on a Mac:
// 12 pt lights 20 pt apart, the first centred 14 pt in from the window's left edge, all
// 14 pt below its top. The application's own windows and other applications' share
// them, as drawn and as pressed.

#include <optional>

#include "Geometry/Geometry.h"

namespace corvalen {

enum class NSWindowButton { closeButton = 0, miniaturizeButton = 1, zoomButton = 2 };

namespace windowButtons {

inline constexpr double radius = 6;

// The button's centre, from the window's top left.
CGPoint centre(NSWindowButton button);
// The button under a point given from the window's top left, if any: a press a little
// beyond the light still takes it, as the button is wider than the light it shows.
std::optional<NSWindowButton> at(CGPoint fromTopLeft);

}  // namespace windowButtons

}  // namespace corvalen
