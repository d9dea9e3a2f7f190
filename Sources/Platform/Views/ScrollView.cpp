/*
 * Builds a scroll view around a clip view that fills its bounds, swaps the document view inside
 * that clip view, and reports which part of the document shows. The clip view's documentView_
 * field is written here through friendship, and documentView reads it back from there.
 */
#include "Platform/Views/ScrollView.h"

#include <algorithm>

#include "Platform/Graphics/Drawing.h"

namespace corvalen {

std::shared_ptr<NSScrollView> NSScrollView::make(CGRect frame) {
    return std::make_shared<NSScrollView>(frame);
}

NSScrollView::NSScrollView(CGRect frame)
    : NSView(frame), contentView_(std::make_shared<NSClipView>(bounds())) {
    contentView_->autoresizingMask = NSAutoresizingMaskOptions::width | NSAutoresizingMaskOptions::height;
    contentView_->clipsToBounds = true;
    addSubview(contentView_);
}

void NSScrollView::setDocumentView(ViewRef view) {
    // The old document view leaves the view tree before the new one is stored; passing null only
    // removes the old one.
    if (contentView_->documentView_) contentView_->documentView_->removeFromSuperview();
    contentView_->documentView_ = std::move(view);
    if (contentView_->documentView_) contentView_->addSubview(contentView_->documentView_);
}

CGRect NSScrollView::documentVisibleRect() const {
    const ViewRef& document = documentView();
    if (!document) return {};
    // Converts the clip bounds into document coordinates, then intersects them with the document
    // bounds. When the clip shows y 0–300 of a document 200 tall, the result is 0–200. With no
    // overlap the width or height clamps to 0 instead of going negative.
    const CGRect visible = contentView_->convertRectToView(contentView_->bounds(), document.get());
    const CGRect all = document->bounds();
    const double left = std::max(visible.minX(), all.minX());
    const double bottom = std::max(visible.minY(), all.minY());
    const double right = std::min(visible.maxX(), all.maxX());
    const double top = std::min(visible.maxY(), all.maxY());
    return {left, bottom, std::max(0.0, right - left), std::max(0.0, top - bottom)};
}

void NSScrollView::draw(CGRect) {
    // Draws nothing outside a graphics context.
    if (!drawsBackground || !NSGraphicsContext::current()) return;
    backgroundColor.setFill();
    NSBezierPath::rect(bounds()).fill();
}

}  // namespace corvalen
