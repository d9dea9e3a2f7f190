/*
 * Shows the one-line notice. The panel and its label are built on the first show and reused; each
 * show sets the text, sizes the capsule to it, places it near the bottom of the chosen screen,
 * fades it in, and schedules the fade-out through hide_. dismiss() cancels that scheduled fade and
 * fades now.
 */
#include "CorvalenWM/QuietLineView.h"

#include <algorithm>
#include <cmath>

#include "CorvalenWM/Overlays.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

namespace corvalen {

void QuietLineView::show(const std::string& text, const std::optional<Display>& display,
                         std::optional<double> seconds) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // makePanel also creates label_, so it must run before the label is touched.
    if (!panel_) panel_ = makePanel();
    label_->setStringValue(text);
    // With no screen at all the panel keeps its previous frame.
    if (auto screen = overlay::screenOrMain(display)) place(*screen);
    overlay::fadeIn(panel_, showDuration);
    hide_.schedule(seconds.value_or(defaultSeconds),
                   [panel = panel_] { overlay::fadeOut(panel, hideDuration); });
}

void QuietLineView::place(const NSScreen& screen) {
    const CGRect visible = screen.visibleFrame();
    // Text 200.3 points wide gives ceil 201 plus 36, a 237-point capsule; anything beyond 720 is
    // capped.
    const double width = std::min(std::ceil(label_->intrinsicContentSize().width) + padding, maxWidth);
    // Bottom-left coordinates: on a 1000-point-tall visible area the capsule sits 60 points above
    // its bottom.
    panel_->setFrame({rounded(visible.midX() - width / 2), rounded(visible.minY() + lift * visible.height()),
                      width, height},
                     true);
}

void QuietLineView::dismiss() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    hide_.cancel();
    if (panel_ && panel_->isVisible()) overlay::fadeOut(panel_, dismissDuration);
}

std::shared_ptr<NSPanel> QuietLineView::makePanel() {
    // The 300 width is provisional; place() resizes the panel to the text.
    auto panel = overlay::makeCapsulePanel(300, height);
    const ViewRef& background = panel->contentView();
    label_ = NSTextField::labelWithString("");
    label_->font = NSFont::systemFont(12.5, NSFontWeight::medium);
    label_->textColor = NSColor::white(1, 0.85);
    label_->alignment = NSTextAlignment::center;
    label_->lineBreakMode = NSLineBreakMode::byTruncatingMiddle;
    label_->translatesAutoresizingMaskIntoConstraints = false;
    background->addSubview(label_);
    NSLayoutConstraint::activate(
        {label_->centerXAnchor().constraint(background->centerXAnchor()),
         label_->centerYAnchor().constraint(background->centerYAnchor()),
         label_->leadingAnchor().constraintGreaterThanOrEqual(background->leadingAnchor(), inset)});
    return panel;
}

}  // namespace corvalen
