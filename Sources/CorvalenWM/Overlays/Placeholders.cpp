/*
 * Builds and drives one placeholder tile: a translucent card panel holding the application's icon
 * and name, sized to the frame the window will take. show() flips the frame into screen
 * coordinates, refits icon and name to its size, then takes one of three paths: appear on the
 * first show, reappear when the tiler has ordered the panel out, or move when only the frame
 * changed. shown_ and gone_ choose these paths; once gone_ is set every call returns at once. The
 * icon's pulse starts each time the tile comes on screen, never stacked twice on one layer.
 */
#include "CorvalenWM/Placeholders.h"

#include <algorithm>

#include "CorvalenWM/Overlays.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Views/StackView.h"

namespace corvalen {

namespace {

// A translucent popover-material card with rounded corners, a faint white hairline border and a
// quarter-alpha window-background tint.
std::shared_ptr<NSVisualEffectView> makeCard() {
    auto card = NSVisualEffectView::make();
    card->material = NSVisualEffectMaterial::popover;
    card->blendingMode = NSVisualEffectBlendingMode::behindWindow;
    card->state = NSVisualEffectState::active;
    card->setWantsLayer(true);
    CALayer& layer = *card->layer();
    layer.setCornerRadius(16);
    layer.setCornerCurve(CALayerCornerCurve::continuous);
    layer.setMasksToBounds(true);
    layer.setBorderWidth(1);
    layer.setBorderColor(CGColor::white(1, 0.16));
    layer.setBackgroundColor(NSColor::windowBackgroundColor().withAlphaComponent(0.25).cgColor());
    return card;
}

}  // namespace

PlaceholderTile::PlaceholderTile(std::shared_ptr<NSImage> icon, const std::string& name)
    : panel_(overlay::makePanel({0, 0, 400, 250})) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // Above the desktop and its icons, below every window: the arriving window covers it.
    panel_->setLevel(CGWindowLevelForKey(CGWindowLevelKey::desktopIcon) + 1);
    // No system animation on ordering front or out, so only the fades here are seen.
    panel_->animationBehavior = NSWindowAnimationBehavior::none;
    // Invisible until appear or reappear raises alpha.
    panel_->setAlphaValue(0);
    auto card = makeCard();
    panel_->setContentView(card);

    iconView_ = NSImageView::make(std::move(icon));
    iconView_->imageScaling = NSImageScaling::scaleProportionallyUpOrDown;
    iconView_->setWantsLayer(true);
    // Kept so fit() can change the width later; the height is bound to the width below, so the
    // icon stays square.
    iconSize_ = iconView_->widthAnchor().constraintEqualToConstant(startingIconSize);

    label_ = NSTextField::labelWithString(name);
    label_->font = NSFont::systemFont(13, NSFontWeight::medium);
    label_->textColor = NSColor::secondaryLabelColor();
    label_->alignment = NSTextAlignment::center;
    label_->lineBreakMode = NSLineBreakMode::byTruncatingTail;

    auto stack = NSStackView::make({iconView_, label_});
    stack->orientation = NSUserInterfaceLayoutOrientation::vertical;
    stack->alignment = NSLayoutAttribute::centerX;
    stack->spacing = 10;
    stack->translatesAutoresizingMaskIntoConstraints = false;
    card->addSubview(stack);
    // The label stays at least 12 points from each side of the card and truncates its tail beyond
    // that.
    NSLayoutConstraint::activate({iconSize_, iconView_->heightAnchor().constraint(iconView_->widthAnchor()),
                                  label_->widthAnchor().constraintLessThanOrEqual(card->widthAnchor(), -24),
                                  stack->centerXAnchor().constraint(card->centerXAnchor()),
                                  stack->centerYAnchor().constraint(card->centerYAnchor())});
}

CAMediaTimingFunction PlaceholderTile::glide() { return overlay::easeOut(); }

void PlaceholderTile::show(CGRect frame, bool animated) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // A dismissed tile ignores further shows.
    if (gone_) return;
    const CGRect target = overlay::screenRect(frame);
    // Sizes are the same in both coordinate systems, so the unflipped frame serves.
    fit(frame.size);
    const bool motion = animated && !overlay::reduceMotion();
    // First show, back after being ordered out, or a plain move; an unchanged visible frame does
    // nothing.
    if (!shown_)
        appear(target, motion);
    else if (!panel_->isVisible())
        reappear(target);
    else if (panel_->frame() != target)
        moveTo(target, motion);
}

void PlaceholderTile::fit(CGSize size) {
    const double shorter = std::min(size.width, size.height);
    // A fifth of the shorter side, clamped: 800 by 500 gives 100; 1000 by 700 gives 140, held to
    // 112; 150 by 100 gives 20, raised to 40 and the name hidden.
    iconSize_->setConstant(std::clamp(rounded(shorter * 0.2), minIconSize, maxIconSize));
    label_->setHidden(shorter < minSideForName);
}

void PlaceholderTile::appear(CGRect target, bool motion) {
    shown_ = true;
    // Each side moves in by 3 percent of its dimension: a 400 by 250 target starts at 376 by 235.
    const CGRect start =
        motion ? target.insetBy(target.width() * growInset, target.height() * growInset) : target;
    // Placed without animation before ordering front, so the panel never shows at its old frame.
    panel_->setFrame(start, false);
    panel_->orderFrontRegardless();
    startPulse();
    NSAnimationContext::runAnimationGroup([&](NSAnimationContext& context) {
        // Without motion the frame is already the target and only alpha changes, at once.
        context.duration = motion ? growDuration : 0;
        context.timingFunction = glide();
        panel_->animator().setAlphaValue(1);
        if (motion) panel_->animator().setFrame(target, true);
    });
}

// Shown again after the tiler ordered the panel out: at once, where it belongs.
void PlaceholderTile::reappear(CGRect target) {
    // Always immediate, whatever `animated` says.
    panel_->setFrame(target, false);
    panel_->setAlphaValue(1);
    panel_->orderFrontRegardless();
    startPulse();
}

void PlaceholderTile::moveTo(CGRect target, bool motion) {
    NSAnimationContext::runAnimationGroup([&](NSAnimationContext& context) {
        // Alpha is untouched; only the frame moves.
        context.duration = motion ? glideDuration : 0;
        context.timingFunction = glide();
        panel_->animator().setFrame(target, true);
    });
}

void PlaceholderTile::startPulse() {
    const auto& layer = iconView_->layer();
    // Skipped under Reduce Motion, before the view has a layer, or while a pulse already runs, so
    // repeated shows never stack pulses.
    if (overlay::reduceMotion() || !layer || layer->animation("pulse")) return;
    auto pulse = CABasicAnimation::make("opacity");
    pulse->fromValue = 1.0;
    pulse->toValue = pulseOpacity;
    pulse->duration = pulseDuration;
    pulse->autoreverses = true;
    // Autoreversing means 1 to 0.45 in 1.1 s and back, a 2.2 s cycle repeated until the layer
    // goes.
    pulse->repeatCount = CAAnimation::repeatForever;
    pulse->timingFunction = CAMediaTimingFunction::named(CAMediaTimingFunction::Name::easeInEaseOut);
    layer->add(pulse, "pulse");
}

void PlaceholderTile::dismiss(bool animated) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (gone_) return;
    // Set first so a second dismiss during the fade does nothing.
    gone_ = true;
    // Hidden, unanimated or Reduce Motion: removed at once with no fade.
    if (!panel_->isVisible() || !animated || overlay::reduceMotion()) {
        panel_->orderOut();
        return;
    }
    NSAnimationContext::runAnimationGroup(
        [&](NSAnimationContext& context) {
            context.duration = dismissDuration;
            context.timingFunction = CAMediaTimingFunction::named(CAMediaTimingFunction::Name::easeIn);
            panel_->animator().setAlphaValue(0);
        },
        // Holds the panel: the tiler lets go of a tile as soon as it is dismissed.
        [panel = panel_] { panel->orderOut(); });
}

}  // namespace corvalen
