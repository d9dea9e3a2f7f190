/*
 * Draws a coloured rounded ring around a window on a transparent panel, one per display, made on
 * first use and kept in panels_. flash finds the display holding the window's centre, moves the
 * ring there, orders other panels out and records that display in shownOn_. Unless holding, it
 * schedules a fade. The fade's completion hides the panel and clears shownOn_ only if no later
 * flash intervened.
 */
#include "CorvalenWM/FocusRing.h"

#include "CorvalenWM/Overlays.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Layers/Transaction.h"

namespace corvalen {

namespace {

// The display holding the frame's centre, else the first one.
const Display& targetDisplay(CGRect frame, const std::vector<Display>& displays) {
    const CGPoint centre{frame.midX(), frame.midY()};
    for (const Display& display : displays)
        if (display.frame.contains(centre)) return display;
    // flash returns on an empty list before calling this, so front always exists here.
    return displays.front();
}

// The window frame in the panel's own bottom-left coordinates, grown by the outset.
CGRect ringFrame(CGRect frame, CGRect panel) {
    // Subtracting the panel origin makes the frame panel-local: a window at x 1500 on a panel at x
    // 1440 lands at 60. It is then grown by outset on every side.
    return overlay::screenRect(frame)
        .offsetBy(-panel.minX(), -panel.minY())
        .insetBy(-FocusRing::outset, -FocusRing::outset);
}

// Moves the ring to `frame`, gliding there or at once, and shows it in `color`.
void surround(CALayer& ring, CGRect frame, const NSColor& color, bool glides) {
    CATransaction::begin();
    CATransaction::setAnimationDuration(FocusRing::moveDuration);
    CATransaction::setAnimationTimingFunction(overlay::easeOut());
    // With actions disabled the frame jumps, so duration and easing matter only when gliding.
    CATransaction::setDisableActions(!glides);
    ring.setFrame(frame);
    CATransaction::commit();

    overlay::atOnce([&] {
        ring.setBorderColor(color.cgColor());
        ring.setOpacity(1);
    });
}

}  // namespace

std::shared_ptr<FocusRing> FocusRing::make() { return std::make_shared<FocusRing>(Token{}); }

void FocusRing::flash(CGRect frame, const std::vector<Display>& displays, const NSColor& color, bool hold) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (displays.empty()) return;
    const Display& display = targetDisplay(frame, displays);
    auto screen = overlay::screen(display.id);
    if (!screen) return;
    auto [panel, ring] = overlay(display.id, *screen);
    if (panel->frame() != screen->frame()) panel->setFrame(screen->frame(), false);
    // The ring glides only if it is already visible on this same display and Reduce Motion is off.
    // It never slides in from a hidden or other-screen position.
    const bool glides = shownOn_ == display.id && ring->opacity() > 0.01 && !overlay::reduceMotion();
    surround(*ring, ringFrame(frame, panel->frame()), color, glides);
    for (auto& [id, other] : panels_)
        if (id != display.id) other.panel->orderOut();
    panel->orderFrontRegardless();
    shownOn_ = display.id;
    // Holding cancels any pending fade, so the ring stays until hide or a later flash schedules
    // one.
    if (hold)
        fade_.cancel();
    else
        scheduleFade(display.id);
}

void FocusRing::hide() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    fade_.cancel();
    if (shownOn_ && panels_.contains(*shownOn_)) fadeOut(*shownOn_);
}

void FocusRing::scheduleFade(uint32_t id) {
    // The weak pointer makes a late fade do nothing once the ring is gone. The captured id fades
    // the display it was scheduled for.
    fade_.schedule(fadeDelay, [weak = weak_from_this(), id] {
        if (auto ring = weak.lock()) ring->fadeOut(id);
    });
}

FocusRing::Overlay& FocusRing::overlay(uint32_t id, const NSScreen& screen) {
    if (auto found = panels_.find(id); found != panels_.end()) return found->second;
    auto panel = overlay::makePanel(screen.frame());
    const CGSize size = screen.frame().size;
    auto content = NSView::make({0, 0, size.width, size.height});
    content->autoresizingMask = NSAutoresizingMaskOptions::width | NSAutoresizingMaskOptions::height;
    content->setWantsLayer(true);
    panel->setContentView(content);
    auto ring = CALayer::make();
    ring->setBorderWidth(borderWidth);
    ring->setCornerRadius(cornerRadius);
    ring->setCornerCurve(CALayerCornerCurve::continuous);
    ring->setOpacity(0);
    content->layer()->addSublayer(ring);
    return panels_.emplace(id, Overlay{panel, ring}).first->second;
}

void FocusRing::fadeOut(uint32_t id) {
    // Copied so the completion keeps its own panel and ring.
    const Overlay faded = panels_.at(id);
    std::weak_ptr<FocusRing> weak = weak_from_this();
    CATransaction::begin();
    // The fade keeps its length under Reduce Motion: it is a fade, not a movement.
    CATransaction::setAnimationDuration(fadeDuration);
    CATransaction::setCompletionBlock([weak, faded, id] {
        // Opacity above zero means the ring was flashed again during the fade, so its panel stays
        // up.
        if (faded.ring->opacity() != 0) return;  // flashed again meanwhile
        faded.panel->orderOut();
        // A flash on another display during the fade now owns the ring.
        auto ring = weak.lock();
        if (ring && ring->shownOn_ == id) ring->shownOn_.reset();
    });
    faded.ring->setOpacity(0);
    CATransaction::commit();
}

}  // namespace corvalen
