/*
 * Builds and colours one row of Summon's list. make lays out the icon, title, subtitle and return
 * cap with fixed constraints, and for an application that can open a new window, addSecondLine
 * adds the lower line with its shift-return cap. refresh recolours everything for the selection
 * and the current appearance, and mouseDown tells onClick which line was clicked.
 */
#include "CorvalenWM/ResultRow.h"

namespace corvalen {

namespace {

// Labels are placed only by constraints, so autoresizing is turned off.
std::shared_ptr<NSTextField> label(const std::string& text, NSFont font, NSLineBreakMode truncation) {
    auto field = NSTextField::labelWithString(text);
    field->font = font;
    field->lineBreakMode = truncation;
    field->translatesAutoresizingMaskIntoConstraints = false;
    return field;
}

}  // namespace

std::shared_ptr<ResultRow> ResultRow::make(const std::string& title, const std::string& subtitle,
                                           std::shared_ptr<NSImage> icon,
                                           std::optional<SecondLine> secondLine) {
    auto row = std::make_shared<ResultRow>();
    row->setWantsLayer(true);
    // The layer's background is the selection highlight that refresh sets; the radius rounds it.
    row->layer()->setCornerRadius(10);
    row->layer()->setCornerCurve(CALayerCornerCurve::continuous);
    row->translatesAutoresizingMaskIntoConstraints = false;
    row->iconView = NSImageView::make(std::move(icon));
    row->iconView->imageScaling = NSImageScaling::scaleProportionallyUpOrDown;
    row->iconView->translatesAutoresizingMaskIntoConstraints = false;
    row->title =
        label(title, NSFont::systemFont(15, NSFontWeight::medium), NSLineBreakMode::byTruncatingTail);
    row->subtitle = label(subtitle, NSFont::systemFont(12), NSLineBreakMode::byTruncatingMiddle);
    row->returnKey = Keycap::make("\u21A9");
    for (const ViewRef& view :
         std::initializer_list<ViewRef>{row->iconView, row->title, row->subtitle, row->returnKey})
        row->addSubview(view);
    NSView& self = *row;
    NSLayoutConstraint::activate({
        self.heightAnchor().constraintEqualToConstant(secondLine ? heightWithSecondLine : height),
        self.widthAnchor().constraintEqualToConstant(width),
        row->iconView->leadingAnchor().constraint(self.leadingAnchor(), 12),
        row->iconView->centerYAnchor().constraint(self.topAnchor(), 23),
        row->iconView->widthAnchor().constraintEqualToConstant(30),
        row->iconView->heightAnchor().constraintEqualToConstant(30),
        row->title->leadingAnchor().constraint(row->iconView->trailingAnchor(), 12),
        row->title->topAnchor().constraint(self.topAnchor(), 6),
        row->title->trailingAnchor().constraintLessThanOrEqual(row->returnKey->leadingAnchor(), -10),
        row->subtitle->leadingAnchor().constraint(row->title->leadingAnchor()),
        row->subtitle->topAnchor().constraint(row->title->bottomAnchor(), 1),
        row->subtitle->trailingAnchor().constraintLessThanOrEqual(row->returnKey->leadingAnchor(), -10),
        row->returnKey->trailingAnchor().constraint(self.trailingAnchor(), -14),
        row->returnKey->centerYAnchor().constraint(self.topAnchor(), 23),
    });
    if (secondLine) row->addSecondLine(*secondLine);
    // Applies the starting colours; after this, only a refresh after isSelected changes, or an
    // appearance change, recolours the row.
    row->refresh();
    return row;
}

void ResultRow::addSecondLine(const SecondLine& line) {
    hasSecondary = true;
    secondLabel = label(line.text, NSFont::systemFont(13), NSLineBreakMode::byTruncatingTail);
    auto symbol = NSImageView::make(NSImage::systemSymbol(line.symbol, std::nullopt));
    // A symbol name the system lacks gives no image; an empty one keeps the view laid out by its
    // 16 by 14 constraints.
    if (!symbol->image) symbol->image = std::make_shared<NSImage>(CGSize{0, 0});
    symbol->contentTintColor = NSColor::secondaryLabelColor();
    symbol->translatesAutoresizingMaskIntoConstraints = false;
    shiftReturnKey = Keycap::make("\u21E7\u21A9");
    for (const ViewRef& view : std::initializer_list<ViewRef>{symbol, secondLabel, shiftReturnKey})
        addSubview(view);
    NSLayoutConstraint::activate({
        symbol->leadingAnchor().constraint(title->leadingAnchor()),
        symbol->centerYAnchor().constraint(bottomAnchor(), -18),
        symbol->widthAnchor().constraintEqualToConstant(16),
        symbol->heightAnchor().constraintEqualToConstant(14),
        secondLabel->leadingAnchor().constraint(symbol->trailingAnchor(), 7),
        secondLabel->centerYAnchor().constraint(symbol->centerYAnchor()),
        secondLabel->trailingAnchor().constraintLessThanOrEqual(shiftReturnKey->leadingAnchor(), -10),
        shiftReturnKey->trailingAnchor().constraint(trailingAnchor(), -14),
        shiftReturnKey->centerYAnchor().constraint(symbol->centerYAnchor()),
    });
}

void ResultRow::refresh() {
    const NSAppearance shown = effectiveAppearance();
    // A layer's CGColor doesn't follow appearance changes, so the colour is resolved for the
    // current appearance and set again when it changes.
    layer()->setBackgroundColor(
        (isSelected ? NSColor::controlAccentColor() : NSColor::clearColor()).resolved(shown));
    title->textColor = isSelected ? NSColor::whiteColor() : NSColor::labelColor();
    subtitle->textColor = isSelected ? NSColor::white(1, 0.8) : NSColor::secondaryLabelColor();
    if (secondLabel) secondLabel->textColor = isSelected ? NSColor::white(1, 0.92) : NSColor::labelColor();
    // Either cap may be absent; shiftReturnKey exists only with a second line.
    for (Keycap* cap : {returnKey.get(), shiftReturnKey.get()}) {
        if (!cap) continue;
        cap->onAccent = isSelected;
        cap->refresh();
    }
}

void ResultRow::mouseDown(const NSEvent& event) {
    if (!onClick) return;
    // In the row's own unflipped coordinates y counts up from the bottom: in a 76 pt row, a click
    // at y 20 asks for a new window and one at y 50 does not.
    const CGPoint point = convertPoint(event.locationInWindow(), nullptr);
    // A row without a second line always reports false.
    onClick(hasSecondary && point.y < secondLineBand);
}

}  // namespace corvalen
