/*
 * Handles a switch's click and draws it centred in its bounds at its intrinsic size. performClick
 * flips state before sendAction, so the action sees the new state. draw reads state, isEnabled and
 * the context's appearance on every call.
 */
#include "Platform/Views/Switch.h"

#include "Platform/Graphics/Drawing.h"

namespace corvalen {

void NSSwitch::performClick() {
    // A disabled switch neither flips nor sends its action.
    if (!isEnabled) return;
    state = state == NSControlStateValue::on ? NSControlStateValue::off : NSControlStateValue::on;
    sendAction();
}

CGSize NSSwitch::intrinsicContentSize() const {
    switch (controlSize) {
        case NSControlSize::mini: return {26, 15};
        case NSControlSize::small: return {32, 18};
        case NSControlSize::regular:
        case NSControlSize::large: return {38, 22};
    }
    // Reached only for a controlSize outside the listed cases.
    return {38, 22};
}

void NSSwitch::draw(CGRect) {
    NSGraphicsContext* context = NSGraphicsContext::current();
    if (!context) return;
    const bool dark = context->appearance().isDark();
    const bool on = state == NSControlStateValue::on;
    const CGSize size = intrinsicContentSize();
    const CGRect area = bounds();
    // The track keeps the intrinsic size and is centred whatever the bounds; bounds smaller than
    // that let it spill over.
    const CGRect track{area.midX() - size.width / 2, area.midY() - size.height / 2, size.width, size.height};
    const double radius = track.height() / 2;
    if (on)
        NSColor::controlAccentColor().withAlphaComponent(isEnabled ? 1 : 0.5).setFill();
    else
        NSColor::white(dark ? 1 : 0, dark ? 0.15 : 0.09).setFill();
    NSBezierPath::roundedRect(track, radius, radius).fill();
    // The knob is inset 2 points. On a regular track 22 tall it is 18 across, at minX + 2 when off
    // and at maxX − 20 when on.
    const double knob = track.height() - 4;
    const CGRect knobRect{on ? track.maxX() - 2 - knob : track.minX() + 2, track.minY() + 2, knob, knob};
    NSColor::white(dark && !on ? 0.85 : 1).setFill();
    NSBezierPath::ovalInRect(knobRect).fill();
    NSColor::white(0, 0.15).setStroke();
    NSBezierPath edge = NSBezierPath::ovalInRect(knobRect);
    edge.lineWidth = 0.5;
    edge.stroke();
}

}  // namespace corvalen
