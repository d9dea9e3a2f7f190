/*
 * Sizes and places a view's image. A symbol image with a configuration counts as a square 1.2
 * times the configured point size. `imageRect` scales and centres the image as `imageScaling`
 * says, and `draw` paints it there with the tint.
 */
#include "Platform/Views/ImageView.h"

#include <algorithm>

#include "Platform/Graphics/Drawing.h"

namespace corvalen {

std::shared_ptr<NSImageView> NSImageView::make(std::shared_ptr<NSImage> image) {
    auto view = std::make_shared<NSImageView>();
    view->image = std::move(image);
    return view;
}

CGSize NSImageView::intrinsicContentSize() const {
    // Without an image neither axis has an intrinsic size, which leaves the size to the
    // constraints.
    if (!image) return {noIntrinsicMetric, noIntrinsicMetric};
    if (image->symbolName() && symbolConfiguration)
        return {symbolConfiguration->pointSize * 1.2, symbolConfiguration->pointSize * 1.2};
    return image->size();
}

CGRect NSImageView::imageRect() const {
    const CGRect area = bounds();
    if (!image) return area;
    CGSize size = image->size();
    if (image->symbolName() && symbolConfiguration)
        size = {symbolConfiguration->pointSize * 1.2, symbolConfiguration->pointSize * 1.2};
    // An image with no area is placed as an empty rectangle at the centre, before `fit` would
    // divide by its size.
    if (size.width <= 0 || size.height <= 0) return {area.midX(), area.midY(), 0, 0};
    // The largest uniform factor that still fits: a 20 by 20 image in 100 by 50 bounds gives
    // min(5, 2.5) = 2.5.
    const double fit = std::min(area.width() / size.width, area.height() / size.height);
    switch (imageScaling) {
        case NSImageScaling::scaleAxesIndependently: return area;
        case NSImageScaling::scaleNone: break;
        case NSImageScaling::scaleProportionallyDown:
            // Only shrinks: 200 by 200 in 100 by 50 bounds gives a fit of 0.25, so 50 by 50; a
            // smaller image keeps its size.
            if (fit < 1) size = {size.width * fit, size.height * fit};
            break;
        case NSImageScaling::scaleProportionallyUpOrDown: size = {size.width * fit, size.height * fit}; break;
    }
    // Centred on the bounds; under `scaleNone` a large image can reach past them.
    return {area.midX() - size.width / 2, area.midY() - size.height / 2, size.width, size.height};
}

void NSImageView::draw(CGRect) {
    // Without an image nothing is drawn.
    if (image) drawImage(*image, imageRect(), contentTintColor);
}

}  // namespace corvalen
