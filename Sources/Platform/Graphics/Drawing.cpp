/*
 * Turns drawing calls from views and images into cairo operations on the current thread's graphics
 * context. A GraphicsContextScope links a context into a per-thread chain; paths, colours, text
 * and images then look up NSGraphicsContext::current() and draw into its cairo state, and outside
 * a scope they do nothing. Text goes through one Pango layout per context, made on first use and
 * guarded by a process-wide mutex, and each line is stretched to the width TextMetrics gives it.
 * Images are drawn from a bitmap, a drawing handler, a symbol, or as a coloured tile with the
 * name's initial.
 */
#include "Platform/Graphics/Drawing.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

#include "Platform/Graphics/SystemSymbols.h"
#include "Platform/Graphics/TextMetrics.h"
#include "Platform/Graphics/Unicode.h"

namespace corvalen {

namespace {

// Per thread, as drawing is: a snapshot may be drawn on a global queue.
thread_local NSGraphicsContext* currentContext = nullptr;

// Pango shares its font caches between threads: text is laid out one line at a time.
std::mutex textLayout;

// The font family every text is drawn in; text metrics decide its widths anyway.
constexpr const char* fontFamily = "DejaVu Sans";
// Below this, a transform's rotation or shear is no turn at all.
constexpr double slant = 1e-6;

// Maps the platform weight scale onto Pango's few steps, heaviest first, so each weight takes the
// highest threshold it reaches: 0.35 gives SEMIBOLD, and anything strictly between light (-0.4)
// and medium (0.23), such as -0.2, gives NORMAL.
PangoWeight pangoWeight(double weight) {
    if (weight >= NSFontWeight::heavy) return PANGO_WEIGHT_HEAVY;
    if (weight >= NSFontWeight::bold) return PANGO_WEIGHT_BOLD;
    if (weight >= NSFontWeight::semibold) return PANGO_WEIGHT_SEMIBOLD;
    if (weight >= NSFontWeight::medium) return PANGO_WEIGHT_MEDIUM;
    if (weight <= NSFontWeight::light) return PANGO_WEIGHT_LIGHT;
    return PANGO_WEIGHT_NORMAL;
}

void setSource(cairo_t* cairo, CGColor color) {
    cairo_set_source_rgba(cairo, color.red, color.green, color.blue, color.alpha);
}

// How many characters without width in a row (marks stacked on one letter) can show in
// the clip: in the renderer's font each mark lies at least a tenth of an em beyond the
// one before it, above or below the letter, or on it.
size_t longestVisibleRun(cairo_t* cairo, const NSFont& font) {
    constexpr double stacking = 0.1;
    constexpr size_t most = 1'000'000;
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(cairo, &left, &top, &right, &bottom);
    // Worked example: a clip 20 units tall and a 10-point font give 20 / 1 = 20 marks, so the call
    // returns 21. A font of size 0 makes this a division by zero.
    const double marks = (bottom - top) / (stacking * font.pointSize());
    // Not a number, or unbounded, for a font of no size.
    return marks >= 0 && marks < most ? static_cast<size_t>(marks) + 1 : most;
}

// The text as Pango takes it, valid UTF-8 without NULs, drawn as it was measured: each
// invalid sequence a U+FFFD, a NUL nothing (a control character, it takes no width). A
// run of characters without width keeps its first `longestRun`: the rest could not show,
// and Pango's time grows with the square of a run's length.
std::string drawable(const std::string& text, size_t longestRun) {
    // Printable ASCII alone can hold no invalid byte, no NUL and no mark without width, so it is
    // returned untouched without decoding.
    if (std::all_of(text.begin(), text.end(), [](char byte) { return byte >= ' ' && byte < 0x7F; }))
        return text;
    const NSFont em = NSFont::systemFont(1);
    std::u32string kept;
    size_t run = 0;
    for (char32_t character : decodeUTF8(text)) {
        // `run` counts the zero-advance characters in a row, this one included, and any character
        // with width resets it. With `longestRun` 2, a letter followed by five marks keeps the
        // letter and the first two marks.
        run = TextMetrics::advance(character, em) > 0 ? 0 : run + 1;
        if (character != U'\0' && run <= longestRun) kept.push_back(character);
    }
    return encodeUTF8(kept);
}

}  // namespace

void addRoundedRect(cairo_t* cairo, CGRect rect, double xRadius, double yRadius) {
    // Clamping to half of each side keeps opposite corner arcs from overlapping, and a negative
    // radius becomes 0, which draws a plain rectangle. Example: a 100 by 40 rect with radii 30, 30
    // gets rx 30 and ry 20.
    const double rx = std::clamp(xRadius, 0.0, rect.width() / 2);
    const double ry = std::clamp(yRadius, 0.0, rect.height() / 2);
    const double x = rect.minX();
    const double y = rect.minY();
    const double w = rect.width();
    const double h = rect.height();
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cairo, x, y, w, h);
        return;
    }
    constexpr double quarter = std::numbers::pi / 2;
    // Each corner is a quarter of a unit circle drawn under a temporary scale by rx and ry, giving
    // an elliptical arc. cairo keeps path points in device space, so restoring the transform
    // afterwards leaves the arc in place. cairo_arc also joins the previous corner's end to this
    // arc's start, which draws the straight sides.
    auto corner = [&](double cx, double cy, double from) {
        cairo_save(cairo);
        cairo_translate(cairo, cx, cy);
        cairo_scale(cairo, rx, ry);
        cairo_arc(cairo, 0, 0, 1, from, from + quarter);
        cairo_restore(cairo);
    };
    // A new sub-path keeps the first arc from being joined to whatever point the path already
    // ended at.
    cairo_new_sub_path(cairo);
    // The corners go clockwise in a y-down space: top-right from -pi/2, bottom-right from 0,
    // bottom-left from pi/2, top-left from pi.
    corner(x + w - rx, y + ry, -quarter);
    corner(x + w - rx, y + h - ry, 0);
    corner(x + rx, y + h - ry, quarter);
    corner(x + rx, y + ry, 2 * quarter);
    cairo_close_path(cairo);
}

NSGraphicsContext::NSGraphicsContext(cairo_t* cairo, bool flipped, NSAppearance appearance)
    : cairo_(cairo), flipped_(flipped), appearance_(appearance) {}

// The layout belongs to Pango, whose caches are shared between threads, so it is released under
// the same lock that guards its use.
NSGraphicsContext::~NSGraphicsContext() {
    if (!layout_) return;
    std::lock_guard lock(textLayout);
    g_object_unref(layout_);
}

NSGraphicsContext* NSGraphicsContext::current() { return currentContext; }

void NSGraphicsContext::drawLine(const std::string& given, const NSFont& font, CGColor color, double x,
                                 double baselineY) {
    // The clip's height bounds the run of marks kept, so the text is cut down before anything is
    // laid out.
    const std::string text = drawable(given, longestVisibleRun(cairo_, font));
    if (text.empty() || color.alpha <= 0) return;
    std::lock_guard lock(textLayout);
    // The layout is made once per context and reused. Only its font and text change per line, and
    // its font options are set here only once.
    if (!layout_) {
        layout_ = pango_cairo_create_layout(cairo_);
        // Unhinted metrics scale evenly, so a stretched line keeps even spacing.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(pango_layout_get_context(layout_), options);
        cairo_font_options_destroy(options);
    }
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, fontFamily);
    pango_font_description_set_weight(description, pangoWeight(font.weight()));
    // An absolute size is in device units times PANGO_SCALE, so the point size maps one to one
    // onto user-space units.
    pango_font_description_set_absolute_size(description, font.pointSize() * PANGO_SCALE);
    pango_layout_set_font_description(layout_, description);
    pango_font_description_free(description);
    pango_layout_set_text(layout_, text.c_str(), static_cast<int>(text.size()));

    cairo_save(cairo_);
    cairo_translate(cairo_, x, baselineY);
    // Pango lays text out downward: undo a y-up user space around it.
    if (!flipped_) cairo_scale(cairo_, 1, -1);
    pango_cairo_update_layout(cairo_, layout_);
    int logicalWidth = 0;
    pango_layout_get_size(layout_, &logicalWidth, nullptr);
    const double drawnWidth = static_cast<double>(logicalWidth) / PANGO_SCALE;
    const double baseline = static_cast<double>(pango_layout_get_baseline(layout_)) / PANGO_SCALE;
    // Stretches Pango's natural width to the metric width so text ends where TextMetrics said it
    // would. Example: a metric width of 50 against a Pango width of 48 scales x by about 1.042. An
    // empty logical width is left unscaled to avoid dividing by zero.
    if (drawnWidth > 0) cairo_scale(cairo_, TextMetrics::width(text, font) / drawnWidth, 1);
    cairo_new_path(cairo_);
    // Pango draws a layout with its top-left at the current point. Moving up by the layout's
    // baseline puts the baseline on y = 0, which the translate has placed at `baselineY`.
    cairo_move_to(cairo_, 0, -baseline);
    setSource(cairo_, color);
    // Turned or slanted, the line is filled as one outline: glyphs shown one by one are
    // each snapped to whole pixels, which there breaks the line into steps and gaps.
    cairo_matrix_t matrix;
    // cairo_get_matrix gives the full user-to-device matrix, so a turn applied by any enclosing
    // view counts, not only one made here.
    cairo_get_matrix(cairo_, &matrix);
    if (std::abs(matrix.xy) > slant || std::abs(matrix.yx) > slant) {
        pango_cairo_layout_path(cairo_, layout_);
        cairo_fill(cairo_);
    } else {
        pango_cairo_show_layout(cairo_, layout_);
    }
    cairo_restore(cairo_);
}

void NSGraphicsContext::drawLine(const NSAttributedString& text, const NSFont& defaultFont,
                                 CGColor defaultColor, double x, double baselineY) {
    // Runs are drawn left to right. Each advances x by its own metric width, which is the width
    // drawLine stretches it to, so adjacent runs meet without gaps.
    for (const auto& run : text.runs()) {
        const std::string piece = text.substring(run.range);
        const NSFont font = run.attributes.font.value_or(defaultFont);
        // A run's own colour resolves in this context's appearance, not in
        // NSAppearance::current().
        const CGColor color = run.attributes.foregroundColor
                                  ? run.attributes.foregroundColor->resolved(appearance_)
                                  : defaultColor;
        drawLine(piece, font, color, x, baselineY);
        x += TextMetrics::width(piece, font);
    }
}

GraphicsContextScope::GraphicsContextScope(NSGraphicsContext& context) : context_(context) {
    // The previous context is stored in the context itself, so scopes nest and must end in the
    // reverse order they began. Ending them in any other order restores the wrong context.
    context_.previous_ = currentContext;
    currentContext = &context_;
}

GraphicsContextScope::~GraphicsContextScope() { currentContext = context_.previous_; }

CGRect NSBezierPath::bounds() const {
    // A rect, oval or rounded-rect path reports its shape's rect, and any points added to it
    // afterwards are left out.
    if (shape_) return shape_->rect;
    if (elements_.empty()) return {};
    double left = elements_.front().point.x, right = left;
    double bottom = elements_.front().point.y, top = bottom;
    for (const Element& element : elements_) {
        // A close element carries a default point, not a real one, so it is skipped. The first
        // element seeds the extremes even when it is a close.
        if (element.kind == Element::Kind::close) continue;
        left = std::min(left, element.point.x);
        right = std::max(right, element.point.x);
        bottom = std::min(bottom, element.point.y);
        top = std::max(top, element.point.y);
    }
    return {left, bottom, right - left, top - bottom};
}

void NSBezierPath::trace(cairo_t* cairo) const {
    for (const Element& element : elements_) {
        switch (element.kind) {
            // Points are traced first and the shape after, each in the current user space of
            // `cairo`.
            case Element::Kind::move: cairo_move_to(cairo, element.point.x, element.point.y); break;
            case Element::Kind::line: cairo_line_to(cairo, element.point.x, element.point.y); break;
            case Element::Kind::close: cairo_close_path(cairo); break;
        }
    }
    if (!shape_) return;
    const CGRect rect = shape_->rect;
    if (!shape_->oval) {
        addRoundedRect(cairo, rect, shape_->xRadius, shape_->yRadius);
        return;
    }
    // Scaling by a zero width or height would make cairo's matrix non-invertible and put the
    // context into an error state, so an empty oval draws nothing.
    if (rect.width() <= 0 || rect.height() <= 0) return;
    cairo_save(cairo);
    cairo_translate(cairo, rect.midX(), rect.midY());
    cairo_scale(cairo, rect.width() / 2, rect.height() / 2);
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cairo);
}

void NSBezierPath::fill() const {
    NSGraphicsContext* context = NSGraphicsContext::current();
    if (!context) return;
    cairo_t* cairo = context->cairo();
    // Clears any path left by earlier drawing, so only this path is filled. The fill source stays
    // set afterwards, with no save or restore.
    cairo_new_path(cairo);
    trace(cairo);
    setSource(cairo, context->fillColor);
    cairo_fill(cairo);
}

void NSBezierPath::stroke() const {
    NSGraphicsContext* context = NSGraphicsContext::current();
    if (!context) return;
    cairo_t* cairo = context->cairo();
    // Save and restore undo the line width, cap and join, so later strokes are not affected by
    // this path's settings.
    cairo_save(cairo);
    cairo_new_path(cairo);
    trace(cairo);
    setSource(cairo, context->strokeColor);
    cairo_set_line_width(cairo, lineWidth);
    cairo_set_line_cap(cairo, lineCapStyle == NSLineCapStyle::round    ? CAIRO_LINE_CAP_ROUND
                              : lineCapStyle == NSLineCapStyle::square ? CAIRO_LINE_CAP_SQUARE
                                                                       : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cairo, lineJoinStyle == NSLineJoinStyle::round   ? CAIRO_LINE_JOIN_ROUND
                               : lineJoinStyle == NSLineJoinStyle::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                         : CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cairo);
    cairo_restore(cairo);
}

void NSColor::setFill() const {
    // The colour is resolved when it is set, in the context's appearance, and stored as a concrete
    // value. Changing the appearance later does not change it.
    if (auto* context = NSGraphicsContext::current()) context->fillColor = resolved(context->appearance());
}

void NSColor::setStroke() const {
    if (auto* context = NSGraphicsContext::current()) context->strokeColor = resolved(context->appearance());
}

void NSColor::set() const {
    setFill();
    setStroke();
}

void drawString(const std::string& text, CGPoint point, const TextAttributes& attributes) {
    NSGraphicsContext* context = NSGraphicsContext::current();
    if (!context) return;
    // With no attributes, text draws in the 12-point system font in opaque black.
    const NSFont font = attributes.font.value_or(NSFont::systemFont(12));
    const CGColor color = attributes.foregroundColor
                              ? attributes.foregroundColor->resolved(context->appearance())
                              : CGColor{0, 0, 0, 1};
    // The point is the line's top-left when flipped and its bottom-left otherwise. The descender
    // is negative, so subtracting it raises the baseline. Example: a 12-point font at y 100 gives
    // a baseline at 111.4 when flipped (ascender 11.4) and at 103 otherwise (descender -3).
    const double baseline = context->isFlipped() ? point.y + font.ascender() : point.y - font.descender();
    context->drawLine(text, font, color, point.x, baseline);
}

CGColor nameColor(const std::string& name) {
    // The name's bytes are hashed (xor, then multiply, wrapping at 32 bits), so the same name
    // always gives the same colour.
    uint32_t hash = 2166136261u;
    for (unsigned char byte : name) hash = (hash ^ byte) * 16777619u;
    // hash % 360 is a hue in degrees, and dividing by 60 gives its sector in 0 up to 6. With
    // chroma 0.55 and 0.3 added to each channel, every channel lies in 0.3...0.85. Example: a hue
    // of 90 gives 1.5, so x is 0.5, sector 1 is chosen, and the colour is (0.575, 0.85, 0.3).
    const double hue = static_cast<double>(hash % 360) / 60.0;
    const double x = 1 - std::abs(std::fmod(hue, 2.0) - 1);
    const double c = 0.55;
    const double m = 0.3;
    const double rgb[6][3] = {{c, x * c, 0}, {x * c, c, 0}, {0, c, x * c},
                              {0, x * c, c}, {x * c, 0, c}, {c, 0, x * c}};
    const auto* chosen = rgb[static_cast<int>(hue) % 6];
    return {chosen[0] + m, chosen[1] + m, chosen[2] + m, 1};
}

namespace {

// Takes the first UTF-8 sequence by its lead byte, so a multi-byte letter is not split. A stray
// continuation byte counts as one byte, and a sequence cut short by the end of the name is
// truncated.
std::string initial(const std::string& name) {
    if (name.empty()) return {};
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(name[0]);
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    return name.substr(0, std::min(length, name.size()));
}

}  // namespace

void paintBitmap(cairo_t* cairo, const CGImage& image, CGRect rect, bool flipped, double alpha) {
    if (image.width() == 0 || image.height() == 0 || rect.width() <= 0 || rect.height() <= 0) return;
    // cairo's ARGB32 rows may need padding beyond width times 4 bytes. The pixels, one 32-bit word
    // each, are copied row by row into a buffer with cairo's stride. That buffer must outlive the
    // surface, which is destroyed before the function returns.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image.width());
    // Cairo wants its own stride; copy row by row when it differs from the image's.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(stride) *
                                     static_cast<std::size_t>(image.height()));
    for (int row = 0; row < image.height(); ++row)
        std::copy_n(reinterpret_cast<const unsigned char*>(image.pixels().data() +
                                                           static_cast<std::size_t>(row) * image.width()),
                    static_cast<std::size_t>(image.width()) * 4,
                    bytes.data() + static_cast<std::size_t>(row) * stride);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(bytes.data(), CAIRO_FORMAT_ARGB32,
                                                                   image.width(), image.height(), stride);
    cairo_save(cairo);
    // Without flipping, the image is placed at maxY and scaled by a negative height, so its first
    // row ends up at the top of a y-up space. Example: a 32 by 32 image in a 64 by 16 rect scales
    // by 2 and -0.5.
    cairo_translate(cairo, rect.minX(), flipped ? rect.minY() : rect.maxY());
    cairo_scale(cairo, rect.width() / image.width(), (flipped ? 1 : -1) * rect.height() / image.height());
    cairo_set_source_surface(cairo, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
    // The clip limits painting to the image's own pixels, so scaling with a good filter cannot
    // spread colour past its edges.
    cairo_rectangle(cairo, 0, 0, image.width(), image.height());
    cairo_clip(cairo);
    cairo_paint_with_alpha(cairo, alpha);
    cairo_restore(cairo);
    cairo_surface_destroy(surface);
}

void drawImage(const NSImage& image, CGRect rect, std::optional<NSColor> tint) {
    NSGraphicsContext* context = NSGraphicsContext::current();
    if (!context || rect.width() <= 0 || rect.height() <= 0) return;
    cairo_t* cairo = context->cairo();
    // The tint is resolved in the context's appearance before knowing whether the image uses it.
    // Only template handlers and symbols use it.
    const CGColor tintColor = tint.value_or(NSColor::labelColor()).resolved(context->appearance());
    // Sources are tried in a fixed order: bitmap, drawing handler, symbol, then the named tile.
    if (image.bitmap()) {
        paintBitmap(cairo, *image.bitmap(), rect, context->isFlipped());
        return;
    }
    if (image.drawingHandler()) {
        const CGSize size = image.size();
        if (size.width <= 0 || size.height <= 0) return;
        cairo_save(cairo);
        cairo_translate(cairo, rect.minX(), rect.minY());
        // Maps the image's own size onto `rect`. When the image's y direction differs from the
        // context's, y is flipped within that box.
        cairo_scale(cairo, rect.width() / size.width, rect.height() / size.height);
        if (image.isFlipped() != context->isFlipped()) {
            cairo_translate(cairo, 0, size.height);
            cairo_scale(cairo, 1, -1);
        }
        if (image.isTemplate()) cairo_push_group(cairo);
        {
            // The handler gets a context of its own, with the image's flippedness and the outer
            // appearance, and its fill and stroke start black. That context is current only inside
            // this block.
            NSGraphicsContext inner(cairo, image.isFlipped(), context->appearance());
            GraphicsContextScope scope(inner);
            image.drawingHandler()({0, 0, size.width, size.height});
        }
        if (image.isTemplate()) {
            // A template keeps only its shape, painted in the tint.
            cairo_pattern_t* shape = cairo_pop_group(cairo);
            setSource(cairo, tintColor);
            cairo_mask(cairo, shape);
            cairo_pattern_destroy(shape);
        }
        cairo_restore(cairo);
        return;
    }
    if (image.symbolName()) {
        SystemSymbols::draw(cairo, *image.symbolName(), rect, context->isFlipped(), tintColor);
        return;
    }
    // Example: a 64 by 64 tile gets corner radius 14.08 and a 32-point semibold letter. Its cap
    // height is 22.4, so the baseline sits 11.2 from the centre and the capital is centred
    // vertically.
    const double radius = std::min(rect.width(), rect.height()) * 0.22;
    cairo_new_path(cairo);
    addRoundedRect(cairo, rect, radius, radius);
    setSource(cairo, nameColor(image.name()));
    cairo_fill(cairo);
    const NSFont font =
        NSFont::systemFont(std::min(rect.width(), rect.height()) * 0.5, NSFontWeight::semibold);
    const std::string letter = initial(image.name());
    const double x = rect.midX() - TextMetrics::width(letter, font) / 2;
    const double baseline =
        context->isFlipped() ? rect.midY() + font.capHeight() / 2 : rect.midY() - font.capHeight() / 2;
    context->drawLine(letter, font, CGColor{1, 1, 1, 1}, x, baseline);
}

CGImageRef NSImage::cgImage() const {
    if (bitmap_) return bitmap_;
    // The size is rounded up and kept at least 1 by 1, since cairo needs a surface with pixels.
    // Example: 10.2 by 0 renders at 11 by 1.
    const int width = std::max(1, static_cast<int>(std::ceil(size_.width)));
    const int height = std::max(1, static_cast<int>(std::ceil(size_.height)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    {
        // cairo image surfaces are stored top row first, so the context is flipped. It draws in
        // whatever appearance is current when called.
        NSGraphicsContext context(cairo, true, NSAppearance::current());
        GraphicsContextScope scope(context);
        drawImage(*this, {0, 0, size_.width, size_.height});
    }
    // The cairo context is destroyed and the surface flushed before its data is read, so every
    // drawing operation has reached the pixels.
    cairo_destroy(cairo);
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        std::copy_n(reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride),
                    width, pixels.begin() + static_cast<std::ptrdiff_t>(row) * width);
    cairo_surface_destroy(surface);
    // Every call on an image without a bitmap renders anew and returns a new CGImage. Its rows are
    // packed at exactly `width` pixels, without cairo's stride.
    return std::make_shared<const CGImage>(width, height, std::move(pixels));
}

}  // namespace corvalen

// Font configuration keeps its caches for the life of the process, by design, and
// loads them on a thread of its own, synchronised in code the sanitizers do not see;
// the sanitizer builds are told neither is a fault of ours. (Any program that draws
// text links this file.)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libpango\nleak:libcairo\nleak:libglib\nleak:libharfbuzz\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
extern "C" const char* __tsan_default_suppressions() {
    return "race:libfontconfig.so\nrace:libpango-1.0.so\nrace:libpangoft2-1.0.so\nrace:libharfbuzz.so\n"
           "race:libglib-2.0.so\nrace:libcairo.so\nmutex:libfontconfig.so\nmutex:libpangoft2-1.0.so\nmutex:"
           "libglib-2.0.so\n";
}
