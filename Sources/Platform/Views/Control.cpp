/*
 * Gives controls their text font and their click handling: a mouse-up inside the bounds calls
 * `performClick`, which sends the action only while the control is enabled.
 */
#include "Platform/Views/Control.h"

#include "Platform/Views/Action.h"

namespace corvalen {

double NSControl::systemFontSize(NSControlSize size) {
    switch (size) {
        case NSControlSize::small: return 11;
        case NSControlSize::mini: return 9;
        case NSControlSize::regular:
        case NSControlSize::large: return NSFont::systemFontSize;
    }
    return NSFont::systemFontSize;
}

NSFont NSControl::drawingFont() const {
    // A font that was set wins; otherwise the system font at the control size, 11 points for
    // small.
    return font.value_or(NSFont::systemFont(systemFontSize(controlSize)));
}

bool NSControl::sendAction() { return action && corvalen::sendAction(*action, target, this); }

void NSControl::performClick() {
    if (isEnabled) sendAction();
}

void NSControl::mouseUp(const NSEvent& event) {
    // The release point is converted from window base coordinates; a release outside the bounds
    // does nothing.
    if (bounds().contains(convertPoint(event.locationInWindow(), nullptr))) performClick();
}

}  // namespace corvalen
