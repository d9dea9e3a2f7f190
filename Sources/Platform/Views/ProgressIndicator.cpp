/*
 * Sizes and draws a progress indicator, either as a spinner of twelve fading spokes or as a
 * horizontal track with an accent-coloured fill. `startAnimation` and `stopAnimation` only set a
 * flag. `draw` reads that flag and shows nothing while the indicator is stopped, unless
 * `isDisplayedWhenStopped` is set. It also draws nothing when no graphics context is current. The
 * bar's fill comes from `doubleValue` within `minValue`–`maxValue`, or a fixed share while the
 * indicator is indeterminate.
 */
#include "Platform/Views/ProgressIndicator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Platform/Graphics/Drawing.h"

namespace corvalen {

// The sender argument is ignored, here and in `stopAnimation`.
void NSProgressIndicator::startAnimation(NSObject*) { isAnimating_ = true; }

void NSProgressIndicator::stopAnimation(NSObject*) { isAnimating_ = false; }

CGSize NSProgressIndicator::intrinsicContentSize() const {
    const bool spinning = style == NSProgressIndicatorStyle::spinning;
    // A spinner is square: 32 regular or large, 16 small, 10 mini. A bar gets only a height (20,
    // 12 or 10) and no intrinsic width.
    double side = spinning ? 32 : 20;
    if (controlSize == NSControlSize::small)
        side = spinning ? 16 : 12;
    else if (controlSize == NSControlSize::mini)
        side = 10;
    return {spinning ? side : noIntrinsicMetric, side};
}

// Twelve spokes, the first the darkest and each following one fainter.
void NSProgressIndicator::drawSpinner() const {
    const CGRect area = bounds();
    // The shorter side sets the radius, so the spinner stays round in any bounds.
    const double radius = std::min(area.width(), area.height()) / 2;
    constexpr int spokes = 12;
    for (int index = 0; index < spokes; ++index) {
        // The first spoke points up at π/2; each next one turns a further −30°.
        const double angle = std::numbers::pi / 2 - index * 2 * std::numbers::pi / spokes;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        NSBezierPath spoke;
        // Each spoke runs from 45% to 90% of the radius: with a radius of 16, from 7.2 to 14.4.
        spoke.moveToPoint({area.midX() + c * radius * 0.45, area.midY() + s * radius * 0.45});
        spoke.lineToPoint({area.midX() + c * radius * 0.9, area.midY() + s * radius * 0.9});
        // Stroke width is 16% of the radius, but never under 1 point: 2.56 for a radius of 16.
        spoke.lineWidth = std::max(1.0, radius * 0.16);
        spoke.lineCapStyle = NSLineCapStyle::round;
        // Opacity falls from 0.75 for the first spoke to 0.2 for the twelfth.
        NSColor::labelColor().withAlphaComponent(0.75 - 0.05 * index).setStroke();
        spoke.stroke();
    }
}

void NSProgressIndicator::drawBar() const {
    const CGRect area = bounds();
    // The track is at most 6 points thick, centred vertically, with fully rounded ends.
    const double thickness = std::min(6.0, area.height());
    const CGRect track{area.minX(), area.midY() - thickness / 2, area.width(), thickness};
    NSColor::labelColor().withAlphaComponent(0.1).setFill();
    NSBezierPath::roundedRect(track, thickness / 2, thickness / 2).fill();
    const double span = maxValue - minValue;
    // Indeterminate shows a fixed 30%. Otherwise the value is clamped into the range: min 0, max
    // 200 and value 50 give 0.25. An empty or inverted range gives 0.
    const double fraction = isIndeterminate ? 0.3
                            : span > 0      ? std::clamp((doubleValue - minValue) / span, 0.0, 1.0)
                                            : 0;
    // A zero fraction leaves only the track, skipping a fill of no width.
    if (fraction <= 0) return;
    NSColor::controlAccentColor().setFill();
    NSBezierPath::roundedRect({track.minX(), track.minY(), track.width() * fraction, thickness},
                              thickness / 2, thickness / 2)
        .fill();
}

void NSProgressIndicator::draw(CGRect) {
    if (!NSGraphicsContext::current() || (!isAnimating_ && !isDisplayedWhenStopped)) return;
    if (style == NSProgressIndicatorStyle::spinning)
        drawSpinner();
    else
        drawBar();
}

}  // namespace corvalen
