/*
 * Gives a separator box a 1-point intrinsic thickness across its shorter axis and draws boxes from
 * their bounds. A separator is drawn as a 1-point line through its middle, and any other box as a
 * faint rounded panel with a half-point-inset outline.
 */
#include "Platform/Views/Box.h"

#include "Platform/Graphics/Drawing.h"

namespace corvalen {

namespace {
// A square counts as horizontal, so its separator runs across and is 1 point tall.
bool isVertical(CGSize size) { return size.height > size.width; }
}  // namespace

CGSize NSBox::intrinsicContentSize() const {
    if (boxType != NSBoxType::separator) return {noIntrinsicMetric, noIntrinsicMetric};
    return isVertical(frame().size) ? CGSize{1, noIntrinsicMetric} : CGSize{noIntrinsicMetric, 1};
}

void NSBox::draw(CGRect) {
    if (!NSGraphicsContext::current()) return;
    const CGRect area = bounds();
    if (boxType == NSBoxType::separator) {
        NSColor::separatorColor().setFill();
        // The line is centred on the middle of the bounds, so it stays centred in a frame thicker
        // than 1 point.
        const CGRect line = isVertical(area.size) ? CGRect{area.midX() - 0.5, area.minY(), 1, area.height()}
                                                  : CGRect{area.minX(), area.midY() - 0.5, area.width(), 1};
        NSBezierPath::rect(line).fill();
        return;
    }
    NSColor::separatorColor().withAlphaComponent(0.05).setFill();
    NSBezierPath::roundedRect(area, 5, 5).fill();
    NSColor::separatorColor().setStroke();
    NSBezierPath::roundedRect(area.insetBy(0.5, 0.5), 5, 5).stroke();
}

}  // namespace corvalen
