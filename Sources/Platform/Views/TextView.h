#pragma once

// Text views, as far as the system uses one: the field editor that a window lends to
// the text field being edited (NSWindow::fieldEditor, NSTextField::currentEditor).
//
// It holds the field's text and a selection, in UTF-16 units as the platform's ranges
// count, and turns keys into edits the way the platform's standard key bindings do:
//   - typed characters replace the selection, the insertion point after them;
//   - Delete "deleteBackward:", Forward Delete "deleteForward:" (a whole character,
//     or the selection);
//   - Return and keypad Enter "insertNewline:", with Option
//     "insertNewlineIgnoringFieldEditor:", with Control "insertLineBreak:";
//   - Tab "insertTab:", with Shift "insertBacktab:"; Escape "cancelOperation:";
//   - the arrows "moveLeft:", "moveRight:", "moveUp:", "moveDown:" (with Shift the
//     "…AndModifySelection:" forms); Home and End "scrollToBeginningOfDocument:",
//     "scrollToEndOfDocument:";
//   - a key with Command held makes no command and types nothing, nor do control
//     characters and the function-key characters.
// Each command goes first to the field's delegate (NSTextFieldDelegate::control), and
// is done by the editor only when the delegate does not take it; each edit updates
// the field's text and tells its delegate (controlTextDidChange). As a field editor,
// "insertNewline:", "insertTab:" and "insertBacktab:" end the field's editing and
// select its whole text, and a single line's "moveUp:" and "moveDown:" go to the
// beginning and the end. A command the editor does not know goes up the responder
// chain.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Views/View.h"

namespace corvalen {

class NSTextField;

class NSTextView : public NSView {
public:
    static std::shared_ptr<NSTextView> make(CGRect frame = {}) { return std::make_shared<NSTextView>(frame); }
    using NSView::NSView;

    std::string string() const;
    void setString(std::string_view text);
    // Clamped to the text.
    NSRange selectedRange() const { return selection_; }
    void setSelectedRange(NSRange range);

    bool isFieldEditor = false;
    bool isEditable = true;

    // Replaces the selection with the text, as typing does.
    void insertText(std::string_view text);
    void keyDown(const NSEvent& event) override;
    void doCommandBySelector(std::string_view selector) override;
    bool acceptsFirstResponder() const override { return true; }
    // A field editor that gives up first responder ends its field's editing.
    bool resignFirstResponder() override;
    // A field editor's next responder is its field.
    NSResponder* nextResponder() const override;

    // The command the standard key bindings make of a key, if any.
    static std::optional<std::string_view> command(uint16_t keyCode, uint64_t modifierFlags);

private:
    friend class NSTextField;
    void startEditing(const std::shared_ptr<NSTextField>& field);
    void endEditing();
    bool perform(std::string_view selector);
    void replace(NSRange range, std::u16string_view text);
    std::size_t previousBoundary(std::size_t index) const;
    std::size_t nextBoundary(std::size_t index) const;

    std::u16string text_;
    NSRange selection_;
    // Where a selection that Shift-arrows change stays put.
    std::size_t anchor_ = 0;
    std::weak_ptr<NSTextField> field_;
};

}  // namespace corvalen
