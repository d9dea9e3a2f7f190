/*
 * Builds the guide's small controls in code. PracticeRow lays out a check mark, a fixed-width
 * holder of key caps and a wrapping caption in a horizontal stack, and markDone swaps in a filled
 * check with an optional pop. ArrowCluster places four MiniKeys at fixed frames, and StatusPill
 * switches between a spinner and a done icon beside its text. ClosureSwitch is its own target and
 * forwards each toggle to a stored function.
 */
#include "CorvalenWM/GuideViews.h"

#include <algorithm>

#include "CorvalenWM/Keycap.h"
#include "Platform/Layers/Animation.h"
#include "Platform/Views/AccessibilityDisplay.h"

namespace corvalen {

namespace {

std::shared_ptr<NSImage> symbolImage(const std::string& name, const std::string& description) {
    return NSImage::systemSymbol(name, description);
}

std::shared_ptr<NSTextField> plainLabel(const std::string& text) {
    auto label = NSTextField::labelWithString(text);
    // Labels are placed by stacks and constraints, so their autoresizing masks must not add
    // constraints of their own.
    label->translatesAutoresizingMaskIntoConstraints = false;
    return label;
}

// Three entries of a key list are not drawn as keycaps: "then" becomes plain text between steps,
// "arrows" becomes the four-key cluster, and "/" becomes a dimmed semibold separator. Any other
// string becomes a Keycap.
ViewRef capView(const std::string& key) {
    if (key == "then") return plainLabel("then");
    if (key == "arrows") return ArrowCluster::make();
    if (key == "/") {
        auto slash = plainLabel("/");
        slash->textColor = NSColor::secondaryLabelColor();
        slash->font = NSFont::systemFont(13, NSFontWeight::semibold);
        return slash;
    }
    return Keycap::make(key);
}

}  // namespace

std::shared_ptr<PracticeRow> PracticeRow::make(const std::vector<std::string>& keys,
                                               const std::string& label) {
    auto row = std::make_shared<PracticeRow>();
    row->orientation = NSUserInterfaceLayoutOrientation::horizontal;
    row->alignment = NSLayoutAttribute::centerY;
    row->spacing = 10;
    row->translatesAutoresizingMaskIntoConstraints = false;

    row->check = NSImageView::make(symbolImage("circle", "Not yet"));
    row->check->contentTintColor = NSColor::tertiaryLabelColor();
    row->check->translatesAutoresizingMaskIntoConstraints = false;

    auto caps = NSStackView::make();
    caps->spacing = 4;
    caps->translatesAutoresizingMaskIntoConstraints = false;
    for (const std::string& key : keys) caps->addArrangedSubview(capView(key));
    auto holder = NSView::make();
    holder->translatesAutoresizingMaskIntoConstraints = false;
    // The caps sit at the left of a holder of fixed width, so captions in rows with different
    // shortcuts start at the same x.
    holder->addSubview(caps);

    auto text = NSTextField::wrappingLabelWithString(label);
    text->font = NSFont::systemFont(13);
    text->alignment = NSTextAlignment::left;
    // Low compression resistance lets the caption wrap instead of pushing the row past the width
    // set by setWidth.
    text->horizontalCompressionResistancePriority = 250;
    text->translatesAutoresizingMaskIntoConstraints = false;

    NSLayoutConstraint::activate({
        row->check->widthAnchor().constraintEqualToConstant(checkSide),
        row->check->heightAnchor().constraintEqualToConstant(checkSide),
        holder->widthAnchor().constraintEqualToConstant(capsWidth),
        holder->heightAnchor().constraint(caps->heightAnchor()),
        caps->leadingAnchor().constraint(holder->leadingAnchor()),
        caps->centerYAnchor().constraint(holder->centerYAnchor()),
    });
    for (const ViewRef& view : std::initializer_list<ViewRef>{row->check, holder, text})
        row->addView(view, NSStackViewGravity::leading);
    // Kept so that setWidth can set the caption's wrap width.
    row->label_ = text;
    return row;
}

void PracticeRow::setWidth(double width) {
    NSLayoutConstraint::activate({widthAnchor().constraintEqualToConstant(width)});
    // The caption wraps at what remains after the check, the caps holder and the row's two gaps,
    // and is clamped at zero when the width is smaller than those.
    label_->preferredMaxLayoutWidth = std::max(0.0, width - checkSide - capsWidth - 2 * spacing);
}

void PracticeRow::markDone(bool animated) {
    check->image = symbolImage("checkmark.circle.fill", "Done");
    check->contentTintColor = NSColor::systemGreen();
    // The icon and tint change even when not animated; only the pop is skipped, and it is also
    // skipped when the user asked for reduced motion.
    if (!animated || AccessibilityDisplay::shouldReduceMotion()) return;
    check->setWantsLayer(true);
    auto pop = CAKeyframeAnimation::make("transform.scale");
    // The scale goes from 0.6 past full size to 1.25 and settles at 1.0, over 0.3 seconds.
    pop->values = {0.6, 1.25, 1.0};
    pop->duration = 0.3;
    check->layer()->add(pop, "pop");
}

std::shared_ptr<ArrowCluster::MiniKey> ArrowCluster::MiniKey::make(const std::string& text) {
    auto key = std::make_shared<MiniKey>(CGRect{0, 0, 19, 14});
    key->setWantsLayer(true);
    key->layer()->setCornerRadius(3);
    key->layer()->setBorderWidth(1);
    key->label = plainLabel(text);
    key->label->font = NSFont::systemFont(9, NSFontWeight::bold);
    key->label->alignment = NSTextAlignment::center;
    key->addSubview(key->label);
    NSLayoutConstraint::activate({key->label->centerXAnchor().constraint(key->centerXAnchor()),
                                  key->label->centerYAnchor().constraint(key->centerYAnchor())});
    key->updateColors();
    return key;
}

void ArrowCluster::MiniKey::updateColors() {
    // Layer colours are fixed values, so the dynamic system colours are resolved against the
    // view's appearance at the time of the call.
    const NSAppearance shown = effectiveAppearance();
    label->textColor = NSColor::secondaryLabelColor();
    layer()->setBorderColor(NSColor::secondaryLabelColor().withAlphaComponent(0.45).resolved(shown));
    layer()->setBackgroundColor(NSColor::labelColor().withAlphaComponent(0.05).resolved(shown));
}

std::shared_ptr<ArrowCluster> ArrowCluster::make() {
    auto cluster = std::make_shared<ArrowCluster>(CGRect{0, 0, 61, 30});
    cluster->translatesAutoresizingMaskIntoConstraints = false;
    const struct {
        const char* text;
        CGPoint origin;
    } keys[] = {{"\u2191", {21, 0}}, {"\u2190", {0, 16}}, {"\u2193", {21, 16}}, {"\u2192", {42, 16}}};
    for (const auto& [text, origin] : keys) {
        auto key = MiniKey::make(text);
        key->setFrameOrigin(origin);
        cluster->addSubview(key);
    }
    // The size is fixed to match the keys' frames, because the keys are placed by frame and give
    // auto layout no size.
    NSLayoutConstraint::activate({cluster->widthAnchor().constraintEqualToConstant(61),
                                  cluster->heightAnchor().constraintEqualToConstant(30)});
    return cluster;
}

std::shared_ptr<StatusPill> StatusPill::make() {
    auto pill = std::make_shared<StatusPill>();
    pill->spacing = 8;
    pill->translatesAutoresizingMaskIntoConstraints = false;
    // Until set() is first called, both the spinner and the icon are shown.
    pill->spinner = NSProgressIndicator::make();
    pill->spinner->style = NSProgressIndicatorStyle::spinning;
    pill->spinner->controlSize = NSControlSize::small;
    pill->icon = NSImageView::make(symbolImage("checkmark.circle.fill", "Done"));
    pill->icon->contentTintColor = NSColor::systemGreen();
    pill->label = plainLabel("");
    pill->label->font = NSFont::systemFont(14, NSFontWeight::medium);
    for (const ViewRef& view : std::initializer_list<ViewRef>{pill->spinner, pill->icon, pill->label})
        pill->addView(view, NSStackViewGravity::leading);
    return pill;
}

void StatusPill::set(const std::string& text, bool done) {
    label->setStringValue(text);
    // Exactly one of spinner and icon shows, and the spinner animates only while it shows.
    icon->setHidden(!done);
    spinner->setHidden(done);
    if (done)
        spinner->stopAnimation(nullptr);
    else
        spinner->startAnimation(nullptr);
}

std::shared_ptr<ClosureSwitch> ClosureSwitch::make(std::function<void(bool)> change, bool on) {
    auto toggle = std::make_shared<ClosureSwitch>();
    toggle->change = std::move(change);
    toggle->state = on ? NSControlStateValue::on : NSControlStateValue::off;
    // The switch is its own target, and the "toggled:" selector is resolved by actionMethod below.
    toggle->target = toggle;
    toggle->action = "toggled:";
    toggle->translatesAutoresizingMaskIntoConstraints = false;
    return toggle;
}

ActionMethod ClosureSwitch::actionMethod(std::string_view selector) {
    if (selector == "toggled:") return [this](NSObject* sender) { toggled(sender); };
    // Any other selector is looked up by NSSwitch.
    return NSSwitch::actionMethod(selector);
}

void ClosureSwitch::toggled(NSObject*) {
    // With no function stored a toggle does nothing; otherwise the function gets true when the
    // switch is now on.
    if (change) change(state == NSControlStateValue::on);
}

}  // namespace corvalen
