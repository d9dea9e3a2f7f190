#pragma once

// Drawing into the current graphics context, for views and images that draw
// themselves: paths filled or stroked in the current colours, and text drawn at a
// point. The renderer makes a context for every view and image it draws.

#include <optional>
#include <string>
#include <vector>

#include <cairo.h>

#include "Geometry/Geometry.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Image.h"

typedef struct _PangoLayout PangoLayout;

namespace corvalen {

class NSGraphicsContext {
public:
    // A context drawing through `cairo`, whose user space is the coordinates of what
    // is drawn: y grows upward unless `flipped`.
    NSGraphicsContext(cairo_t* cairo, bool flipped, NSAppearance appearance);
    NSGraphicsContext(const NSGraphicsContext&) = delete;
    NSGraphicsContext& operator=(const NSGraphicsContext&) = delete;
    ~NSGraphicsContext();

    // The context drawing happens in now; none outside drawing.
    static NSGraphicsContext* current();

    cairo_t* cairo() const { return cairo_; }
    bool isFlipped() const { return flipped_; }
    const NSAppearance& appearance() const { return appearance_; }
    CGColor fillColor{0, 0, 0, 1};
    CGColor strokeColor{0, 0, 0, 1};

    // One line of text with its baseline at `baselineY`, starting at `x`, stretched to
    // the width the text metrics give it. Bytes that are not UTF-8 are drawn as U+FFFD,
    // as the metrics count them.
    void drawLine(const std::string& text, const NSFont& font, CGColor color, double x, double baselineY);
    // Text runs with their own fonts and colours, one after another on a line.
    void drawLine(const NSAttributedString& text, const NSFont& defaultFont, CGColor defaultColor, double x,
                  double baselineY);

private:
    friend class GraphicsContextScope;
    cairo_t* cairo_;
    bool flipped_;
    NSAppearance appearance_;
    PangoLayout* layout_ = nullptr;
    NSGraphicsContext* previous_ = nullptr;
};

// Makes a context current for its lifetime, with colours resolving in its appearance.
class GraphicsContextScope {
public:
    explicit GraphicsContextScope(NSGraphicsContext& context);
    GraphicsContextScope(const GraphicsContextScope&) = delete;
    GraphicsContextScope& operator=(const GraphicsContextScope&) = delete;
    ~GraphicsContextScope();

private:
    NSGraphicsContext& context_;
};

enum class NSLineCapStyle { butt = 0, round = 1, square = 2 };
enum class NSLineJoinStyle { miter = 0, round = 1, bevel = 2 };

class NSBezierPath {
public:
    static NSBezierPath rect(CGRect rect) { return NSBezierPath(Shape{rect, 0, 0, false}); }
    static NSBezierPath ovalInRect(CGRect rect) { return NSBezierPath(Shape{rect, 0, 0, true}); }
    static NSBezierPath roundedRect(CGRect rect, double xRadius, double yRadius) {
        return NSBezierPath(Shape{rect, xRadius, yRadius, false});
    }
    // An empty path, built from straight lines.
    NSBezierPath() = default;
    void moveToPoint(CGPoint point) { elements_.push_back({Element::Kind::move, point}); }
    void lineToPoint(CGPoint point) { elements_.push_back({Element::Kind::line, point}); }
    void closePath() { elements_.push_back({Element::Kind::close, {}}); }

    double lineWidth = 1;
    NSLineCapStyle lineCapStyle = NSLineCapStyle::butt;
    NSLineJoinStyle lineJoinStyle = NSLineJoinStyle::miter;
    CGRect bounds() const;

    // In the current context's fill or stroke colour; nothing outside drawing.
    void fill() const;
    void stroke() const;

private:
    struct Shape {
        CGRect rect;
        double xRadius;
        double yRadius;
        bool oval;
    };
    struct Element {
        enum class Kind { move, line, close };
        Kind kind;
        CGPoint point;
    };
    explicit NSBezierPath(Shape shape) : shape_(shape) {}
    void trace(cairo_t* cairo) const;
    std::optional<Shape> shape_;
    std::vector<Element> elements_;
};

// Draws `text` with its line's origin at `point`: the bottom-left corner of the
// line (the top-left in a flipped context), as the platform's string drawing does.
void drawString(const std::string& text, CGPoint point, const TextAttributes& attributes);

// Draws `image` into `rect` of the current context, scaled to fill it; a template or
// symbol image takes `tint` (else the label colour) in place of its own colours.
// Images known only by name show as a tile coloured after the name, with the
// name's initial; a symbol shows as a shape of its kind (SystemSymbols.h).
void drawImage(const NSImage& image, CGRect rect, std::optional<NSColor> tint = std::nullopt);

// The colour of those tiles: one of its own for every name, so that different
// applications' icons (and, paler, their windows) differ.
CGColor nameColor(const std::string& name);

// Draws pixels into `rect` of a cairo user space (the image's top row at the top:
// at maxY when y grows upward, at minY when `flipped`).
void paintBitmap(cairo_t* cairo, const CGImage& image, CGRect rect, bool flipped, double alpha = 1);

// Adds a rounded rectangle to the cairo path (radii clamped to half the sides).
void addRoundedRect(cairo_t* cairo, CGRect rect, double xRadius, double yRadius);

}  // namespace corvalen
