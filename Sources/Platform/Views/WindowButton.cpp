/*
 * Places the three title-bar buttons along one row and finds the button under a point measured
 * from the window's top left.
 */
#include "Platform/Views/WindowButton.h"

#include <cmath>

namespace corvalen::windowButtons {

namespace {

constexpr double firstCentre = 14, spacing = 20, reach = 7;

}  // namespace

CGPoint centre(NSWindowButton button) {
    return {firstCentre + spacing * static_cast<int>(button), firstCentre};
}

std::optional<NSWindowButton> at(CGPoint fromTopLeft) {
    for (NSWindowButton button :
         {NSWindowButton::closeButton, NSWindowButton::miniaturizeButton, NSWindowButton::zoomButton}) {
        const CGPoint middle = centre(button);
        // A square 7 points around each centre; 20 apart, the squares leave 6-point gaps where no
        // button is hit.
        if (std::abs(fromTopLeft.x - middle.x) <= reach && std::abs(fromTopLeft.y - middle.y) <= reach)
            return button;
    }
    return std::nullopt;
}

}  // namespace corvalen::windowButtons
