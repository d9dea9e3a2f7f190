/*
 * Builds text fields and labels, keeps their plain and attributed text, sizes and draws them from
 * TextMetrics, and links a field to its window's field editor. The factories build on each other:
 * make, then labelWithString, then the wrapping or attributed label. lines serves both
 * intrinsicContentSize and displayedLines, so sizing and drawing break text the same way.
 * attributedStringValue_ is cleared whenever a plain string is set.
 */
#include "Platform/Views/TextField.h"

#include <algorithm>
#include <cmath>

#include "Platform/Graphics/Drawing.h"
#include "Platform/Views/TextView.h"
#include "Platform/Views/Window.h"

namespace corvalen {

std::shared_ptr<NSTextField> NSTextField::make(std::string text) {
    auto field = std::make_shared<NSTextField>();
    // Writes the member directly, so none of setStringValue's layout or editor updates run.
    field->stringValue_ = std::move(text);
    field->lineBreakMode = NSLineBreakMode::byClipping;
    field->usesSingleLineMode = true;
    return field;
}

std::shared_ptr<NSTextField> NSTextField::labelWithString(std::string text) {
    auto label = make(std::move(text));
    label->isEditable = false;
    label->isSelectable = false;
    label->isBordered = false;
    label->drawsBackground = false;
    return label;
}

std::shared_ptr<NSTextField> NSTextField::wrappingLabelWithString(std::string text) {
    auto label = labelWithString(std::move(text));
    label->lineBreakMode = NSLineBreakMode::byWordWrapping;
    label->usesSingleLineMode = false;
    return label;
}

std::shared_ptr<NSTextField> NSTextField::labelWithAttributedString(NSAttributedString text) {
    // The plain text is taken from the attributed text, so stringValue matches it.
    auto label = labelWithString(text.string());
    label->attributedStringValue_ = std::move(text);
    return label;
}

void NSTextField::setStringValue(std::string text) {
    stringValue_ = std::move(text);
    attributedStringValue_.reset();
    setNeedsLayout();
    // The field editor shows what the field holds, the insertion point at its end.
    if (NSTextView* editor = currentEditor()) editor->setString(stringValue_);
}

// Fails without a window. The window's field editor is fetched for this field and started on it
// before the window is asked to make the editor first responder, and the window's answer is
// returned.
bool NSTextField::becomeFirstResponder() {
    NSWindow* owner = window();
    if (!owner) return false;
    NSTextView* editor = owner->fieldEditor(true, this);
    editor->startEditing(std::static_pointer_cast<NSTextField>(shared_from_this()));
    return owner->makeFirstResponder(editor);
}

// The weakly held editor counts only while its own field still points back at this field; once the
// editor moves on to another field, this returns null.
NSTextView* NSTextField::currentEditor() const {
    auto editor = editor_.lock();
    return editor && editor->field_.lock().get() == this ? editor.get() : nullptr;
}

void NSTextField::setAttributedStringValue(NSAttributedString text) {
    stringValue_ = text.string();
    attributedStringValue_ = std::move(text);
    setNeedsLayout();
}

// Single-line mode overrides any wrapping break mode.
bool NSTextField::wraps() const {
    return !usesSingleLineMode && (lineBreakMode == NSLineBreakMode::byWordWrapping ||
                                   lineBreakMode == NSLineBreakMode::byCharWrapping);
}

// Text that does not wrap gives exactly one line, truncated by lineBreakMode. Wrapped lines are
// cut to maximumNumberOfLines when it is positive.
std::vector<std::string> NSTextField::lines(double width) const {
    const std::string& shown = showsPlaceholder() ? *placeholderString : stringValue_;
    if (!wraps()) return {TextMetrics::truncated(shown, font, width, lineBreakMode)};
    auto lines = TextMetrics::wrapped(shown, font, width);
    if (maximumNumberOfLines > 0 && lines.size() > static_cast<std::size_t>(maximumNumberOfLines))
        lines.resize(static_cast<std::size_t>(maximumNumberOfLines));
    return lines;
}

CGSize NSTextField::intrinsicContentSize() const {
    const std::string& shown = showsPlaceholder() ? *placeholderString : stringValue_;
    const double textWidth = TextMetrics::width(shown, font);
    if (!wraps()) return {textWidth + 2 * cellPadding, font.lineHeight()};
    // A limit of 4 points or less leaves no room inside the padding, so the one-line size is used
    // instead.
    const double limit = preferredMaxLayoutWidth > 0 ? preferredMaxLayoutWidth : frame().size.width;
    if (limit <= 2 * cellPadding) return {textWidth + 2 * cellPadding, font.lineHeight()};
    double widest = 0;
    const auto wrapped = lines(limit - 2 * cellPadding);
    for (const auto& line : wrapped) widest = std::max(widest, TextMetrics::width(line, font));
    // Example: with limit 100, text that wraps into 3 lines whose widest is 80 gives 84 wide and
    // three line heights tall.
    return {widest + 2 * cellPadding, font.lineHeight() * static_cast<double>(wrapped.size())};
}

std::vector<std::string> NSTextField::displayedLines() const {
    // Clamped at zero, so a frame narrower than the padding never passes a negative width.
    return lines(std::max(0.0, frame().size.width - 2 * cellPadding));
}

void NSTextField::draw(CGRect) {
    NSGraphicsContext* context = NSGraphicsContext::current();
    if (!context) return;
    const CGRect area = bounds();
    if (drawsBackground) {
        backgroundColor.setFill();
        NSBezierPath::rect(area).fill();
    }
    if (isBordered) {
        NSColor::separatorColor().setStroke();
        NSBezierPath::rect(area.insetBy(0.5, 0.5)).stroke();
    }
    const auto shown = displayedLines();
    const CGColor color =
        (showsPlaceholder() ? NSColor::tertiaryLabelColor() : textColor).resolved(context->appearance());
    // Attributed text keeps its runs only while it shows whole on one line.
    const bool drawsRuns = attributedStringValue_ && shown.size() == 1 && shown.front() == stringValue_;
    for (std::size_t index = 0; index < shown.size(); ++index) {
        const double lineWidth = TextMetrics::width(shown[index], font);
        double x = cellPadding;
        // Centring ignores the padding, right alignment keeps cellPadding at the right, and left,
        // justified and natural all start at cellPadding.
        if (alignment == NSTextAlignment::center)
            x = (area.width() - lineWidth) / 2;
        else if (alignment == NSTextAlignment::right)
            x = area.width() - cellPadding - lineWidth;
        // Line n's baseline sits n line heights plus the ascender below the top. In an unflipped
        // context it is measured up from the bottom as the height minus that distance.
        const double fromTop = font.lineHeight() * static_cast<double>(index) + font.ascender();
        const double baseline = context->isFlipped() ? fromTop : area.height() - fromTop;
        if (drawsRuns)
            context->drawLine(*attributedStringValue_, font, color, x, baseline);
        else
            context->drawLine(shown[index], font, color, x, baseline);
    }
}

}  // namespace corvalen
