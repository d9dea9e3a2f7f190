#pragma once

// A scroll view shows its document view through its clip view (its content view),
// which fills it and clips what lies outside. The application places the document
// view by constraints to the clip view; pinned at its top only, it is as tall as
// its content needs (View.h). Scrollers overlay the content and show only while
// scrolling, so they are not drawn; scrolling is not modelled, so the document
// shows from where its constraints put it.

#include <memory>

#include "Platform/Graphics/Color.h"
#include "Platform/Views/View.h"

namespace corvalen {

class NSClipView : public NSView {
public:
    const ViewRef& documentView() const { return documentView_; }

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
