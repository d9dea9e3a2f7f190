#pragma once

// Fonts of the interface. Only the system font exists in the stand-in; its metrics
// are the documented ones of `TextMetrics`, so that tests can compute every width.

namespace corvalen {

// Weights on the platform's scale, from -1 (lightest) to 1 (heaviest).
struct NSFontWeight {
    static constexpr double ultraLight = -0.8;
    static constexpr double thin = -0.6;
    static constexpr double light = -0.4;
    static constexpr double regular = 0.0;
    static constexpr double medium = 0.23;
    static constexpr double semibold = 0.3;
    static constexpr double bold = 0.4;
    static constexpr double heavy = 0.56;
    static constexpr double black = 0.62;
};

class NSFont {
public:
    static NSFont systemFont(double size, double weight = NSFontWeight::regular) {
        return NSFont(size, weight);
    }
    static NSFont boldSystemFont(double size) { return NSFont(size, NSFontWeight::bold); }
    static constexpr double systemFontSize = 13;

    double pointSize() const { return pointSize_; }
    double weight() const { return weight_; }

    // Vertical metrics in points, as fractions of the point size (see TextMetrics.h).
    double ascender() const { return pointSize_ * 0.95; }
    double descender() const { return pointSize_ * -0.25; }  // negative: below the baseline
    double capHeight() const { return pointSize_ * 0.7; }
    double xHeight() const { return pointSize_ * 0.52; }
    double lineHeight() const { return ascender() - descender(); }

    friend bool operator==(const NSFont&, const NSFont&) = default;

private:
    NSFont(double size, double weight) : pointSize_(size), weight_(weight) {}
    double pointSize_;
    double weight_;
};

}  // namespace corvalen
