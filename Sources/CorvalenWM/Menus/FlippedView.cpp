/*
 * Builds a scroll view whose flipped document holds a vertical stack, so the list starts at the
 * top and scrolls as it grows.
 */
#include "CorvalenWM/FlippedView.h"

namespace corvalen {

std::shared_ptr<NSScrollView> FlippedView::scrolling(const std::shared_ptr<NSStackView>& list,
                                                     double spacing) {
    auto scroll = NSScrollView::make();
    scroll->drawsBackground = false;
    scroll->hasVerticalScroller = true;
    scroll->autohidesScrollers = true;
    auto document = make();
    document->translatesAutoresizingMaskIntoConstraints = false;
    scroll->setDocumentView(document);
    list->orientation = NSUserInterfaceLayoutOrientation::vertical;
    list->alignment = NSLayoutAttribute::leading;
    list->spacing = spacing;
    list->translatesAutoresizingMaskIntoConstraints = false;
    document->addSubview(list);
    const auto& clip = scroll->contentView();
    // The document is pinned to the clip view's sides and top but not its bottom: its width
    // follows the visible area and its height comes from the list, so it scrolls once it is taller
    // than the clip.
    NSLayoutConstraint::activate({
        document->leadingAnchor().constraint(clip->leadingAnchor()),
        document->trailingAnchor().constraint(clip->trailingAnchor()),
        document->topAnchor().constraint(clip->topAnchor()),
        list->leadingAnchor().constraint(document->leadingAnchor(), 12),
        list->trailingAnchor().constraint(document->trailingAnchor(), -12),
        list->topAnchor().constraint(document->topAnchor(), 4),
        list->bottomAnchor().constraint(document->bottomAnchor(), -8),
    });
    return scroll;
}

}  // namespace corvalen
