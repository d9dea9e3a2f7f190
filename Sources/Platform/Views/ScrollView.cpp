#include "Platform/Views/ScrollView.h"

#include <algorithm>

#include "Platform/Graphics/Drawing.h"

namespace corvalen {

namespace {

// The constant of an equality between `attribute` of `view` and the same attribute
// of `other`, as `view`.attribute = `other`.attribute + constant.
std::optional<double> offset(const NSView& view, const NSView& other, NSLayoutAttribute attribute) {
    for (const auto& constraint : view.constraintsAffectingLayout()) {
        if (!constraint->isActive() || constraint->relation() != NSLayoutRelation::equal ||
            constraint->firstAttribute() != attribute || constraint->secondAttribute() != attribute)
            continue;
        if (constraint->firstItem() == &view && constraint->secondItem() == &other) return constraint->constant();
        if (constraint->firstItem() == &other && constraint->secondItem() == &view) return -constraint->constant();
    }
    return std::nullopt;
}

bool hasHeightOfItsOwn(const NSView& document, const NSView& clip) {
    for (const auto& constraint : document.constraints())
        if (constraint->isActive() && constraint->firstAttribute() == NSLayoutAttribute::height &&
            constraint->relation() == NSLayoutRelation::equal)
            return true;
    return offset(document, clip, NSLayoutAttribute::top) && offset(document, clip, NSLayoutAttribute::bottom);
}

// The height that the subviews pinned to both the top and the bottom of `document` need.
double contentHeight(const NSView& document) {
    double needed = 0;
    for (const auto& subview : document.subviews()) {
        auto top = offset(*subview, document, NSLayoutAttribute::top);
        auto bottom = offset(*subview, document, NSLayoutAttribute::bottom);
        if (top && bottom) needed = std::max(needed, *top + subview->fittingSize().height - *bottom);
    }
    return needed;
}

}  // namespace

void NSClipView::layout() {
    NSView::layout();
    if (!documentView_ || hasHeightOfItsOwn(*documentView_, *this)) return;
    const double needed = contentHeight(*documentView_);
    if (needed <= 0) return;
    CGRect frame = documentView_->frame();
    const double top = frame.maxY();
    frame.size.height = needed;
    frame.origin.y = top - needed;
    documentView_->setFrame(frame);
}

std::shared_ptr<NSScrollView> NSScrollView::make(CGRect frame) { return std::make_shared<NSScrollView>(frame); }

NSScrollView::NSScrollView(CGRect frame)
    : NSView(frame), contentView_(std::make_shared<NSClipView>(bounds())) {
    contentView_->autoresizingMask = NSAutoresizingMaskOptions::width | NSAutoresizingMaskOptions::height;
    contentView_->clipsToBounds = true;
    addSubview(contentView_);
}

void NSScrollView::setDocumentView(ViewRef view) {
    if (contentView_->documentView_) contentView_->documentView_->removeFromSuperview();
    contentView_->documentView_ = std::move(view);
    if (contentView_->documentView_) contentView_->addSubview(contentView_->documentView_);
}

CGRect NSScrollView::documentVisibleRect() const {
    const ViewRef& document = documentView();
    if (!document) return {};
    const CGRect visible = contentView_->convertRectToView(contentView_->bounds(), document.get());
    const CGRect all = document->bounds();
    const double left = std::max(visible.minX(), all.minX());
    const double bottom = std::max(visible.minY(), all.minY());
    const double right = std::min(visible.maxX(), all.maxX());
    const double top = std::min(visible.maxY(), all.maxY());
    return {left, bottom, std::max(0.0, right - left), std::max(0.0, top - bottom)};
}

void NSScrollView::draw(CGRect) {
    if (!drawsBackground || !NSGraphicsContext::current()) return;
    backgroundColor.setFill();
    NSBezierPath::rect(bounds()).fill();
}

}  // namespace corvalen
