/*
 * Keeps the text of the field being edited as UTF-16, with a selection and an anchor, and turns
 * key events into edits. keyDown maps a key to a selector through command, or inserts typed
 * characters. doCommandBySelector offers each selector to the field's delegate, then to perform,
 * then to NSView. Every edit goes through replace, which copies the new text into the attached
 * field and notifies its delegate. startEditing and endEditing tie the editor to one field at a
 * time and must bracket its use.
 */
#include "Platform/Views/TextView.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "Platform/Graphics/Unicode.h"
#include "Platform/Views/TextField.h"

namespace corvalen {

namespace {

constexpr uint16_t returnKey = 36, tabKey = 48, deleteKey = 51, escapeKey = 53, keypadEnter = 76,
                   homeKey = 115, forwardDeleteKey = 117, endKey = 119, leftArrow = 123, rightArrow = 124,
                   downArrow = 125, upArrow = 126;

// Converts UTF-8 to UTF-16 through ICU, so the offsets in text_ and the selection count UTF-16
// units.
std::u16string utf16(std::string_view text) {
    const icu::UnicodeString decoded =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return {decoded.getBuffer(), static_cast<std::size_t>(decoded.length())};
}

std::string utf8(const std::u16string& text) {
    std::string encoded;
    icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())).toUTF8String(encoded);
    return encoded;
}

// Control characters and the function-key characters of arrows and F-keys type nothing.
bool typeable(std::string_view text) {
    const std::u32string decoded = decodeUTF8(text);
    return !decoded.empty() && std::ranges::none_of(decoded, [](char32_t c) {
        return c < 0x20 || c == 0x7F || (c >= 0xF700 && c <= 0xF8FF);
    });
}

// One character further back or on: a whole grapheme cluster, as the platform moves
// and deletes.
std::size_t boundary(const std::u16string& text, std::size_t index, bool forward) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return forward ? std::min(index + 1, text.size()) : (index == 0 ? 0 : index - 1);
    characters->setText(icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())));
    const int32_t at = static_cast<int32_t>(index);
    const int32_t found = forward ? characters->following(at) : characters->preceding(at);
    if (found == icu::BreakIterator::DONE) return forward ? text.size() : 0;
    return static_cast<std::size_t>(found);
}

}  // namespace

std::string NSTextView::string() const { return utf8(text_); }

void NSTextView::setString(std::string_view text) {
    text_ = utf16(text);
    // Leaves an empty insertion point after the last unit, and puts the anchor there.
    setSelectedRange({text_.size(), 0});
}

// For example, with 5 units of text, {3, 10} becomes {3, 2} and {8, 1} becomes {5, 0}. Every call
// resets the anchor to the selection's start.
void NSTextView::setSelectedRange(NSRange range) {
    const std::size_t location = std::min(range.location, text_.size());
    selection_ = {location, std::min(range.length, text_.size() - location)};
    anchor_ = location;
}

void NSTextView::insertText(std::string_view text) { replace(selection_, utf16(text)); }

std::optional<std::string_view> NSTextView::command(uint16_t keyCode, uint64_t modifierFlags) {
    auto has = [modifierFlags](uint64_t flag) { return (modifierFlags & flag) != 0; };
    // Option is tested before Control, so Return with both held gives
    // "insertNewlineIgnoringFieldEditor:".
    if (has(NSEventModifierFlags::command)) return std::nullopt;
    const bool shift = has(NSEventModifierFlags::shift);
    switch (keyCode) {
        case returnKey:
        case keypadEnter:
            if (has(NSEventModifierFlags::option)) return "insertNewlineIgnoringFieldEditor:";
            if (has(NSEventModifierFlags::control)) return "insertLineBreak:";
            return "insertNewline:";
        case tabKey: return shift ? "insertBacktab:" : "insertTab:";
        case deleteKey: return "deleteBackward:";
        case forwardDeleteKey: return "deleteForward:";
        case escapeKey: return "cancelOperation:";
        case leftArrow: return shift ? "moveLeftAndModifySelection:" : "moveLeft:";
        case rightArrow: return shift ? "moveRightAndModifySelection:" : "moveRight:";
        case upArrow: return shift ? "moveUpAndModifySelection:" : "moveUp:";
        case downArrow: return shift ? "moveDownAndModifySelection:" : "moveDown:";
        case homeKey: return "scrollToBeginningOfDocument:";
        case endKey: return "scrollToEndOfDocument:";
        default: return std::nullopt;
    }
}

void NSTextView::keyDown(const NSEvent& event) {
    // A Command key neither runs a command nor types anything.
    if (event.modifierFlags() & NSEventModifierFlags::command) return;
    if (auto selector = command(event.keyCode(), event.modifierFlags())) {
        doCommandBySelector(*selector);
        return;
    }
    if (typeable(event.characters())) insertText(event.characters());
}

void NSTextView::doCommandBySelector(std::string_view selector) {
    // The delegate gets the first refusal. When it returns true, the editor does nothing more.
    if (auto field = field_.lock())
        if (auto told = field->delegate.lock(); told && told->control(*field, *this, selector)) return;
    // If perform does not recognise the selector, it is handed to NSView::doCommandBySelector.
    if (!perform(selector)) NSView::doCommandBySelector(selector);
}

bool NSTextView::perform(std::string_view selector) {
    const std::size_t end = text_.size();
    auto moveTo = [this](std::size_t index) { setSelectedRange({index, 0}); };
    // Shift-moves keep the anchor and move the other end of the selection.
    auto extendTo = [this](auto target) {
        const std::size_t focus = selection_.location == anchor_ ? selection_.end() : selection_.location;
        const std::size_t moved = target(focus);
        const std::size_t anchor = anchor_;
        selection_ = {std::min(anchor, moved), anchor > moved ? anchor - moved : moved - anchor};
        anchor_ = anchor;
    };
    if (selector == "insertNewline:" || selector == "insertTab:" || selector == "insertBacktab:") {
        // In a field editor, these three selectors only select the whole text. Otherwise
        // "insertBacktab:" does nothing, though it still counts as handled.
        if (isFieldEditor)
            setSelectedRange({0, end});
        else if (selector != "insertBacktab:")
            insertText(selector == "insertTab:" ? "\t" : "\n");
    } else if (selector == "insertNewlineIgnoringFieldEditor:") {
        insertText("\n");
    } else if (selector == "insertLineBreak:") {
        insertText("\u2028");
    } else if (selector == "insertTabIgnoringFieldEditor:") {
        insertText("\t");
    } else if (selector == "deleteBackward:" || selector == "deleteForward:") {
        NSRange doomed = selection_;
        // With an empty selection, one grapheme cluster next to the caret is deleted. If the caret
        // is at offset 0 and the key is Delete, the span is empty, so nothing changes.
        if (doomed.length == 0) {
            const std::size_t at = doomed.location;
            const std::size_t other = boundary(text_, at, selector == "deleteForward:");
            doomed = {std::min(at, other), at > other ? at - other : other - at};
        }
        if (doomed.length > 0) replace(doomed, u"");
    } else if (selector == "moveLeft:") {
        // A non-empty selection collapses to its start (or, for moveRight, to its end) and does
        // not step over a character.
        moveTo(selection_.length > 0 ? selection_.location : previousBoundary(selection_.location));
    } else if (selector == "moveRight:") {
        moveTo(selection_.length > 0 ? selection_.end() : nextBoundary(selection_.end()));
    } else if (selector == "moveUp:" || selector == "scrollToBeginningOfDocument:" ||
               selector == "moveToBeginningOfDocument:") {
        moveTo(0);
    } else if (selector == "moveDown:" || selector == "scrollToEndOfDocument:" ||
               selector == "moveToEndOfDocument:") {
        moveTo(end);
    } else if (selector == "moveLeftAndModifySelection:") {
        extendTo([this](std::size_t focus) { return previousBoundary(focus); });
    } else if (selector == "moveRightAndModifySelection:") {
        extendTo([this](std::size_t focus) { return nextBoundary(focus); });
    } else if (selector == "moveUpAndModifySelection:") {
        extendTo([](std::size_t) { return std::size_t{0}; });
    } else if (selector == "moveDownAndModifySelection:") {
        extendTo([end](std::size_t) { return end; });
    } else if (selector == "selectAll:") {
        setSelectedRange({0, end});
    } else {
        return false;
    }
    return true;
}

void NSTextView::replace(NSRange range, std::u16string_view text) {
    // A non-editable view ignores every edit and leaves the selection as it was. perform still
    // reports the command as handled.
    if (!isEditable) return;
    text_.replace(range.location, range.length, text);
    // The caret lands just after the inserted text. For example, replacing {2, 3} with two units
    // puts it at 4.
    setSelectedRange({range.location + text.size(), 0});
    auto field = field_.lock();
    if (!field) return;
    // The field's text is updated before controlTextDidChange, so the delegate reads the new
    // value. Clearing the attributed value makes the field use the plain string.
    field->stringValue_ = utf8(text_);
    field->attributedStringValue_.reset();
    field->setNeedsLayout();
    if (auto told = field->delegate.lock()) told->controlTextDidChange(*field);
}

std::size_t NSTextView::previousBoundary(std::size_t index) const {
    return index == 0 ? 0 : boundary(text_, index, false);
}

std::size_t NSTextView::nextBoundary(std::size_t index) const {
    return index >= text_.size() ? text_.size() : boundary(text_, index, true);
}

bool NSTextView::resignFirstResponder() {
    if (isFieldEditor) endEditing();
    return true;
}

NSResponder* NSTextView::nextResponder() const {
    if (auto field = field_.lock()) return field.get();
    return NSView::nextResponder();
}

void NSTextView::startEditing(const std::shared_ptr<NSTextField>& field) {
    // Switching to a different field first ends the editing of the old one, which notifies that
    // field's delegate.
    if (field_.lock() != field) endEditing();
    field_ = field;
    // shared_from_this requires the editor to be owned by a shared_ptr, as make does.
    field->editor_ = std::static_pointer_cast<NSTextView>(shared_from_this());
    isEditable = field->isEditable;
    text_ = utf16(field->stringValue());
    setSelectedRange({0, text_.size()});
}

void NSTextView::endEditing() {
    auto field = field_.lock();
    // field_ is cleared before the delegate is told. A nested endEditing call then returns early,
    // and nextResponder no longer names the field.
    field_.reset();
    if (!field) return;
    field->editor_.reset();
    if (auto told = field->delegate.lock()) told->controlTextDidEndEditing(*field);
}

}  // namespace corvalen
