/*
 * Builds a small rounded, bordered cap around one centred label and colours it for the view's
 * appearance. make lays the cap out once and then colours it. refresh recolours it after its owner
 * changes onAccent, and again on each appearance change.
 */
#include "CorvalenWM/Keycap.h"

namespace corvalen {

std::shared_ptr<Keycap> Keycap::make(std::string text) {
    auto cap = std::make_shared<Keycap>();
    cap->setWantsLayer(true);
    cap->layer()->setCornerRadius(5);
    cap->layer()->setBorderWidth(1);
    cap->translatesAutoresizingMaskIntoConstraints = false;
    cap->label = NSTextField::labelWithString(std::move(text));
    cap->label->font = NSFont::systemFont(12, NSFontWeight::semibold);
    cap->label->alignment = NSTextAlignment::center;
    cap->label->translatesAutoresizingMaskIntoConstraints = false;
    cap->addSubview(cap->label);
    // The cap is `height` tall and at least `minWidth` wide, and longer text widens it while
    // keeping `inset` on both sides of the label.
    NSLayoutConstraint::activate({cap->heightAnchor().constraintEqualToConstant(height),
                                  cap->widthAnchor().constraintGreaterThanOrEqualToConstant(minWidth),
                                  cap->label->leadingAnchor().constraint(cap->leadingAnchor(), inset),
                                  cap->label->trailingAnchor().constraint(cap->trailingAnchor(), -inset),
                                  cap->label->centerYAnchor().constraint(cap->centerYAnchor())});
    cap->refresh();
    return cap;
}

void Keycap::refresh() {
    const NSColor text = onAccent ? NSColor::whiteColor() : NSColor::secondaryLabelColor();
    // Layer colours are fixed values, so the dynamic system colours are resolved against this
    // view's own appearance; that is why an appearance change must call refresh again.
    const NSAppearance shown = effectiveAppearance();
    label->textColor = text;
    layer()->setBorderColor(text.withAlphaComponent(onAccent ? 0.7 : 0.45).resolved(shown));
    const NSColor fill = onAccent ? NSColor::white(1, 0.12) : NSColor::labelColor().withAlphaComponent(0.05);
    layer()->setBackgroundColor(fill.resolved(shown));
}

}  // namespace corvalen
