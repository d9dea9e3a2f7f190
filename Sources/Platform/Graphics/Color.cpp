/*
 * Describes appearances and colours. The system appearance is one value shared by all threads,
 * while each thread has its own stack of drawing appearances, and current() answers the top of
 * that stack, else the system appearance. A colour is either fixed components or a shared named
 * entry whose provider picks another colour for an appearance. resolved() turns either kind into
 * components for a given appearance, and an alpha set on a dynamic colour is laid over what its
 * provider gives.
 */
#include "Platform/Graphics/Color.h"

#include <algorithm>

namespace corvalen {

namespace {
NSAppearance systemAppearanceValue{NSAppearance::Name::aqua};
// The drawing appearance is per thread, like the graphics context it goes with.
thread_local std::vector<NSAppearance> drawingAppearances;
}  // namespace

std::string_view rawValue(NSAppearance::Name name) {
    switch (name) {
        case NSAppearance::Name::aqua: return "NSAppearanceNameAqua";
        case NSAppearance::Name::darkAqua: return "NSAppearanceNameDarkAqua";
        case NSAppearance::Name::vibrantLight: return "NSAppearanceNameVibrantLight";
        case NSAppearance::Name::vibrantDark: return "NSAppearanceNameVibrantDark";
    }
    // A value outside the four names gives an empty name.
    return {};
}

std::optional<NSAppearance::Name> NSAppearance::bestMatch(const std::vector<Name>& names) const {
    // The first name in the list whose darkness matches this appearance's wins, so the list's
    // order decides; an empty list, or one where none matches, gives none.
    auto suits = [this](Name name) { return NSAppearance(name).isDark() == isDark(); };
    auto match = std::find_if(names.begin(), names.end(), suits);
    if (match == names.end()) return std::nullopt;
    return *match;
}

NSAppearance NSAppearance::systemAppearance() { return systemAppearanceValue; }
void NSAppearance::setSystemAppearance(NSAppearance appearance) { systemAppearanceValue = appearance; }

NSAppearance NSAppearance::current() {
    return drawingAppearances.empty() ? systemAppearanceValue : drawingAppearances.back();
}

void NSAppearance::performAsCurrentDrawingAppearance(const std::function<void()>& body) const {
    drawingAppearances.push_back(*this);
    // The entry is popped when the scope ends, even when body throws, so nested calls leave the
    // stack as they found it.
    struct Restore {
        ~Restore() { drawingAppearances.pop_back(); }
    } restore;
    body();
}

// Both RGB makers store the components as given, with no conversion between colour spaces.
NSColor NSColor::srgb(double red, double green, double blue, double alpha) {
    return NSColor(CGColor{red, green, blue, alpha});
}
NSColor NSColor::calibratedRGB(double red, double green, double blue, double alpha) {
    return NSColor(CGColor{red, green, blue, alpha});
}
NSColor NSColor::calibratedWhite(double white, double alpha) { return NSColor(CGColor::white(white, alpha)); }
NSColor NSColor::white(double white, double alpha) { return NSColor(CGColor::white(white, alpha)); }

NSColor NSColor::dynamic(std::string name, Provider provider) {
    NSColor color;
    // The entry is shared between copies, so copies of one dynamic colour compare equal, while two
    // made by separate calls do not.
    color.value_ = std::make_shared<const Dynamic>(Dynamic{std::move(name), std::move(provider)});
    return color;
}

NSColor NSColor::semantic(std::string name, CGColor light, CGColor dark) {
    return dynamic(std::move(name), [light, dark](const NSAppearance& appearance) {
        return NSColor(appearance.isDark() ? dark : light);
    });
}

// The stand-in's values of the system colours, light and dark.
NSColor NSColor::labelColor() {
    // Each system colour is built once, on its first call, and every call returns a copy sharing
    // that entry, so labelColor() == labelColor() holds.
    static const NSColor color = semantic("labelColor", CGColor::white(0, 0.85), CGColor::white(1, 0.85));
    return color;
}
NSColor NSColor::secondaryLabelColor() {
    static const NSColor color =
        semantic("secondaryLabelColor", CGColor::white(0, 0.5), CGColor::white(1, 0.55));
    return color;
}
NSColor NSColor::tertiaryLabelColor() {
    static const NSColor color =
        semantic("tertiaryLabelColor", CGColor::white(0, 0.26), CGColor::white(1, 0.25));
    return color;
}
NSColor NSColor::controlAccentColor() {
    static const NSColor color = semantic("controlAccentColor", {0.0, 0.478, 1.0, 1}, {0.039, 0.518, 1.0, 1});
    return color;
}
NSColor NSColor::windowBackgroundColor() {
    static const NSColor color =
        semantic("windowBackgroundColor", CGColor::white(0.925), CGColor::white(0.196));
    return color;
}
NSColor NSColor::controlBackgroundColor() {
    static const NSColor color = semantic("controlBackgroundColor", CGColor::white(1), CGColor::white(0.118));
    return color;
}
NSColor NSColor::separatorColor() {
    static const NSColor color = semantic("separatorColor", CGColor::white(0, 0.1), CGColor::white(1, 0.1));
    return color;
}
NSColor NSColor::systemRed() {
    static const NSColor color = semantic("systemRedColor", {1.0, 0.231, 0.188, 1}, {1.0, 0.271, 0.227, 1});
    return color;
}
NSColor NSColor::systemOrange() {
    static const NSColor color = semantic("systemOrangeColor", {1.0, 0.584, 0.0, 1}, {1.0, 0.624, 0.039, 1});
    return color;
}
NSColor NSColor::systemYellow() {
    static const NSColor color = semantic("systemYellowColor", {1.0, 0.8, 0.0, 1}, {1.0, 0.839, 0.039, 1});
    return color;
}
NSColor NSColor::systemGreen() {
    static const NSColor color =
        semantic("systemGreenColor", {0.204, 0.78, 0.349, 1}, {0.188, 0.82, 0.345, 1});
    return color;
}
NSColor NSColor::systemBlue() {
    static const NSColor color = semantic("systemBlueColor", {0.0, 0.478, 1.0, 1}, {0.039, 0.518, 1.0, 1});
    return color;
}

NSColor NSColor::withAlphaComponent(double alpha) const {
    NSColor color = *this;
    // A fixed colour takes the alpha into its components; a dynamic one keeps its shared entry and
    // records the alpha to apply after resolving.
    if (auto* fixed = std::get_if<CGColor>(&color.value_))
        fixed->alpha = alpha;
    else
        color.alpha_ = alpha;
    return color;
}

CGColor NSColor::resolved(const NSAppearance& appearance) const {
    if (auto* fixed = std::get_if<CGColor>(&value_)) return *fixed;
    const auto& dynamicColor = std::get<std::shared_ptr<const Dynamic>>(value_);
    // The provider's colour is resolved in turn with the same appearance, so it may itself be
    // dynamic.
    CGColor value = dynamicColor->provider(appearance).resolved(appearance);
    // The recorded alpha replaces whatever alpha the provider's colour had: labelColor with alpha
    // 0.5 resolves to white 0 at alpha 0.5 when the appearance is not dark.
    if (alpha_) value.alpha = *alpha_;
    return value;
}

std::optional<std::string> NSColor::colorName() const {
    // Fixed colours have no name.
    if (!isDynamic()) return std::nullopt;
    return std::get<std::shared_ptr<const Dynamic>>(value_)->name;
}

// Dynamic colours are equal only when they share one entry, fixed ones compare by CGColor's own
// equality, and the recorded alpha must match as well.
bool operator==(const NSColor& a, const NSColor& b) { return a.value_ == b.value_ && a.alpha_ == b.alpha_; }

}  // namespace corvalen
