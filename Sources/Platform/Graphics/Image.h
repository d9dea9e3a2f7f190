#pragma once

// Pictures: pixel images (what the renderer and window snapshots produce, and what
// layers show as contents) and the interface's images, which are known by their
// size and, for drawing, by a name, a symbol, pixels or a drawing handler.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Geometry/Geometry.h"
#include "Platform/Graphics/Color.h"

namespace corvalen {

// An immutable pixel image: 32-bit premultiplied ARGB in native byte order, rows
// top to bottom.
class CGImage {
public:
    CGImage(int width, int height, std::vector<uint32_t> pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }

    // The colour of one pixel, not premultiplied; clear outside the image.
    CGColor color(int x, int y) const;

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};

using CGImageRef = std::shared_ptr<const CGImage>;

class NSImage {
public:
    // Draws the image into the current graphics context, given the rectangle to fill.
    using DrawingHandler = std::function<bool(CGRect)>;

    // An image known only by its size and a name (an application's icon, say); the
    // renderer draws it as a tile coloured after the name with the name's initial.
    explicit NSImage(CGSize size, std::string name = {});
    // A picture of pixels at `size` points.
    NSImage(CGImageRef image, CGSize size);
    // An image drawn on demand; `flipped` makes y grow downward in the handler.
    NSImage(CGSize size, bool flipped, DrawingHandler drawingHandler);
    // A system symbol; the stand-in knows every symbol name the application uses and
    // gives none for an empty name.
    static std::shared_ptr<NSImage> systemSymbol(const std::string& name,
                                                 std::optional<std::string> accessibilityDescription);
    // The name of the application's icon, the one named image the stand-in has: 512
    // points square, known by the bundle's "CFBundleName" (else "Application").
    static constexpr std::string_view applicationIconName = "NSApplicationIcon";
    static std::shared_ptr<NSImage> imageNamed(std::string_view name);

    CGSize size() const { return size_; }
    void setSize(CGSize size) { size_ = size; }
    const std::string& name() const { return name_; }
    const std::optional<std::string>& symbolName() const { return symbolName_; }
    bool isTemplate() const { return isTemplate_; }
    void setTemplate(bool isTemplate) { isTemplate_ = isTemplate; }
    const std::optional<std::string>& accessibilityDescription() const { return accessibilityDescription_; }
    void setAccessibilityDescription(std::optional<std::string> text) {
        accessibilityDescription_ = std::move(text);
    }

    const CGImageRef& bitmap() const { return bitmap_; }
    // The image as pixels at its natural size (one pixel per point), drawn as the
    // renderer draws it; the pixels themselves for a picture made of pixels.
    CGImageRef cgImage() const;
    const DrawingHandler& drawingHandler() const { return drawingHandler_; }
    bool isFlipped() const { return flipped_; }

private:
    CGSize size_;
    std::string name_;
    std::optional<std::string> symbolName_;
    bool isTemplate_ = false;
    std::optional<std::string> accessibilityDescription_;
    CGImageRef bitmap_;
    DrawingHandler drawingHandler_;
    bool flipped_ = false;
};

}  // namespace corvalen
