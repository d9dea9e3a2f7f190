#pragma once

// Text fields: labels that show a text, and fields that take typing. Their
// intrinsic size comes from the documented text metrics (TextMetrics.h): a single
// line is as wide as its text plus 2 points of cell padding on each side and one
// line height tall; a wrapping label breaks its text at its preferred maximum
// width (or its current width when none is set).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/TextMetrics.h"
#include "Platform/Views/View.h"

namespace corvalen {

enum class NSTextAlignment { left, right, center, justified, natural };
enum class NSFocusRingType { defaultType, none, exterior };

class NSTextField;
class NSTextView;

// What an edited field tells its delegate, on the main thread. The delegate is held
// weakly.
class NSTextFieldDelegate {
public:
    virtual ~NSTextFieldDelegate() = default;
    // After each edit the user makes.
    virtual void controlTextDidChange(NSTextField&) {}
    virtual void controlTextDidEndEditing(NSTextField&) {}
    // A command of the field editor (Views/TextView.h), before the editor does its
    // own: true when the delegate handled it.
    virtual bool control(NSTextField&, NSTextView&, std::string_view) { return false; }
};

class NSTextField : public NSView {
public:
    // Padding of the text inside the field, on the left and on the right.
    static constexpr double cellPadding = 2;

    // An editable, bordered field with a background.
    static std::shared_ptr<NSTextField> make(std::string text = {});
    // A one-line label: not editable, not selectable, no border, no background.
    static std::shared_ptr<NSTextField> labelWithString(std::string text);
    // A label that wraps onto as many lines as its text needs.
    static std::shared_ptr<NSTextField> wrappingLabelWithString(std::string text);
    static std::shared_ptr<NSTextField> labelWithAttributedString(NSAttributedString text);

    const std::string& stringValue() const { return stringValue_; }
    void setStringValue(std::string text);
    // Set only when the field shows attributed text; setting a plain string clears it.
    const std::optional<NSAttributedString>& attributedStringValue() const { return attributedStringValue_; }
    void setAttributedStringValue(NSAttributedString text);
    std::optional<std::string> placeholderString = std::nullopt;

    NSFont font = NSFont::systemFont(NSFont::systemFontSize);
    NSColor textColor = NSColor::labelColor();
    NSTextAlignment alignment = NSTextAlignment::natural;
    NSLineBreakMode lineBreakMode = NSLineBreakMode::byClipping;
    bool isEditable = true;
    bool isSelectable = true;
    bool isBordered = true;
    bool drawsBackground = true;
    NSColor backgroundColor = NSColor::white(1);
    NSFocusRingType focusRingType = NSFocusRingType::defaultType;
    double preferredMaxLayoutWidth = 0;
    int maximumNumberOfLines = 0;  // 0: as many as the text needs
    bool usesSingleLineMode = false;
    float horizontalCompressionResistancePriority = 750;

    bool wraps() const;
    CGSize intrinsicContentSize() const override;
    // Background, border and text, from the top of the bounds.
    void draw(CGRect dirtyRect) override;
    // The lines drawn in the current frame: wrapped, truncated or clipped by
    // `lineBreakMode`; the placeholder when the text is empty.
    std::vector<std::string> displayedLines() const;
    // Whether the placeholder is what shows.
    bool showsPlaceholder() const { return stringValue_.empty() && placeholderString.has_value(); }

    // Editing. A field that is editable or selectable becomes first responder by
    // having its window's field editor take its place, with its whole text selected.
    std::weak_ptr<NSTextFieldDelegate> delegate;
    bool acceptsFirstResponder() const override { return isEditable || isSelectable; }
    bool becomeFirstResponder() override;
    // The field editor while the field is being edited, else null.
    NSTextView* currentEditor() const;

    using NSView::NSView;

private:
    friend class NSTextView;
    std::vector<std::string> lines(double width) const;
    std::string stringValue_;
    std::optional<NSAttributedString> attributedStringValue_;
    std::weak_ptr<NSTextView> editor_;
};

}  // namespace corvalen
