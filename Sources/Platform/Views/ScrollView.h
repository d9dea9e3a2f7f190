#pragma once

// A scroll view shows its document view through its clip view (its content view),
// which fills it and clips what lies outside. The application places the document
// view by constraints to the clip view; when none of them sets its height, it is
// as tall as its subviews pinned to its top and bottom need, as the platform's
// layout makes a document view hug its content. Scrollers overlay the content and
// show only while scrolling, so they are not drawn; scrolling is not modelled, so
// the document shows from its top.

#include <memory>

#include "Platform/Graphics/Color.h"
#include "Platform/Views/View.h"

namespace corvalen {

class NSClipView : public NSView {
public:
    const ViewRef& documentView() const { return documentView_; }
    void layout() override;

    using NSView::NSView;

private:
    friend class NSScrollView;
    ViewRef documentView_;
};

class NSScrollView : public NSView {
public:
    static std::shared_ptr<NSScrollView> make(CGRect frame = {});
    explicit NSScrollView(CGRect frame = {});

    const std::shared_ptr<NSClipView>& contentView() const { return contentView_; }
    const ViewRef& documentView() const { return contentView_->documentView(); }
    void setDocumentView(ViewRef view);
    // The part of the document view that shows, in its coordinates.
    CGRect documentVisibleRect() const;

    bool hasVerticalScroller = false;
    bool hasHorizontalScroller = false;
    bool autohidesScrollers = false;
    bool drawsBackground = true;
    NSColor backgroundColor = NSColor::controlBackgroundColor();

    void draw(CGRect dirtyRect) override;

private:
    std::shared_ptr<NSClipView> contentView_;
};

}  // namespace corvalen
