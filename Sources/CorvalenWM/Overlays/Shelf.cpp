/*
 * Lays out and animates the Shelf's cards. show() keeps at most maximumCards, returns early when
 * the same windows already show on the same display, fits the panel to the left strip of the
 * screen's visible area, drops layers of windows no longer shown, and calls stack(). stack() sizes
 * cards through cardHeight and stacking, puts each in its resting pose, records click targets and
 * gives new cards staggered entry flights. hide() sends exit flights top to bottom and ends
 * through finishHiding after panelLinger, reached through a weak pointer. Snapshots stay across
 * shows until a hide and go onto cards as they are made.
 */
#include "CorvalenWM/Shelf.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "CorvalenWM/Overlays.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Layers/Animation.h"

namespace corvalen {

namespace {

// A turn of restingAngle radians about the vertical axis.
CATransform3D restingPose() { return CATransform3DMakeRotation(Shelf::restingAngle, 0, 1, 0); }

// Shifted left along the card's own width, then turned further away.
CATransform3D awayPose() {
    return CATransform3DRotate(CATransform3DMakeTranslation(Shelf::enteringShift, 0, 0), Shelf::enteringAngle,
                               0, 1, 0);
}

// Between the away pose, unseen, and the card's own values: from there when entering,
// to there when leaving.
std::shared_ptr<CAAnimationGroup> flight(bool entering, double beginTime) {
    // Entering animates from the away pose and zero opacity to the layer's own values; leaving
    // animates from them to there.
    auto transform = CABasicAnimation::make("transform");
    auto fade = CABasicAnimation::make("opacity");
    (entering ? transform->fromValue : transform->toValue) = awayPose();
    (entering ? fade->fromValue : fade->toValue) = 0.0;
    auto group = CAAnimationGroup::make();
    group->animations = {transform, fade};
    // An absolute media time, so cards of one batch can start at staggered moments.
    group->beginTime = beginTime;
    return group;
}

// The card waits in the away pose for its turn.
std::shared_ptr<CAAnimationGroup> entryFlight(double beginTime) {
    auto group = flight(true, beginTime);
    group->duration = Shelf::entryDuration;
    // Before its begin time the card already holds the away pose and zero opacity, so a later card
    // does not flash at its resting place.
    group->fillMode = CAFillMode::backwards;
    group->timingFunction = CAMediaTimingFunction(0.2, 0.9, 0.3, 1.0);
    return group;
}

std::shared_ptr<CAAnimationGroup> exitFlight(double beginTime) {
    auto group = flight(false, beginTime);
    group->duration = Shelf::exitDuration;
    group->fillMode = CAFillMode::forwards;
    // Kept after finishing, the card stays away and invisible until finishHiding removes it or
    // stack() strips the "out" animation.
    group->isRemovedOnCompletion = false;
    group->timingFunction = CAMediaTimingFunction::named(CAMediaTimingFunction::Name::easeIn);
    return group;
}

void place(CardLayer& card, double height, double y) {
    // Without this, implicit actions would animate the new bounds, position and pose.
    overlay::atOnce([&] {
        card.setBounds({0, 0, Shelf::cardWidth, height});
        // Anchored at the middle of the left edge, so the card turns about its left edge at x =
        // cardLeft.
        card.setAnchorPoint({0, 0.5});
        card.setPosition({Shelf::cardLeft, y + height / 2});
        card.layoutCard();
        card.setTransform(restingPose());
        card.setOpacity(1);
    });
}

}  // namespace

double Shelf::cardHeight(CGFloat aspect) {
    const double natural = cardWidth / aspect;
    // Aspect 1.75 gives exactly 112; aspect 1 gives 196, held to 150; aspect 2.5 gives 78.4,
    // raised to 96.
    return natural >= shortestCard ? rounded(std::min(natural, tallestCard)) : shortestCard;
}

Shelf::Stacking Shelf::stacking(std::vector<double> heights, double panelHeight) {
    Stacking stack{std::move(heights)};
    // No cards: empty heights and the default gap.
    if (stack.heights.empty()) return stack;
    const double gaps = static_cast<double>(stack.heights.size() - 1);
    const double cards = std::accumulate(stack.heights.begin(), stack.heights.end(), 0.0);
    // As much room is kept above the stack as the last card's name takes below it.
    const double room = panelHeight - 2 * nameDrop;
    // On a 1100-point panel, four 150-point cards and three 34-point gaps (702) fit within 1066
    // and stay as they are.
    if (cards + gaps * cardGap <= room) return stack;
    if (gaps > 0) {
        stack.gap = std::max(tightestGap, (room - cards) / gaps);
        // A gap above the floor means the cards fit at full height with narrower gaps.
        if (stack.gap > tightestGap) return stack;
    }
    const double share = (room - gaps * stack.gap) / cards;
    // On a 900-point panel six 150-point cards get 8-point gaps, share (866 − 40) / 900 ≈ 0.918,
    // and each becomes floor(137.7) = 137.
    for (double& height : stack.heights) height = std::max(smallestCard, std::floor(height * share));
    return stack;
}

void Shelf::show(const std::vector<Card>& all, const Display& display) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // Only the first maximumCards cards are shown; the rest are ignored.
    const std::vector<Card> shown(
        all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), maximumCards)));
    std::vector<uint32_t> ids;
    for (const Card& card : shown) ids.push_back(card.id);
    // Same windows, same order, same display, already visible: nothing to redo.
    if (panel_ && panel_->isVisible() && shownOn_ == display.id && ids == order_) return;
    const std::optional<NSScreen> screen = overlay::screen(display.id);
    if (!screen) return;

    // A hide still under way is called off: its panel and the cards kept stay.
    hideWork_.cancel();
    // makePanel also sets panel_ and stage_.
    NSPanel& panel = panel_ ? *panel_ : *makePanel();
    const CGRect visible = screen->visibleFrame();
    // The panel spans the full visible height at the screen's left edge; the stage matches it.
    panel.setFrame({visible.minX(), visible.minY(), panelWidth, visible.height()}, false);
    stage_->setFrame({0, 0, panelWidth, visible.height()});
    // Layers of windows still shown are kept, so they do not fly in again.
    std::erase_if(cards_, [&ids](const auto& entry) {
        if (std::find(ids.begin(), ids.end(), entry.first) != ids.end()) return false;
        entry.second->removeFromSuperlayer();
        return true;
    });
    stack(shown, visible.height());
    order_ = std::move(ids);
    shownOn_ = display.id;
    panel.orderFrontRegardless();
}

// Top to bottom, the stack centred in the panel's height; new cards fly in one by one.
void Shelf::stack(const std::vector<Card>& shown, double panelHeight) {
    std::vector<double> natural;
    for (const Card& card : shown) natural.push_back(cardHeight(card.aspect));
    const Stacking stacked = stacking(std::move(natural), panelHeight);
    const std::vector<double>& heights = stacked.heights;
    double total = std::accumulate(heights.begin(), heights.end(), 0.0);
    if (!shown.empty()) total += stacked.gap * static_cast<double>(shown.size() - 1);
    // Centres the stack: a 702-point stack in a 1000-point panel starts at 851 and leaves 149
    // above and below.
    double top = (total + panelHeight) / 2;
    // Neighbouring targets overlap a little, never onto the other card.
    const double outsetY = std::min(targetOutsetY, (stacked.gap + targetOverlap) / 2);

    hitRects_.clear();
    const double now = CACurrentMediaTime();
    const bool animates = !overlay::reduceMotion();
    for (std::size_t index = 0; index < shown.size(); ++index) {
        const Card& card = shown[index];
        const double height = heights[index];
        // operator[] leaves an empty pointer for a new window, which marks it as new.
        std::shared_ptr<CardLayer>& layer = cards_[card.id];
        const bool isNew = !layer;
        if (isNew) layer = std::make_shared<CardLayer>(card);
        // A card kept through an exit that was called off would stay in the away pose.
        layer->removeAnimation("out");
        // A snapshot taken earlier goes onto new and kept cards alike.
        if (auto snapshot = snapshots_.find(card.id); snapshot != snapshots_.end())
            layer->showSnapshot(snapshot->second);
        // New layers, and layers removed earlier, join the stage.
        if (!layer->superlayer()) stage_->addSublayer(layer);

        // y is the card's bottom edge in the stage's upward coordinates.
        const double y = rounded(top - height);
        hitRects_.push_back(
            {card.id, CGRect{cardLeft, y, cardWidth, height}.insetBy(-targetOutsetX, -outsetY)});
        place(*layer, height, y);
        // Each new card starts 35 ms after the one above it: the fourth waits 105 ms.
        if (isNew && animates) layer->add(entryFlight(now + static_cast<double>(index) * entryStagger), "in");
        top -= height + stacked.gap;
    }
}

void Shelf::hide(bool animated) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // Snapshots are forgotten even when the Shelf is not showing.
    snapshots_.clear();
    if (!panel_ || !panel_->isVisible()) return;
    // Cleared so the next show() does not take the early return.
    order_.clear();
    shownOn_.reset();
    const bool animates = animated && !overlay::reduceMotion();
    // An exit under way runs on: starting it again would throw the cards back first.
    if (animates && hideWork_.isPending()) return;
    if (!animates) return finishHiding();

    const double now = CACurrentMediaTime();
    double delay = 0;
    // Highest card first, each starting exitStagger later than the one above.
    for (const auto& card : topToBottom()) {
        card->add(exitFlight(now + delay), "out");
        delay += exitStagger;
    }
    // The weak pointer lets the Shelf be freed before the work runs; then nothing happens.
    hideWork_.schedule(panelLinger, [weak = weak_from_this()] {
        if (auto shelf = weak.lock()) shelf->finishHiding();
    });
}

void Shelf::finishHiding() {
    // A pending end of an earlier hide must not come after this one.
    hideWork_.cancel();
    // orderOut comes before clearing, so cards never vanish on a visible panel.
    if (panel_) panel_->orderOut();
    for (const auto& [id, card] : cards_) card->removeFromSuperlayer();
    cards_.clear();
    hitRects_.clear();
}

void Shelf::setSnapshot(CGImageRef image, uint32_t id) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // A null image is ignored and any stored snapshot stays.
    if (!image) return;
    // Stored so that a card made later still gets the picture in stack().
    snapshots_[id] = image;
    if (auto card = cards_.find(id); card != cards_.end()) card->second->showSnapshot(std::move(image));
}

std::shared_ptr<NSPanel> Shelf::makePanel() {
    panel_ = overlay::makePanel({});
    panel_->setIgnoresMouseEvents(false);  // cards are clicked and dragged onto
    auto view = std::make_shared<ShelfView>(weak_from_this());
    view->setWantsLayer(true);
    panel_->setContentView(view);
    stage_ = CALayer::make();
    CATransform3D depth = CATransform3DIdentity;
    // The m34 term adds perspective to every card on the stage, so turned cards shorten toward
    // their far edge.
    depth.m34 = perspective;
    stage_->setSublayerTransform(depth);
    view->layer()->addSublayer(stage_);
    return panel_;
}

void Shelf::dragHover(std::optional<uint32_t> id) {
    // Only the card matching `id` is highlighted; nullopt clears every card.
    for (const auto& [card, layer] : cards_) layer->setHighlighted(id == card);
}

std::optional<uint32_t> Shelf::target(CGPoint point) const {
    // hitRects_ runs top to bottom, so where targets overlap the upper card wins.
    for (const Target& target : hitRects_)
        if (target.rect.contains(point)) return target.id;
    return std::nullopt;
}

std::vector<std::shared_ptr<CardLayer>> Shelf::topToBottom() const {
    std::vector<std::shared_ptr<CardLayer>> layers;
    for (const auto& [id, card] : cards_) layers.push_back(card);
    // Higher y is higher on screen; stable_sort keeps ties in identifier order.
    std::stable_sort(layers.begin(), layers.end(),
                     [](const auto& a, const auto& b) { return a->position().y > b->position().y; });
    return layers;
}

}  // namespace corvalen
