#pragma once

#include <memory>
#include <optional>

#include "Platform/Graphics/Image.h"
#include "Platform/Views/View.h"

namespace corvalen {

enum class NSImageScaling {
    scaleProportionallyDown,
    scaleAxesIndependently,
    scaleNone,
    scaleProportionallyUpOrDown,
};

// How a symbol image is drawn.
struct NSImageSymbolConfiguration {
    double pointSize = 13;
    double weight = 0;
    friend bool operator==(const NSImageSymbolConfiguration&, const NSImageSymbolConfiguration&) = default;
};

class NSImageView : public NSView {
public:
    static std::shared_ptr<NSImageView> make(std::shared_ptr<NSImage> image = nullptr);

    std::shared_ptr<NSImage> image;
    NSImageScaling imageScaling = NSImageScaling::scaleProportionallyDown;
    std::optional<NSColor> contentTintColor = std::nullopt;
    std::optional<NSImageSymbolConfiguration> symbolConfiguration = std::nullopt;

    // The image's size (a symbol's at its configured point size); none without image.
    CGSize intrinsicContentSize() const override;
    // Where the image is drawn inside the bounds, after scaling and centring.
    CGRect imageRect() const;
    void draw(CGRect dirtyRect) override;

    using NSView::NSView;
};

}  // namespace corvalen
