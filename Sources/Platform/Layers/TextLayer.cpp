/*
 * Derives what a text layer draws: the font from `fontSize` and the given font's weight, the
 * string's characters, and lines fitted to the model bounds' width.
 */
#include "Platform/Layers/TextLayer.h"

#include "Platform/Graphics/TextMetrics.h"

namespace corvalen {

NSFont CATextLayer::drawingFont() const {
    // Regular weight when no font is set.
    return NSFont::systemFont(fontSize, font ? font->weight() : NSFontWeight::regular);
}

std::string CATextLayer::plainString() const {
    if (auto* plain = std::get_if<std::string>(&string)) return *plain;
    return std::get<NSAttributedString>(string).string();
}

std::vector<std::string> CATextLayer::displayedLines() const {
    const NSFont drawn = drawingFont();
    const double width = bounds().size.width;
    // Wrapping may give several lines; otherwise one line is truncated by the mode, and mode none
    // clips.
    if (isWrapped) return TextMetrics::wrapped(plainString(), drawn, width);
    NSLineBreakMode mode = NSLineBreakMode::byClipping;
    switch (truncationMode) {
        case CATextLayerTruncationMode::start: mode = NSLineBreakMode::byTruncatingHead; break;
        case CATextLayerTruncationMode::middle: mode = NSLineBreakMode::byTruncatingMiddle; break;
        case CATextLayerTruncationMode::end: mode = NSLineBreakMode::byTruncatingTail; break;
        case CATextLayerTruncationMode::none: break;
    }
    return {TextMetrics::truncated(plainString(), drawn, width, mode)};
}

}  // namespace corvalen
