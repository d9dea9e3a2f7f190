/*
 * Creates the image objects that Drawing.cpp draws and reads the pixels of bitmaps. CGImage holds
 * packed 32-bit ARGB pixels, premultiplied, and converts one back to a straight-alpha colour on
 * request. NSImage is made from a bitmap, a drawing handler or a name. Symbols and the application
 * icon are named images with a fixed size.
 */
#include "Platform/Graphics/Image.h"

#include <algorithm>

#include "Platform/Foundation/Bundle.h"

namespace corvalen {

CGImage::CGImage(int width, int height, std::vector<uint32_t> pixels)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(std::move(pixels)) {
    // Negative sizes become 0 and the pixel vector is resized to exactly width times height, so
    // indexing within the bounds stays inside it.
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
}

CGColor CGImage::color(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return CGColor::clear();
    const uint32_t pixel = pixels_[static_cast<std::size_t>(y) * width_ + x];
    const double alpha = ((pixel >> 24) & 0xFF) / 255.0;
    // A fully transparent pixel is returned as clear without dividing, which would otherwise
    // divide by zero.
    if (alpha == 0) return CGColor::clear();
    // Divides by alpha to undo the premultiplication. Example: alpha 0x80 (about 0.502) with red
    // 0x40 (about 0.251) gives red 0.5.
    auto channel = [&](int shift) { return ((pixel >> shift) & 0xFF) / 255.0 / alpha; };
    return {channel(16), channel(8), channel(0), alpha};
}

NSImage::NSImage(CGSize size, std::string name) : size_(size), name_(std::move(name)) {}

NSImage::NSImage(CGImageRef image, CGSize size) : size_(size), bitmap_(std::move(image)) {}

NSImage::NSImage(CGSize size, bool flipped, DrawingHandler drawingHandler)
    : size_(size), drawingHandler_(std::move(drawingHandler)), flipped_(flipped) {}

std::shared_ptr<NSImage> NSImage::systemSymbol(const std::string& name,
                                               std::optional<std::string> accessibilityDescription) {
    // An empty symbol name gives no image.
    if (name.empty()) return nullptr;
    auto image = std::make_shared<NSImage>(CGSize{16, 16}, name);
    image->symbolName_ = name;
    image->isTemplate_ = true;
    image->accessibilityDescription_ = std::move(accessibilityDescription);
    return image;
}

std::shared_ptr<NSImage> NSImage::imageNamed(std::string_view name) {
    // Only the application icon name is known; every other name gives null.
    if (name != applicationIconName) return nullptr;
    auto bundleName = NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleName");
    auto text = bundleName ? bundleName->string() : std::nullopt;
    // The icon is named after the bundle's CFBundleName, when it has one as a string, and
    // otherwise after "Application".
    return std::make_shared<NSImage>(CGSize{512, 512}, text.value_or("Application"));
}

}  // namespace corvalen
