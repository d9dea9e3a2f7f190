/*
 * Draws the Workspace badge and its numbered dots. show rebuilds the panel only when the Workspace
 * count differs from the count it was built for. It then lights the dot of the shown Workspace,
 * sets the title and measures the row. Last, it places the panel and restarts the timer that fades
 * the panel out. makePanel builds the capsule, a title label and one NumberDot per Workspace, in a
 * centred stack, and records the count in builtFor_. place centres the panel below the top of the
 * screen's visible frame and fades it in.
 */
#include "CorvalenWM/SpaceBadge.h"

#include <cmath>

#include "CorvalenWM/Overlays.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Graphics/Drawing.h"

namespace corvalen {

void NumberDot::draw(CGRect) {
    const CGRect box = bounds();
    (isActive ? NSColor::controlAccentColor() : NSColor::white(1, 0.08)).setFill();
    NSBezierPath::ovalInRect(box).fill();
    // The digit's size is half the dot's height; for a 20-point dot that is 10 points.
    const NSFont font = NSFont::systemFont(rounded(box.height() * 0.5), NSFontWeight::semibold);
    // Centres the digit's cap height, whatever the font's descender.
    const CGPoint origin{rounded(box.midX() - TextMetrics::width(number, font) / 2),
                         rounded(box.midY() - font.capHeight() / 2 + font.descender())};
    drawString(number, origin, {.font = font, .foregroundColor = NSColor::white(1, isActive ? 1 : 0.55)});
}

void SpaceBadge::show(int space, int count, const std::optional<std::string>& caption,
                      const std::optional<Display>& display) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // Different counts need different dots, so the old panel is taken down. builtFor_ starts at 0,
    // but an empty panel still forces the first build.
    if (count != builtFor_) {
        if (panel_) panel_->orderOut();
        panel_.reset();
        dots_.clear();
    }
    if (!panel_) panel_ = makePanel(count);
    for (std::size_t index = 0; index < dots_.size(); ++index) {
        // A space outside 0..count-1 lights no dot.
        dots_[index]->isActive = static_cast<int>(index) == space;
        dots_[index]->needsDisplay = true;
    }
    title_->setStringValue(caption.value_or("Workspace " + std::to_string(space + 1)));
    // Layout is brought up to date first so that fittingSize measures the new title.
    row_->layoutSubtreeIfNeeded();
    const double fittingWidth = row_->fittingSize().width;
    if (auto screen = overlay::screenOrMain(display)) place(*screen, fittingWidth);
    // Even without a screen: a badge still up from before must not stay.
    hide_.schedule(hideDelay, [panel = panel_] { overlay::fadeOut(panel, hideDuration); });
}

void SpaceBadge::place(const NSScreen& screen, double fittingWidth) {
    const CGRect visible = screen.visibleFrame();
    // Example: a fitting width of 180.3 gives 181 + 40 = 221 points.
    const double width = std::ceil(fittingWidth) + padding;
    const CGRect final{rounded(visible.midX() - width / 2), rounded(visible.maxY() - height - belowTop),
                       width, height};
    // Only a badge that is nearly invisible slides, starting 8 points off its final frame. A badge
    // already showing just moves there.
    const bool slides = panel_->alphaValue() < 0.05 && !overlay::reduceMotion();
    panel_->setFrame(slides ? final.offsetBy(0, slide) : final, true);
    overlay::fadeIn(panel_, showDuration, slides ? std::optional(final) : std::nullopt);
}

std::shared_ptr<NSPanel> SpaceBadge::makePanel(int count) {
    builtFor_ = count;
    // 220 is only a starting width; place sets the real one.
    auto panel = overlay::makeCapsulePanel(220, height);
    const ViewRef& background = panel->contentView();

    title_ = NSTextField::labelWithString("");
    title_->font = NSFont::systemFont(14, NSFontWeight::semibold);
    title_->textColor = NSColor::whiteColor();
    auto dotRow = NSStackView::make();
    dotRow->spacing = 6;
    for (int number = 1; number <= count; ++number) {
        auto dot = std::make_shared<NumberDot>(std::to_string(number));
        NSLayoutConstraint::activate({dot->widthAnchor().constraintEqualToConstant(NumberDot::side),
                                      dot->heightAnchor().constraintEqualToConstant(NumberDot::side)});
        dotRow->addArrangedSubview(dot);
        dots_.push_back(dot);
    }
    row_ = NSStackView::make({title_, dotRow});
    row_->alignment = NSLayoutAttribute::centerY;
    row_->spacing = 14;
    row_->translatesAutoresizingMaskIntoConstraints = false;
    background->addSubview(row_);
    NSLayoutConstraint::activate({row_->centerXAnchor().constraint(background->centerXAnchor()),
                                  row_->centerYAnchor().constraint(background->centerYAnchor())});
    return panel;
}

}  // namespace corvalen
