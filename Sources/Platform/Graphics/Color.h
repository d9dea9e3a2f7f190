#pragma once

// Colours as the application's views and layers use them: concrete colour values
// for layers, and colours that may depend on the appearance they are drawn in.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace corvalen {

// One concrete colour: device RGB components and alpha, each in 0...1, not
// premultiplied. Layers hold these; a view colour becomes one when it is resolved.
struct CGColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr CGColor white(double white, double alpha = 1) { return {white, white, white, alpha}; }
    static constexpr CGColor clear() { return {0, 0, 0, 0}; }

    CGColor withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }

    friend bool operator==(const CGColor&, const CGColor&) = default;
};

// The light or dark look that views draw in.
class NSAppearance {
public:
    enum class Name { aqua, darkAqua, vibrantLight, vibrantDark };

    explicit NSAppearance(Name name = Name::aqua) : name_(name) {}
    static NSAppearance named(Name name) { return NSAppearance(name); }

    Name name() const { return name_; }
    bool isDark() const { return name_ == Name::darkAqua || name_ == Name::vibrantDark; }

    // The first of `names` that suits this appearance: the dark ones suit a dark
    // appearance and the light ones a light one.
    std::optional<Name> bestMatch(const std::vector<Name>& names) const;

    // The appearance the user chose for the whole system (simulated; aqua at start).
    static NSAppearance systemAppearance();
    static void setSystemAppearance(NSAppearance appearance);

    // The appearance colours resolve in right now: the one a drawing pass set, else
    // the system's.
    static NSAppearance current();
    // Runs `body` with `this` as the current drawing appearance.
    void performAsCurrentDrawingAppearance(const std::function<void()>& body) const;

    friend bool operator==(const NSAppearance&, const NSAppearance&) = default;

private:
    Name name_;
};

std::string_view rawValue(NSAppearance::Name name);

// A colour of the application's interface: either fixed, or made by a provider from
// the appearance it is drawn in (a dynamic colour), with an alpha applied on top.
class NSColor {
public:
    using Provider = std::function<NSColor(const NSAppearance&)>;

    NSColor() : value_(CGColor::clear()) {}

    static NSColor srgb(double red, double green, double blue, double alpha = 1);
    static NSColor calibratedRGB(double red, double green, double blue, double alpha = 1);
    static NSColor calibratedWhite(double white, double alpha = 1);
    static NSColor white(double white, double alpha = 1);
    static NSColor dynamic(std::string name, Provider provider);

    static NSColor whiteColor() { return white(1); }
    static NSColor blackColor() { return white(0); }
    static NSColor clearColor() { return white(0, 0); }

    // The system's semantic colours; each follows light and dark appearance.
    static NSColor labelColor();
    static NSColor secondaryLabelColor();
    static NSColor tertiaryLabelColor();
    static NSColor controlAccentColor();
    static NSColor windowBackgroundColor();
    static NSColor controlBackgroundColor();
    static NSColor separatorColor();
    static NSColor systemRed();
    static NSColor systemOrange();
    static NSColor systemYellow();
    static NSColor systemGreen();
    static NSColor systemBlue();

    NSColor withAlphaComponent(double alpha) const;

    // The concrete value in `appearance`; `cgColor()` resolves in the current one.
    CGColor resolved(const NSAppearance& appearance) const;
    CGColor cgColor() const { return resolved(NSAppearance::current()); }

    // Makes this the current graphics context's fill colour, stroke colour, or both;
    // nothing outside drawing (see Drawing.h).
    void setFill() const;
    void setStroke() const;
    void set() const;

    bool isDynamic() const { return std::holds_alternative<std::shared_ptr<const Dynamic>>(value_); }
    // The name a dynamic colour was made with; none for a fixed colour.
    std::optional<std::string> colorName() const;

    // Fixed colours are equal when their values are; dynamic colours when they are
    // the same colour object with the same alpha.
    friend bool operator==(const NSColor& a, const NSColor& b);

private:
    struct Dynamic {
        std::string name;
        Provider provider;
    };
    explicit NSColor(CGColor value) : value_(value) {}
    static NSColor semantic(std::string name, CGColor light, CGColor dark);

    std::variant<CGColor, std::shared_ptr<const Dynamic>> value_;
    std::optional<double> alpha_ = std::nullopt;  // replaces the provided alpha
};

}  // namespace corvalen
