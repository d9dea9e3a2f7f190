#pragma once

// Buttons: push buttons with a rounded or an inline bezel, check boxes, and
// buttons showing an image (a system symbol, say) with or without a title.
//
// Intrinsic sizes, from the drawing font (NSControl) and the text metrics:
// - content: the title's width and the image's, with 4 points between them when
//   both show side by side (image left, right, leading or trailing); above or
//   below each other, the wider of the two and 2 points between them. The image
//   shows unless the position is `noImage` while a title is set.
// - rounded bezel: the content plus 12 points on each side (mini 6, small 8,
//   large 14); 22 points tall (mini 16, small 19, large 28).
// - inline bezel: the content plus 8 points on each side; the font's line height
//   plus 4 tall, with fully rounded ends.
// - check box: a 14-point box (small 12, mini 10), 5 points, then the title; as
//   tall as the box or the line, whichever is taller.
// - without a border: the content alone.
// A rounded push button whose key equivalent is Return ("\r") is drawn as the
// window's default button, filled with the accent colour. A key-down that types the
// key equivalent (Return or keypad Enter for "\r"), with neither Command, Option nor
// Control held, presses an enabled button, when the key reaches its window's key
// equivalents (Views/Window.h).

#include <memory>
#include <optional>
#include <string>

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Views/Control.h"

namespace corvalen {

enum class NSBezelStyle { rounded = 1, inline_ = 15 };

enum class NSButtonType { switch_ = 3, momentaryPushIn = 7 };

enum class NSCellImagePosition {
    noImage = 0,
    imageOnly = 1,
    imageLeft = 2,
    imageRight = 3,
    imageBelow = 4,
    imageAbove = 5,
    imageOverlaps = 6,
    imageLeading = 7,
    imageTrailing = 8,
};

class NSButton : public NSControl {
public:
    // A push button with a rounded bezel.
    static std::shared_ptr<NSButton> make(std::string title, std::weak_ptr<NSObject> target = {},
                                          std::optional<std::string> action = std::nullopt);
    // A check box, off.
    static std::shared_ptr<NSButton> checkbox(std::string title, std::weak_ptr<NSObject> target = {},
                                              std::optional<std::string> action = std::nullopt);
    // A push button with a rounded bezel showing only an image.
    static std::shared_ptr<NSButton> withImage(std::shared_ptr<NSImage> image,
                                               std::weak_ptr<NSObject> target = {},
                                               std::optional<std::string> action = std::nullopt);

    std::string title;
    std::shared_ptr<NSImage> image;
    NSCellImagePosition imagePosition = NSCellImagePosition::noImage;
    NSBezelStyle bezelStyle = NSBezelStyle::rounded;
    NSButtonType buttonType = NSButtonType::momentaryPushIn;
    bool isBordered = true;
    NSControlStateValue state = NSControlStateValue::off;
    std::string keyEquivalent;
    // Colours the title and a template image.
    std::optional<NSColor> contentTintColor = std::nullopt;

    bool isCheckBox() const { return buttonType == NSButtonType::switch_; }
    bool isDefaultButton() const;
    bool showsImage() const;

    // A check box turns on from off or mixed, and off from on; then the action.
    void performClick() override;
    bool performKeyEquivalent(const NSEvent& event) override;
    CGSize intrinsicContentSize() const override;
    void draw(CGRect dirtyRect) override;

    using NSControl::NSControl;

protected:
    // The title and image side by side or stacked, as the image position puts them.
    CGSize contentSize() const;
    // Draws the content centred in `area`.
    void drawContent(CGRect area) const;

private:
    void drawBezel() const;
    void drawCheckBox() const;
    NSColor textColor() const;
};

}  // namespace corvalen
