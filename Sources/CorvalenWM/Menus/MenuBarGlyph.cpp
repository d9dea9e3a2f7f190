/*
 * Draws the status item's glyph in code into a 16-point image. A stroked rounded frame comes
 * first, then three tiles, either filled or stroked as inset outlines. Everything is black, so the
 * template flag lets the menu bar tint it.
 */
#include "CorvalenWM/MenuBarGlyph.h"

#include <array>

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Drawing.h"

namespace corvalen {

namespace {

// Points, from the top left.
constexpr CGRect frame{1.75, 1.75, 12.5, 12.5};
constexpr double frameRadius = 2.6;
constexpr double frameLine = 1.5;
// One tall tile on the left and two squares stacked on the right, each 4 points wide, inside the
// 12.5-point frame.
constexpr std::array<CGRect, 3> tiles{CGRect{3.5, 3.5, 4.0, 9.0}, CGRect{8.5, 3.5, 4.0, 4.0},
                                      CGRect{8.5, 8.5, 4.0, 4.0}};
constexpr double tileRadius = 1.0;
constexpr double outlineInset = 0.5;
constexpr double outlineRadius = 0.6;
constexpr double outlineLine = 1.0;

bool draw(bool paused) {
    NSColor::blackColor().setFill();
    NSColor::blackColor().setStroke();
    NSBezierPath outer = NSBezierPath::roundedRect(frame, frameRadius, frameRadius);
    outer.lineWidth = frameLine;
    outer.stroke();
    for (CGRect tile : tiles) {
        if (!paused) {
            NSBezierPath::roundedRect(tile, tileRadius, tileRadius).fill();
            continue;
        }
        NSBezierPath outline =
            NSBezierPath::roundedRect(tile.insetBy(outlineInset, outlineInset), outlineRadius, outlineRadius);
        outline.lineWidth = outlineLine;
        outline.stroke();
    }
    // The drawing handler reports that it drew.
    return true;
}

}  // namespace

std::shared_ptr<NSImage> MenuBarGlyph::image(bool paused) {
    auto glyph =
        std::make_shared<NSImage>(CGSize{side, side}, true, [paused](CGRect) { return draw(paused); });
    glyph->setTemplate(true);
    glyph->setAccessibilityDescription(paused ? "Corvalen (paused)" : "Corvalen");
    return glyph;
}

}  // namespace corvalen
