#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Layers/Layer.h"

namespace corvalen {

enum class CATextLayerAlignmentMode { natural, left, right, center, justified };
enum class CATextLayerTruncationMode { none, start, middle, end };

// A layer that draws one text, from the top of its bounds, in the system font at
// `fontSize` (the font's own size is ignored, as the platform does).
class CATextLayer : public CALayer {
public:
    static std::shared_ptr<CATextLayer> make() { return std::make_shared<CATextLayer>(); }

    std::variant<std::string, NSAttributedString> string;
    std::optional<NSFont> font = std::nullopt;  // weight only; the size is `fontSize`
    double fontSize = 36;
    CGColor foregroundColor{1, 1, 1, 1};
    bool isWrapped = false;
    CATextLayerAlignmentMode alignmentMode = CATextLayerAlignmentMode::natural;
    CATextLayerTruncationMode truncationMode = CATextLayerTruncationMode::none;

    // The font the text is drawn in.
    NSFont drawingFont() const;
    // The text as plain characters.
    std::string plainString() const;
    // The lines as drawn in the current bounds, truncation and wrapping applied.
    std::vector<std::string> displayedLines() const;
};

// A layer filled with a linear gradient from `startPoint` to `endPoint`, given in
// unit coordinates of the bounds ((0, 0) at the bottom left).
class CAGradientLayer : public CALayer {
public:
    static std::shared_ptr<CAGradientLayer> make() { return std::make_shared<CAGradientLayer>(); }

    std::vector<CGColor> colors;
    std::vector<double> locations;  // evenly spread when empty or of another count
    CGPoint startPoint{0.5, 0};
    CGPoint endPoint{0.5, 1};
};

}  // namespace corvalen
