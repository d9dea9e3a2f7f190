/*
 * Builds, measures and draws push buttons and checkboxes, and turns clicks and key equivalents
 * into actions. `contentSize` places the image and title according to `imagePosition`.
 * `intrinsicContentSize` and `drawContent` both rely on it, so the measured box and the drawn box
 * agree. `draw` takes the checkbox path, or draws the bezel and then the content.
 * `isDefaultButton` and `textColor` are shared by the bezel and the content, so an accent-filled
 * default button gets white text.
 */
#include "Platform/Views/Button.h"

#include <algorithm>

#include "Platform/Graphics/Drawing.h"
#include "Platform/Graphics/TextMetrics.h"

namespace corvalen {

namespace {

// Distances in points: between an image and a title side by side, between an image and a title
// stacked, between a checkbox square and its title, and on each side of an inline bezel.
constexpr double imageTitleGap = 4;
constexpr double stackedGap = 2;
constexpr double checkBoxGap = 5;
constexpr double inlinePadding = 8;

// Horizontal padding on each side of a rounded bezel. At regular size, 60 points of content give a
// button 84 wide.
double roundedPadding(NSControlSize size) {
    switch (size) {
        case NSControlSize::mini: return 6;
        case NSControlSize::small: return 8;
        case NSControlSize::regular: return 12;
        case NSControlSize::large: return 14;
    }
    return 12;
}

// A rounded bezel has this height whatever its content.
double roundedHeight(NSControlSize size) {
    switch (size) {
        case NSControlSize::mini: return 16;
        case NSControlSize::small: return 19;
        case NSControlSize::regular: return 22;
        case NSControlSize::large: return 28;
    }
    return 22;
}

// The side of the checkbox square. Regular and large sizes share 14.
double checkBoxSide(NSControlSize size) {
    switch (size) {
        case NSControlSize::mini: return 10;
        case NSControlSize::small: return 12;
        case NSControlSize::regular:
        case NSControlSize::large: return 14;
    }
    return 14;
}

bool stacked(NSCellImagePosition position) {
    return position == NSCellImagePosition::imageAbove || position == NSCellImagePosition::imageBelow;
}

// Decides whether the image comes before the title in reading order. Leading counts like left, and
// above counts as first.
bool imageFirst(NSCellImagePosition position) {
    return position != NSCellImagePosition::imageRight && position != NSCellImagePosition::imageTrailing &&
           position != NSCellImagePosition::imageBelow;
}

// The baseline that centres one line of `font` vertically in `rect` (y up).
double centredBaseline(CGRect rect, const NSFont& font) {
    // With a descender below zero, ascender 12 and descender −4 in a rect whose midY is 10 give
    // baseline 6, so the glyphs span 2 to 18, centred on 10.
    return rect.midY() - (font.ascender() + font.descender()) / 2;
}

}  // namespace

std::shared_ptr<NSButton> NSButton::make(std::string title, std::weak_ptr<NSObject> target,
                                         std::optional<std::string> action) {
    auto button = std::make_shared<NSButton>();
    button->title = std::move(title);
    button->target = std::move(target);
    button->action = std::move(action);
    return button;
}

std::shared_ptr<NSButton> NSButton::checkbox(std::string title, std::weak_ptr<NSObject> target,
                                             std::optional<std::string> action) {
    auto button = make(std::move(title), std::move(target), std::move(action));
    button->buttonType = NSButtonType::switch_;
    button->imagePosition = NSCellImagePosition::imageLeft;
    return button;
}

std::shared_ptr<NSButton> NSButton::withImage(std::shared_ptr<NSImage> image, std::weak_ptr<NSObject> target,
                                              std::optional<std::string> action) {
    auto button = make({}, std::move(target), std::move(action));
    button->image = std::move(image);
    button->imagePosition = NSCellImagePosition::imageOnly;
    return button;
}

// Only a bordered, rounded, non-checkbox button with Return as its key equivalent gets the accent
// fill and white text.
bool NSButton::isDefaultButton() const {
    return keyEquivalent == "\r" && isBordered && bezelStyle == NSBezelStyle::rounded && !isCheckBox();
}

bool NSButton::performKeyEquivalent(const NSEvent& event) {
    constexpr uint64_t held =
        NSEventModifierFlags::command | NSEventModifierFlags::option | NSEventModifierFlags::control;
    // Shift may be held, but Command, Option or Control makes the keystroke someone else's.
    if (keyEquivalent.empty() || isHidden() || !isEnabled || (event.modifierFlags() & held)) return false;
    const std::string& typed = event.charactersIgnoringModifiers();
    // The Enter character also triggers a button whose equivalent is Return.
    const bool enter = typed == "\x03" && keyEquivalent == "\r";
    if (typed != keyEquivalent && !enter) return false;
    // The action may drop the last owner of this button, so this reference keeps it alive until
    // `performClick` returns.
    auto keepAlive = shared_from_this();
    performClick();
    return true;
}

bool NSButton::showsImage() const {
    if (!image) return false;
    // With the position `noImage`, an image is still shown when there is no title to show instead.
    return imagePosition != NSCellImagePosition::noImage || title.empty();
}

// A disabled button ignores the click. A checkbox flips between on and off, and a mixed state
// becomes on, before the action is sent.
void NSButton::performClick() {
    if (!isEnabled) return;
    if (isCheckBox())
        state = state == NSControlStateValue::on ? NSControlStateValue::off : NSControlStateValue::on;
    sendAction();
}

// With a 16×16 image, a 40-wide title and line height 15, the image on the left gives 60×16
// (16+4+40), and stacked gives 40×33 (16+2+15).
CGSize NSButton::contentSize() const {
    const bool withImage = showsImage();
    const bool withTitle = !title.empty() && imagePosition != NSCellImagePosition::imageOnly;
    const NSFont textFont = drawingFont();
    const CGSize picture = withImage ? image->size() : CGSize{0, 0};
    const CGSize text =
        withTitle ? CGSize{TextMetrics::width(title, textFont), textFont.lineHeight()} : CGSize{0, 0};
    if (!withImage || !withTitle) return {picture.width + text.width, std::max(picture.height, text.height)};
    if (imagePosition == NSCellImagePosition::imageOverlaps)
        return {std::max(picture.width, text.width), std::max(picture.height, text.height)};
    if (stacked(imagePosition))
        return {std::max(picture.width, text.width), picture.height + stackedGap + text.height};
    return {picture.width + imageTitleGap + text.width, std::max(picture.height, text.height)};
}

CGSize NSButton::intrinsicContentSize() const {
    const CGSize content = contentSize();
    // A checkbox ignores `contentSize`. With a regular-size box and a 50-wide title its width is
    // 14+5+50=69, and its height is the larger of the square and a line.
    if (isCheckBox()) {
        const double side = checkBoxSide(controlSize);
        const double text = title.empty() ? 0 : checkBoxGap + TextMetrics::width(title, drawingFont());
        return {side + text, std::max(side, drawingFont().lineHeight())};
    }
    // An unbordered button is exactly as large as its content.
    if (!isBordered) return content;
    // An inline bezel pads the content by 8 on each side and is one line plus 4 tall.
    if (bezelStyle == NSBezelStyle::inline_)
        return {content.width + 2 * inlinePadding, drawingFont().lineHeight() + 4};
    return {content.width + 2 * roundedPadding(controlSize), roundedHeight(controlSize)};
}

NSColor NSButton::textColor() const {
    // Disabled comes first, so a disabled default button gets dimmed text, not white text.
    if (!isEnabled) return NSColor::tertiaryLabelColor();
    if (isDefaultButton()) return NSColor::whiteColor();
    if (contentTintColor) return *contentTintColor;
    if (isBordered && bezelStyle == NSBezelStyle::inline_) return NSColor::secondaryLabelColor();
    return NSColor::labelColor();
}

void NSButton::drawBezel() const {
    NSGraphicsContext* context = NSGraphicsContext::current();
    // There is no null check here: `draw` has already returned when there is no current context.
    const bool dark = context->appearance().isDark();
    const CGRect area = bounds();
    if (bezelStyle == NSBezelStyle::inline_) {
        NSColor::labelColor().withAlphaComponent(0.08).setFill();
        // A radius of half the height makes a pill.
        NSBezierPath::roundedRect(area, area.height() / 2, area.height() / 2).fill();
        return;
    }
    const double radius = controlSize == NSControlSize::large ? 7 : 5;
    // Insetting by half a point keeps the half-point outline inside the bounds.
    const CGRect bezel = area.insetBy(0.5, 0.5);
    if (isDefaultButton() && isEnabled)
        NSColor::controlAccentColor().setFill();
    else
        NSColor::white(1, dark ? 0.18 : 1).setFill();
    NSBezierPath::roundedRect(bezel, radius, radius).fill();
    NSColor::white(0, dark ? 0.4 : 0.18).setStroke();
    NSBezierPath outline = NSBezierPath::roundedRect(bezel, radius, radius);
    outline.lineWidth = 0.5;
    outline.stroke();
}

void NSButton::drawContent(CGRect area) const {
    NSGraphicsContext* context = NSGraphicsContext::current();
    const CGSize content = contentSize();
    const NSFont textFont = drawingFont();
    const NSColor color = textColor();
    const bool withImage = showsImage();
    const bool withTitle = !title.empty() && imagePosition != NSCellImagePosition::imageOnly;
    // The content box is centred in `area`. The image and title are then placed within it.
    const CGRect box{area.midX() - content.width / 2, area.midY() - content.height / 2, content.width,
                     content.height};
    CGRect imageRect{};
    CGRect titleRect = box;
    const CGSize picture = withImage ? image->size() : CGSize{0, 0};
    const double textWidth = withTitle ? TextMetrics::width(title, textFont) : 0;
    if (withImage && withTitle && stacked(imagePosition)) {
        const bool above = imagePosition == NSCellImagePosition::imageAbove;
        // Coordinates run with y up, so the image above sits at the top of the box and the title
        // at its bottom.
        imageRect = {box.midX() - picture.width / 2, above ? box.maxY() - picture.height : box.minY(),
                     picture.width, picture.height};
        titleRect = {box.midX() - textWidth / 2, above ? box.minY() : box.maxY() - textFont.lineHeight(),
                     textWidth, textFont.lineHeight()};
    } else if (withImage && withTitle && imagePosition != NSCellImagePosition::imageOverlaps) {
        const bool first = imageFirst(imagePosition);
        imageRect = {first ? box.minX() : box.maxX() - picture.width, box.midY() - picture.height / 2,
                     picture.width, picture.height};
        // Side by side, the title takes the opposite end of the box from the image and spans its
        // full height.
        titleRect = {first ? box.maxX() - textWidth : box.minX(), box.minY(), textWidth, box.height()};
    } else {
        // When an image overlaps a title, or only one of them is shown, whatever is shown is
        // centred.
        imageRect = {box.midX() - picture.width / 2, box.midY() - picture.height / 2, picture.width,
                     picture.height};
        titleRect = {box.midX() - textWidth / 2, box.minY(), textWidth, box.height()};
    }
    if (withImage) drawImage(*image, imageRect, color);
    if (withTitle)
        context->drawLine(title, textFont, color.resolved(context->appearance()), titleRect.minX(),
                          centredBaseline(titleRect, textFont));
}

void NSButton::drawCheckBox() const {
    NSGraphicsContext* context = NSGraphicsContext::current();
    const bool dark = context->appearance().isDark();
    const double side = checkBoxSide(controlSize);
    const CGRect area = bounds();
    // The square starts half a point in and is one point smaller, so its half-point outline stays
    // inside the `side`-point square at the left edge.
    const CGRect box{0.5, area.midY() - side / 2 + 0.5, side - 1, side - 1};
    // A mixed state counts as on, so it is filled and marked.
    const bool on = state != NSControlStateValue::off;
    if (on && isEnabled)
        NSColor::controlAccentColor().setFill();
    else
        NSColor::white(1, dark ? 0.12 : 1).setFill();
    NSBezierPath::roundedRect(box, 3, 3).fill();
    // The outline is drawn only when the square is unfilled or disabled.
    if (!on || !isEnabled) {
        NSColor::white(0, dark ? 0.5 : 0.3).setStroke();
        NSBezierPath outline = NSBezierPath::roundedRect(box, 3, 3);
        outline.lineWidth = 0.5;
        outline.stroke();
    }
    if (on) {
        NSBezierPath mark;
        // Mixed draws a horizontal dash. A full check goes down to a quarter height and then up to
        // the top right, since y is up.
        if (state == NSControlStateValue::mixed) {
            mark.moveToPoint({box.minX() + 0.25 * box.width(), box.midY()});
            mark.lineToPoint({box.maxX() - 0.25 * box.width(), box.midY()});
        } else {
            mark.moveToPoint({box.minX() + 0.22 * box.width(), box.midY()});
            mark.lineToPoint({box.minX() + 0.42 * box.width(), box.minY() + 0.25 * box.height()});
            mark.lineToPoint({box.maxX() - 0.2 * box.width(), box.maxY() - 0.2 * box.height()});
        }
        // At 14 points the width is 1.75, and smaller squares are held at 1.5.
        mark.lineWidth = std::max(1.5, side / 8);
        mark.lineCapStyle = NSLineCapStyle::round;
        mark.lineJoinStyle = NSLineJoinStyle::round;
        (isEnabled ? NSColor::whiteColor() : NSColor::tertiaryLabelColor()).setStroke();
        mark.stroke();
    }
    if (title.empty()) return;
    const NSFont textFont = drawingFont();
    // The title starts after the square and the gap, and its baseline is centred in the whole
    // bounds.
    context->drawLine(title, textFont, textColor().resolved(context->appearance()), side + checkBoxGap,
                      centredBaseline(area, textFont));
}

void NSButton::draw(CGRect) {
    // Without a current context nothing is drawn, and the helpers below depend on that.
    if (!NSGraphicsContext::current()) return;
    if (isCheckBox()) {
        drawCheckBox();
        return;
    }
    if (isBordered) drawBezel();
    drawContent(bounds());
}

}  // namespace corvalen
