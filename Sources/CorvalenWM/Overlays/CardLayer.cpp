/*
 * Builds one shelf card as a layer tree. The outer layer casts the shadow. A rounded face clips a
 * window snapshot inside a thin border, with an icon centred on it until a snapshot comes. A badge
 * icon and a name label hang off the card's corner. layoutCard places everything from the current
 * bounds and must run whenever they change.
 */
#include "CorvalenWM/Shelf.h"

#include <algorithm>

#include "CorvalenCore/Text.h"
#include "CorvalenWM/Overlays.h"
#include "Platform/Graphics/Font.h"

namespace corvalen {

namespace {

constexpr CGColor plainBorder = CGColor::white(1, 0.22);
constexpr double plainBorderWidth = 0.5;
constexpr double highlightBorderWidth = 2.5;

double mainScreenScale() {
    auto screen = NSScreen::main();
    return screen ? screen->backingScaleFactor() : 2.0;
}

}  // namespace

// The shadow sits on the outer layer because the face masks to its bounds and would clip a shadow
// of its own.
CardLayer::CardLayer(const Shelf::Card& card) {
    setShadowColor(CGColor::white(0));
    setShadowOpacity(0.45);
    setShadowRadius(16);
    setShadowOffset({0, -8});

    face->setCornerRadius(cornerRadius);
    face->setCornerCurve(CALayerCornerCurve::continuous);
    face->setMasksToBounds(true);
    face->setBorderWidth(plainBorderWidth);
    face->setBorderColor(plainBorder);
    face->setBackgroundColor(CGColor::white(0.16, 0.96));
    face->setContentsGravity(CALayerContentsGravity::resizeAspectFill);
    addSublayer(face);

    const CGImageRef icon = card.icon ? card.icon->cgImage() : nullptr;
    if (icon) placeholderIcon->setContents(icon);
    placeholderIcon->setContentsGravity(CALayerContentsGravity::resizeAspect);
    face->addSublayer(placeholderIcon);

    if (icon) badge->setContents(icon);
    badge->setContentsGravity(CALayerContentsGravity::resizeAspect);
    badge->setShadowOpacity(0.4);
    badge->setShadowRadius(4);
    badge->setShadowOffset({0, -2});
    addSublayer(badge);

    // An application may call itself anything; a label shows a few words of it.
    label->string = std::string(text::leadingCodePoints(card.name));
    label->fontSize = 11;
    label->font = NSFont::systemFont(11, NSFontWeight::medium);
    label->foregroundColor = CGColor::white(1, 0.88);
    // The text layer renders at the main screen's scale, or at 2.0 when there is no main screen.
    label->setContentsScale(mainScreenScale());
    label->truncationMode = CATextLayerTruncationMode::end;
    label->setShadowOpacity(0.6);
    label->setShadowRadius(3);
    label->setShadowOffset({0, 0});
    addSublayer(label);
}

void CardLayer::layoutCard() {
    const double width = bounds().width(), height = bounds().height();
    face->setFrame(bounds());
    // The shadow path follows the same rounded rectangle as the face, so the shadow keeps the
    // card's corners.
    setShadowPath(CGPath::roundedRect(bounds(), cornerRadius, cornerRadius));
    // The placeholder is half the card's height, capped at largestIcon, and centred. A card 200
    // high gets a side of 100 when the cap allows it.
    const double side = std::min(height * 0.5, largestIcon);
    placeholderIcon->setFrame({(width - side) / 2, (height - side) / 2, side, side});
    badge->setFrame({-10, -12, 30, 30});
    // The label starts 6 points past the badge's far edge at 20. Its width never goes negative, so
    // a card 20 wide gets 0.
    label->setFrame({26, -17, std::max(0.0, width - 26), 14});
}

void CardLayer::showSnapshot(CGImageRef image) {
    overlay::atOnce([&] {
        // Once a snapshot arrives, the face shows it aspect-filled and the centred icon is hidden
        // for good.
        face->setContents(std::move(image));
        placeholderIcon->setHidden(true);
    });
}

void CardLayer::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    overlay::atOnce([&] {
        face->setBorderWidth(highlighted ? highlightBorderWidth : plainBorderWidth);
        face->setBorderColor(highlighted ? NSColor::controlAccentColor().cgColor() : plainBorder);
    });
}

}  // namespace corvalen
