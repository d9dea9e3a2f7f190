/*
 * Turns clicks and drags over the Shelf into card picks and drag hovers. A click is hit-tested
 * through the Shelf's target and passed to onPick. While a drag moves, the card under it becomes
 * the hovered card and is reported through dragHover; if the drag stays on one card for
 * Shelf::dragRest, onDragRest gets that card. The Shelf is held weakly, so each entry point locks
 * it first and does little or nothing once it is gone.
 */
#include "CorvalenWM/Shelf.h"

namespace corvalen {

ShelfView::ShelfView(std::weak_ptr<Shelf> shelf) : NSView(CGRect{}), shelf_(std::move(shelf)) {
    acceptDrags();
}

void ShelfView::mouseDown(const NSEvent& event) {
    auto shelf = shelf_.lock();
    if (!shelf) return;
    // The targets are flat rectangles: the cards' tilt is ignored.
    const std::optional<uint32_t> picked = shelf->target(convertPoint(event.locationInWindow(), nullptr));
    if (picked && shelf->onPick) shelf->onPick(*picked);
}

unsigned ShelfView::track(const NSDraggingInfo& info) {
    auto shelf = shelf_.lock();
    // A Shelf that is gone counts as no card, which clears any hover. Returning none refuses the
    // drop, so drags are only watched, never received.
    hover(shelf ? shelf->target(convertPoint(info.draggingLocation(), nullptr)) : std::nullopt);
    return NSDragOperation::none;
}

void ShelfView::stopTracking() {
    // Acts only while a card is hovered, so repeated exits report the clear once.
    if (!hovered_) return;
    hovered_.reset();
    rest_.cancel();
    if (auto shelf = shelf_.lock()) shelf->dragHover(std::nullopt);
}

void ShelfView::hover(std::optional<uint32_t> id) {
    // The same card again, or still none, leaves the running rest timer alone, so moving within
    // one card does not restart the countdown.
    if (id == hovered_) return;
    hovered_ = id;
    rest_.cancel();
    if (auto shelf = shelf_.lock()) shelf->dragHover(id);
    if (!id) return;
    // The timer holds the view weakly and the card by value; when it fires, a view that is gone or
    // now hovers another card does nothing.
    rest_.schedule(Shelf::dragRest, [weak = weak_from_this(), card = *id] {
        auto view = std::static_pointer_cast<ShelfView>(weak.lock());
        if (!view || view->hovered_ != card) return;
        view->hovered_.reset();
        auto shelf = view->shelf_.lock();
        if (!shelf) return;
        shelf->dragHover(std::nullopt);
        if (auto rested = shelf->onDragRest) rested(card);
    });
}

// Almost any drag that passes over the Shelf is heard of.
void ShelfView::acceptDrags() {
    registerForDraggedTypes({NSPasteboardTypes::fileURL, NSPasteboardTypes::URL, NSPasteboardTypes::string,
                             NSPasteboardTypes::tiff, NSPasteboardTypes::png, NSPasteboardTypes::pdf,
                             NSPasteboardTypes::rtf, NSPasteboardTypes::html, NSPasteboardTypes::color,
                             "com.apple.pasteboard.promised-file-url", "public.data"});
    registerForDraggedTypes(NSFilePromiseReceiver::readableDraggedTypes());
}

}  // namespace corvalen
