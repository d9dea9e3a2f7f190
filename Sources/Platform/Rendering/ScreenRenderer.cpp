/*
 * Rasterises a simulated desktop into a CGImage. Each display gets its wallpaper and menu bar,
 * then this process's windows are drawn in level bands interleaved with other applications'
 * placeholder windows, then the Dock, and finally any open menus. Painter walks window, view and
 * layer trees at one presentation time. It keeps a cairo user space whose y direction flips
 * between the y-up space of views and layers and the y-down global top-left space. Surface owns
 * the cairo image surface and copies its pixels out into a CGImage. renderWindow and renderView
 * draw a single item, and writePNG paints an image back into a Surface to save it.
 */
#include "Platform/Rendering/ScreenRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Platform/AppKit/MenuState.h"
#include "Platform/Graphics/Drawing.h"
#include "Platform/Graphics/TextMetrics.h"
#include "Platform/Layers/InterfaceClock.h"
#include "Platform/Layers/Layer.h"
#include "Platform/Layers/TextLayer.h"
#include "Platform/Rendering/Backdrop.h"
#include "Platform/Rendering/MenuDrawing.h"
#include "Platform/Rendering/Shapes.h"
#include "Platform/Views/StackView.h"
#include "Platform/Views/View.h"
#include "Platform/Views/Window.h"
#include "Platform/Views/WindowButton.h"

namespace corvalen {

namespace {

using rendering::fillRounded;
using rendering::paintBlurredBackdrop;
using rendering::paintShadow;
using rendering::setSource;

// The look of the desktop and of other applications' windows.
constexpr CGColor wallpaperTop{0.20, 0.33, 0.52, 1};
constexpr CGColor wallpaperBottom{0.42, 0.30, 0.48, 1};
constexpr CGColor menuBarColor{1, 1, 1, 0.55};
constexpr CGColor darkMenuBarColor{0.1, 0.1, 0.12, 0.6};
// This is the title bar height for both foreign windows and this process's titled windows. It also
// decides where the application name is centred beneath the bar.
constexpr double foreignTitleBar = 28;
// This corner radius is shared by foreign windows, titled own windows and the clip used for their
// title bars.
constexpr double foreignCorner = 10;
constexpr double dockCorner = 16;
constexpr double dockIconInset = 6;
// The running dot's radius and its distance from the Dock's outer edge.
constexpr double runningDotRadius = 2.5;
constexpr double runningDotInset = 5;

// A title bar's three lights, where they take a press (Views/WindowButton.h), from the
// window's top left; greyed on a window without focus.
void drawLights(cairo_t* cairo, CGPoint topLeft, bool lit) {
    // The array is indexed by the button's enum value, so its order must follow NSWindowButton's
    // order.
    const CGColor lights[] = {{1.0, 0.37, 0.34, 1}, {1.0, 0.74, 0.18, 1}, {0.16, 0.79, 0.25, 1}};
    for (NSWindowButton button :
         {NSWindowButton::closeButton, NSWindowButton::miniaturizeButton, NSWindowButton::zoomButton}) {
        const CGPoint centre = windowButtons::centre(button);
        cairo_new_path(cairo);
        cairo_arc(cairo, topLeft.x + centre.x, topLeft.y + centre.y, windowButtons::radius, 0,
                  2 * std::numbers::pi);
        // Unfocused windows show all three lights in the same grey.
        setSource(cairo, lit ? lights[static_cast<int>(button)] : CGColor::white(0.8));
        cairo_fill(cairo);
    }
}

// The gap between the display's top and its visible area's top is taken as the menu bar. A frame
// at y 0 with the visible area starting at 25 gives 25. When there is no gap,
// MenuMetrics::menuBarHeight is used instead.
double menuBarHeightOf(const ScreenScene::Display& display) {
    return display.visible.minY() > display.frame.minY() ? display.visible.minY() - display.frame.minY()
                                                         : MenuMetrics::menuBarHeight;
}

// Owns one ARGB32 surface and its context and destroys both together. Copying is deleted so they
// can never be destroyed twice.
struct Surface {
    cairo_surface_t* surface;
    cairo_t* cairo;

    // Sizes are raised to at least 1 pixel, so a zero-sized request still yields a usable surface.
    Surface(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1))),
          cairo(cairo_create(surface)) {}
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface() {
        cairo_destroy(cairo);
        cairo_surface_destroy(surface);
    }

    CGImageRef image() const {
        // The flush makes all pending drawing land in the pixel data before it is read.
        cairo_surface_flush(surface);
        const int width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        // Rows are copied one at a time because the stride can exceed width times 4. The resulting
        // pixels keep cairo's premultiplied native-endian ARGB32 layout.
        for (int row = 0; row < height; ++row)
            std::copy_n(reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride),
                        width, pixels.begin() + static_cast<std::ptrdiff_t>(row) * width);
        return std::make_shared<const CGImage>(width, height, std::move(pixels));
    }
};

CATransform3D translation(double x, double y) { return CATransform3DMakeTranslation(x, y, 0); }

// The map from a layer's own coordinates to its superlayer's: through its anchor
// point, transform and position, then the superlayer's sublayer transform about
// the superlayer's anchor point. Perspective is approximated by the affine map
// that agrees with it at the middles of the layer's four edges.
cairo_matrix_t layerToSuperlayer(const LayerProperties& layer, const LayerProperties* superlayer) {
    const CGRect bounds = layer.bounds;
    // This moves the anchor point to the origin, so the transform acts about it and the position
    // then places it. For bounds of 100×40 at the origin with anchor (0.5, 0.5), the translation
    // is (-50, -20).
    CATransform3D map = translation(-(bounds.origin.x + layer.anchorPoint.x * bounds.size.width),
                                    -(bounds.origin.y + layer.anchorPoint.y * bounds.size.height));
    map = CATransform3DConcat(map, layer.transform);
    map = CATransform3DConcat(map, translation(layer.position.x, layer.position.y));
    // The three extra concatenations run only for a non-identity sublayer transform. They apply it
    // about the superlayer's anchor.
    if (superlayer && !CATransform3DIsIdentity(superlayer->sublayerTransform)) {
        const CGRect outer = superlayer->bounds;
        const double ax = outer.origin.x + superlayer->anchorPoint.x * outer.size.width;
        const double ay = outer.origin.y + superlayer->anchorPoint.y * outer.size.height;
        map = CATransform3DConcat(map, translation(-ax, -ay));
        map = CATransform3DConcat(map, superlayer->sublayerTransform);
        map = CATransform3DConcat(map, translation(ax, ay));
    }
    cairo_matrix_t matrix;
    // Without perspective terms the map is affine, and its row-vector entries go straight into
    // cairo's matrix. The z components are dropped.
    if (map.m14 == 0 && map.m24 == 0 && map.m44 == 1) {
        cairo_matrix_init(&matrix, map.m11, map.m12, map.m21, map.m22, map.m41, map.m42);
        return matrix;
    }
    // The clamps keep the divisions below finite for a zero-sized layer.
    const double w = std::max(bounds.size.width, 1e-9);
    const double h = std::max(bounds.size.height, 1e-9);
    const double cx = bounds.origin.x + bounds.size.width / 2;
    const double cy = bounds.origin.y + bounds.size.height / 2;
    auto apply = [&map](double x, double y) { return CATransform3DApply(map, {x, y, 0}); };
    const Point3D left = apply(cx - w / 2, cy);
    const Point3D right = apply(cx + w / 2, cy);
    const Point3D bottom = apply(cx, cy - h / 2);
    const Point3D top = apply(cx, cy + h / 2);
    // The horizontal pair of edge midpoints gives the image of the x axis, and the vertical pair
    // gives the image of the y axis. The offsets are chosen so the bounds' centre maps to the
    // midpoint of those images. For an affine map this reproduces it exactly.
    const double xx = (right.x - left.x) / w;
    const double yx = (right.y - left.y) / w;
    const double xy = (top.x - bottom.x) / h;
    const double yy = (top.y - bottom.y) / h;
    const double centreX = (left.x + right.x) / 2;
    const double centreY = (bottom.y + top.y) / 2;
    cairo_matrix_init(&matrix, xx, yx, xy, yy, centreX - xx * cx - xy * cy, centreY - yx * cx - yy * cy);
    return matrix;
}

// Where contents of `size` go inside `bounds` for a gravity.
CGRect contentsRect(CGRect bounds, CGSize size, CALayerContentsGravity gravity) {
    // Every gravity except the aspect ones keeps scale 1 and centres the contents.
    if (size.width <= 0 || size.height <= 0 || gravity == CALayerContentsGravity::resize) return bounds;
    double scale = 1;
    // Take bounds of 100×50 and contents of 200×200. Aspect fit uses scale 0.25 and gives 50×50 at
    // x 25. Aspect fill uses scale 0.5 and gives 100×100 at y -25, overflowing vertically.
    if (gravity == CALayerContentsGravity::resizeAspect)
        scale = std::min(bounds.width() / size.width, bounds.height() / size.height);
    else if (gravity == CALayerContentsGravity::resizeAspectFill)
        scale = std::max(bounds.width() / size.width, bounds.height() / size.height);
    const double w = size.width * scale;
    const double h = size.height * scale;
    return {bounds.midX() - w / 2, bounds.midY() - h / 2, w, h};
}

// Holds a single time so every window, view and layer in one pass is sampled at the same instant.
class Painter {
public:
    explicit Painter(double time) : time_(time) {}

    // In a y-up user space holding the superlayer's coordinates.
    void drawLayer(cairo_t* cairo, const CALayer& layer, const LayerProperties* superlayer) const {
        const LayerProperties shown = layer.presentation(time_);
        // A hidden or fully transparent layer skips its sublayers too.
        if (shown.isHidden || shown.opacity <= 0) return;
        cairo_save(cairo);
        cairo_matrix_t matrix = layerToSuperlayer(shown, superlayer);
        cairo_transform(cairo, &matrix);
        // A group is used only for partial opacity, so overlapping children composite first and
        // then fade as one.
        const bool grouped = shown.opacity < 1;
        if (grouped) cairo_push_group(cairo);
        drawLayerContent(cairo, layer, shown);
        if (grouped) {
            cairo_pop_group_to_source(cairo);
            cairo_paint_with_alpha(cairo, shown.opacity);
        }
        cairo_restore(cairo);
    }

    // In the superview's user space, `superviewFlipped` telling which way its y runs.
    void drawView(cairo_t* cairo, NSView& view, bool superviewFlipped) const {
        if (view.isHidden()) return;
        const CGRect frame = view.presentedFrame(time_);
        // The view's alpha is multiplied by its backing layer's opacity. A hidden backing layer
        // hides the whole view.
        double alpha = view.presentedAlphaValue(time_);
        std::optional<LayerProperties> backing;
        if (view.layer()) {
            backing = view.layer()->presentation(time_);
            alpha *= backing->opacity;
            if (backing->isHidden) return;
        }
        if (alpha <= 0) return;
        cairo_save(cairo);
        cairo_translate(cairo, frame.minX(), frame.minY());
        // The space is flipped only when the view and its superview disagree. The translation by
        // the height followed by scale -1 maps the frame's other edge to y 0.
        if (view.isFlipped() != superviewFlipped) {
            cairo_translate(cairo, 0, frame.height());
            cairo_scale(cairo, 1, -1);
        }
        const bool grouped = alpha < 1;
        if (grouped) cairo_push_group(cairo);
        const CGRect bounds{0, 0, frame.width(), frame.height()};
        const double corner = backing ? backing->cornerRadius : 0;
        // The blurred backdrop goes down first, under everything else. It is rounded only when the
        // backing layer masks to bounds.
        if (auto* material = dynamic_cast<const NSVisualEffectView*>(&view);
            material && material->state != NSVisualEffectState::inactive)
            paintBlurredBackdrop(cairo, bounds, backing && backing->masksToBounds ? corner : 0,
                                 material->blendingMode == NSVisualEffectBlendingMode::behindWindow);
        if (backing) {
            // The offset's height is negated in a flipped view, so the shadow falls the same way
            // on screen as in an unflipped one.
            paintShadow(cairo, bounds, corner, backing->shadowColor.value_or(CGColor::clear()),
                        backing->shadowOpacity, backing->shadowRadius,
                        view.isFlipped() ? CGSize{backing->shadowOffset.width, -backing->shadowOffset.height}
                                         : backing->shadowOffset);
            // This clip stays in force for the drawing, sublayers, subviews and border until the
            // outer restore.
            if (backing->masksToBounds) {
                cairo_new_path(cairo);
                addRoundedRect(cairo, bounds, corner, corner);
                cairo_clip(cairo);
            }
            if (backing->backgroundColor) fillRounded(cairo, bounds, corner, *backing->backgroundColor);
        }
        {
            NSGraphicsContext context(cairo, view.isFlipped(), view.effectiveAppearance());
            GraphicsContextScope scope(context);
            // Drawing runs with the view's effective appearance current, so appearance-dependent
            // colours resolve for that view.
            context.appearance().performAsCurrentDrawingAppearance([&] { view.draw(bounds); });
        }
        // Layers draw in y-up space, so a flipped view is flipped back for them. backing is always
        // set here because view.layer() is non-null.
        if (view.layer() && !view.layer()->sublayers().empty()) {
            cairo_save(cairo);
            if (view.isFlipped()) {
                cairo_translate(cairo, 0, frame.height());
                cairo_scale(cairo, 1, -1);
            }
            for (const auto& sublayer : byDepth(view.layer()->sublayers()))
                drawLayer(cairo, *sublayer, &*backing);
            cairo_restore(cairo);
        }
        // This rectangle clip applies only to subviews. The restore at the end comes before the
        // border, so the border is not cut by it.
        if (view.clipsToBounds) {
            cairo_save(cairo);
            cairo_rectangle(cairo, 0, 0, frame.width(), frame.height());
            cairo_clip(cairo);
        }
        // Subviews are drawn in array order, so later ones land on top.
        for (const auto& subview : view.subviews()) drawView(cairo, *subview, view.isFlipped());
        if (view.clipsToBounds) cairo_restore(cairo);
        // The border is stroked last, over the content, sublayers and subviews.
        if (backing && backing->borderWidth > 0) strokeBorder(cairo, bounds, corner, *backing);
        if (grouped) {
            cairo_pop_group_to_source(cairo);
            cairo_paint_with_alpha(cairo, alpha);
        }
        cairo_restore(cairo);
    }

    // In a y-down user space of global top-left points; `primaryHeight` converts
    // the window's bottom-left frame.
    void drawWindow(cairo_t* cairo, NSWindow& window, double primaryHeight) const {
        // Its display cycle: a window lays its views out before it draws them.
        window.layoutIfNeeded();
        const double alpha = window.presentedAlphaValue(time_);
        if (alpha <= 0) return;
        const CGRect frame = window.presentedFrame(time_);
        // This converts the bottom-left frame to top-left coordinates. With a primary height of
        // 900 and a frame at y 100 that is 300 tall, the top is at 900 - 400 = 500.
        const CGRect rect{frame.minX(), primaryHeight - frame.maxY(), frame.width(), frame.height()};
        const NSAppearance appearance = window.appearance.value_or(NSAppearance::systemAppearance());
        cairo_save(cairo);
        // The whole window is grouped so its alpha applies once to the shadow, fill, content and
        // title bar together.
        cairo_push_group(cairo);
        const bool titled = window.styleMask() & NSWindowStyleMask::titled;
        const double corner = titled ? foreignCorner : 0;
        if (window.hasShadow) paintShadow(cairo, rect, corner, {0, 0, 0, 1}, 0.35, 14, {0, 6});
        const CGColor background = window.backgroundColor.resolved(appearance);
        if (window.isOpaque || background.alpha > 0) fillRounded(cairo, rect, corner, background);
        const CGRect content = window.contentRectForFrameRect(frame);
        if (window.contentView()) {
            cairo_save(cairo);
            // Into the content area's own y-up coordinates.
            cairo_translate(cairo, content.minX(), primaryHeight - content.minY());
            cairo_scale(cairo, 1, -1);
            cairo_rectangle(cairo, 0, 0, content.width(), content.height());
            cairo_clip(cairo);
            drawView(cairo, *window.contentView(), false);
            cairo_restore(cairo);
        }
        // Over the content, which reaches under it in a window with full-size content.
        if (titled) {
            // A hidden title still gets the bar and the lights; only the text is dropped.
            const bool titleHidden = window.titleVisibility == NSWindowTitleVisibility::hidden;
            drawTitleBar(cairo, rect, titleHidden ? std::string() : window.title, appearance.isDark(),
                         !window.titlebarAppearsTransparent);
        }
        cairo_pop_group_to_source(cairo);
        cairo_paint_with_alpha(cairo, alpha);
        cairo_restore(cairo);
    }

    // The status items' buttons in the display's menu bar, in global top-left coordinates.
    void drawStatusItems(cairo_t* cairo, const ScreenScene::Display& display) const {
        const double barHeight = menuBarHeightOf(display);
        for (const auto& [item, place] : menus::statusItemPlaces(display.frame, barHeight)) {
            // This resets each button's frame to its place's size at the origin on every pass. The
            // translation then positions it in the y-down space, which is why the button is drawn
            // with superviewFlipped true.
            item->button()->setFrame({0, 0, place.width(), place.height()});
            cairo_save(cairo);
            cairo_translate(cairo, place.minX(), place.minY());
            drawView(cairo, *item->button(), true);
            cairo_restore(cairo);
        }
    }

private:
    // Sorts a copy by ascending zPosition, so higher layers draw later. The sort is stable, so
    // equal depths keep their array order.
    static std::vector<std::shared_ptr<CALayer>> byDepth(std::vector<std::shared_ptr<CALayer>> layers) {
        std::stable_sort(layers.begin(), layers.end(),
                         [](const auto& a, const auto& b) { return a->zPosition() < b->zPosition(); });
        return layers;
    }

    static void strokeBorder(cairo_t* cairo, CGRect bounds, double corner, const LayerProperties& shown) {
        // The stroke is inset by half its width to lie wholly inside the bounds, and the radius
        // shrinks to match. A 2-point border on a 6-point corner uses a radius of 5.
        const double inset = shown.borderWidth / 2;
        cairo_new_path(cairo);
        addRoundedRect(cairo, bounds.insetBy(inset, inset), std::max(0.0, corner - inset),
                       std::max(0.0, corner - inset));
        setSource(cairo, shown.borderColor);
        cairo_set_line_width(cairo, shown.borderWidth);
        cairo_stroke(cairo);
    }

    void drawLayerContent(cairo_t* cairo, const CALayer& layer, const LayerProperties& shown) const {
        const CGRect bounds = shown.bounds;
        const double corner = shown.cornerRadius;
        if (shown.shadowColor) {
            const CGPath shape = shown.shadowPath.value_or(CGPath{bounds, corner, corner});
            // A shadow is cast only when something gives it a shape: a shadow path, a background
            // or contents. A layer with only sublayers casts none.
            const bool casts = shown.shadowPath || shown.backgroundColor ||
                               !std::holds_alternative<std::monostate>(shown.contents);
            if (casts)
                paintShadow(cairo, shape.rect, shape.cornerWidth, *shown.shadowColor, shown.shadowOpacity,
                            shown.shadowRadius, shown.shadowOffset);
        }
        // The mask clip bounds the background, gradient, contents, text and sublayers. The border
        // is stroked after the restore, outside the clip.
        cairo_save(cairo);
        if (shown.masksToBounds) {
            cairo_new_path(cairo);
            addRoundedRect(cairo, bounds, corner, corner);
            cairo_clip(cairo);
        }
        if (shown.backgroundColor) fillRounded(cairo, bounds, corner, *shown.backgroundColor);
        if (auto* gradient = dynamic_cast<const CAGradientLayer*>(&layer))
            drawGradient(cairo, *gradient, bounds);
        drawContents(cairo, shown);
        if (auto* text = dynamic_cast<const CATextLayer*>(&layer)) drawText(cairo, *text, bounds);
        for (const auto& sublayer : byDepth(layer.sublayers())) drawLayer(cairo, *sublayer, &shown);
        cairo_restore(cairo);
        if (shown.borderWidth > 0) strokeBorder(cairo, bounds, corner, shown);
    }

    static void drawContents(cairo_t* cairo, const LayerProperties& shown) {
        const CGRect bounds = shown.bounds;
        if (auto* bitmap = std::get_if<CGImageRef>(&shown.contents); bitmap && *bitmap) {
            // Pixel sizes become points through contentsScale: 200×100 pixels at scale 2 give
            // 100×50. The clamp avoids dividing by zero. Null images and other alternatives draw
            // nothing.
            const double scale = std::max(shown.contentsScale, 1e-9);
            const CGSize size{(*bitmap)->width() / scale, (*bitmap)->height() / scale};
            paintBitmap(cairo, **bitmap, contentsRect(bounds, size, shown.contentsGravity), false);
        } else if (auto* image = std::get_if<std::shared_ptr<NSImage>>(&shown.contents); image && *image) {
            NSGraphicsContext context(cairo, false, NSAppearance::current());
            GraphicsContextScope scope(context);
            drawImage(**image, contentsRect(bounds, (*image)->size(), shown.contentsGravity));
        }
    }

    static void drawGradient(cairo_t* cairo, const CAGradientLayer& layer, CGRect bounds) {
        if (layer.colors.empty()) return;
        // Start and end points are unit coordinates, mapped into the bounds.
        auto point = [&](CGPoint unit) {
            return CGPoint{bounds.minX() + unit.x * bounds.width(), bounds.minY() + unit.y * bounds.height()};
        };
        const CGPoint start = point(layer.startPoint);
        const CGPoint end = point(layer.endPoint);
        cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
        const std::size_t count = layer.colors.size();
        for (std::size_t index = 0; index < count; ++index) {
            // locations are used only when their count matches the colours. A single colour sits
            // at offset 0. Otherwise the stops are spaced evenly, so three colours land at 0, 0.5
            // and 1.
            const double offset = layer.locations.size() == count ? layer.locations[index]
                                  : count == 1                    ? 0
                                               : static_cast<double>(index) / static_cast<double>(count - 1);
            const CGColor& color = layer.colors[index];
            cairo_pattern_add_color_stop_rgba(pattern, offset, color.red, color.green, color.blue,
                                              color.alpha);
        }
        cairo_rectangle(cairo, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
        cairo_set_source(cairo, pattern);
        cairo_fill(cairo);
        cairo_pattern_destroy(pattern);
    }

    static void drawText(cairo_t* cairo, const CATextLayer& layer, CGRect bounds) {
        NSGraphicsContext context(cairo, false, NSAppearance::current());
        const NSFont font = layer.drawingFont();
        const auto lines = layer.displayedLines();
        const auto* attributed = std::get_if<NSAttributedString>(&layer.string);
        for (std::size_t index = 0; index < lines.size(); ++index) {
            const double width = TextMetrics::width(lines[index], font);
            // The layer's alignment picks the left, centre or right edge for each line's measured
            // width.
            double x = bounds.minX();
            if (layer.alignmentMode == CATextLayerAlignmentMode::center)
                x = bounds.midX() - width / 2;
            else if (layer.alignmentMode == CATextLayerAlignmentMode::right)
                x = bounds.maxX() - width;
            // Lines run downward from the top of the y-up bounds. With maxY 40, ascender 12 and
            // line height 16, the baselines are 28 and 12.
            const double baseline =
                bounds.maxY() - font.lineHeight() * static_cast<double>(index) - font.ascender();
            // Attributes are kept only when the string is shown as one unchanged line. Wrapped or
            // truncated lines are drawn as plain text.
            if (attributed && lines.size() == 1 && lines.front() == attributed->string())
                context.drawLine(*attributed, font, layer.foregroundColor, x, baseline);
            else
                context.drawLine(lines[index], font, layer.foregroundColor, x, baseline);
        }
    }

    static void drawTitleBar(cairo_t* cairo, CGRect rect, const std::string& title, bool dark, bool withBar) {
        cairo_save(cairo);
        cairo_new_path(cairo);
        // The clip matches the window's rounded outline, so the bar's top corners follow it. The
        // bar is at most 28 points tall.
        addRoundedRect(cairo, rect, foreignCorner, foreignCorner);
        cairo_clip(cairo);
        const CGRect bar{rect.minX(), rect.minY(), rect.width(), std::min(foreignTitleBar, rect.height())};
        // A transparent title bar omits the strip but still draws the lights and the title.
        if (withBar) {
            setSource(cairo, dark ? CGColor::white(0.22) : CGColor::white(0.91));
            cairo_rectangle(cairo, bar.minX(), bar.minY(), bar.width(), bar.height());
            cairo_fill(cairo);
        }
        drawLights(cairo, bar.origin, true);
        NSGraphicsContext context(cairo, true, NSAppearance());
        const NSFont font = NSFont::systemFont(13, NSFontWeight::semibold);
        // The title is truncated to the bar's width less 150 points and then centred. Adding half
        // the cap height to the bar's middle centres the capitals in y-down space.
        const std::string shown = TextMetrics::truncated(title, font, std::max(0.0, bar.width() - 150),
                                                         NSLineBreakMode::byTruncatingTail);
        const double x = bar.midX() - TextMetrics::width(shown, font) / 2;
        context.drawLine(shown, font, dark ? CGColor::white(0.85) : CGColor::white(0.2), x,
                         bar.midY() + font.capHeight() / 2);
        cairo_restore(cairo);
    }

    double time_;
};

void drawDisplay(cairo_t* cairo, const ScreenScene::Display& display) {
    const CGRect frame = display.frame;
    // The wallpaper gradient runs vertically from the display's top to its bottom.
    cairo_pattern_t* wallpaper = cairo_pattern_create_linear(0, frame.minY(), 0, frame.maxY());
    cairo_pattern_add_color_stop_rgba(wallpaper, 0, wallpaperTop.red, wallpaperTop.green, wallpaperTop.blue,
                                      1);
    cairo_pattern_add_color_stop_rgba(wallpaper, 1, wallpaperBottom.red, wallpaperBottom.green,
                                      wallpaperBottom.blue, 1);
    cairo_rectangle(cairo, frame.minX(), frame.minY(), frame.width(), frame.height());
    cairo_set_source(cairo, wallpaper);
    cairo_fill(cairo);
    cairo_pattern_destroy(wallpaper);

    const double barHeight = menuBarHeightOf(display);
    const bool dark = NSAppearance::systemAppearance().isDark();
    setSource(cairo, dark ? darkMenuBarColor : menuBarColor);
    cairo_rectangle(cairo, frame.minX(), frame.minY(), frame.width(), barHeight);
    cairo_fill(cairo);
    NSGraphicsContext context(cairo, true, NSAppearance());
    const NSFont font = NSFont::systemFont(13, NSFontWeight::medium);
    // The display name is drawn 12 points from the left and vertically centred in the menu bar.
    context.drawLine(display.name, font, dark ? CGColor::white(0.9) : CGColor::white(0.1), frame.minX() + 12,
                     frame.minY() + barHeight / 2 + font.capHeight() / 2);
}

// Another application's window with its top-left corner at the origin.
void drawForeignWindow(cairo_t* cairo, const ScreenScene::Window& window, bool withShadow) {
    const CGRect rect{0, 0, window.frame.width(), window.frame.height()};
    // An empty frame draws nothing, not even a shadow.
    if (rect.width() <= 0 || rect.height() <= 0) return;
    if (withShadow) paintShadow(cairo, rect, foreignCorner, {0, 0, 0, 1}, 0.3, 16, {0, 8});
    fillRounded(cairo, rect, foreignCorner, ScreenRenderer::windowColor(window.appName));
    // Within its outline, as the window server keeps what a window shows (a title's
    // stacked accents too): the title bar, the title and the application's name.
    cairo_save(cairo);
    cairo_new_path(cairo);
    addRoundedRect(cairo, rect, foreignCorner, foreignCorner);
    cairo_clip(cairo);
    setSource(cairo, window.isFocused ? CGColor::white(0.88) : CGColor::white(0.93));
    cairo_rectangle(cairo, 0, 0, rect.width(), std::min(foreignTitleBar, rect.height()));
    cairo_fill(cairo);
    drawLights(cairo, {0, 0}, window.isFocused);
    NSGraphicsContext context(cairo, true, NSAppearance());
    const NSFont titleFont = NSFont::systemFont(13, NSFontWeight::semibold);
    // An untitled window shows its application's name as the title.
    const std::string title = window.title.empty() ? window.appName : window.title;
    const std::string shown = TextMetrics::truncated(title, titleFont, std::max(0.0, rect.width() - 150),
                                                     NSLineBreakMode::byTruncatingTail);
    context.drawLine(shown, titleFont, CGColor::white(0.25),
                     rect.midX() - TextMetrics::width(shown, titleFont) / 2,
                     foreignTitleBar / 2 + titleFont.capHeight() / 2);
    // The application's name, faintly, in the middle of the content.
    const NSFont nameFont =
        NSFont::systemFont(std::clamp(rect.width() / 14, 11.0, 28.0), NSFontWeight::medium);
    const std::string name = TextMetrics::truncated(
        window.appName, nameFont, std::max(0.0, rect.width() - 24), NSLineBreakMode::byTruncatingTail);
    context.drawLine(name, nameFont, CGColor::white(0.75),
                     rect.midX() - TextMetrics::width(name, nameFont) / 2,
                     (rect.height() + foreignTitleBar) / 2 + nameFont.capHeight() / 2);
    cairo_restore(cairo);
    // The outline is stroked after the restore so the clip does not cut it. The 0.5 inset keeps
    // the 1-point line inside the rect.
    cairo_new_path(cairo);
    addRoundedRect(cairo, rect.insetBy(0.5, 0.5), foreignCorner, foreignCorner);
    setSource(cairo, CGColor::white(0, 0.18));
    cairo_set_line_width(cairo, 1);
    cairo_stroke(cairo);
}

// The running indicator sits between the item and the display's edge.
CGPoint runningDot(const ScreenScene::Dock& dock, const ScreenScene::Dock::Item& item) {
    switch (dock.edge) {
        case ScreenScene::Dock::Edge::left: return {dock.frame.minX() + runningDotInset, item.frame.midY()};
        case ScreenScene::Dock::Edge::right: return {dock.frame.maxX() - runningDotInset, item.frame.midY()};
        case ScreenScene::Dock::Edge::bottom: break;
    }
    // A bottom Dock leaves the switch and puts the dot below the item's centre.
    return {item.frame.midX(), dock.frame.maxY() - runningDotInset};
}

// A thin line across the Dock's list, in the middle of the separator's place.
void drawSeparator(cairo_t* cairo, const ScreenScene::Dock& dock, CGRect place) {
    // A bottom Dock gets a vertical line, and side Docks get a horizontal one. Either is inset by
    // dockIconInset at both ends.
    const CGRect line =
        dock.edge == ScreenScene::Dock::Edge::bottom
            ? CGRect{place.midX() - 0.5, place.minY() + dockIconInset, 1, place.height() - 2 * dockIconInset}
            : CGRect{place.minX() + dockIconInset, place.midY() - 0.5, place.width() - 2 * dockIconInset, 1};
    const bool dark = NSAppearance::systemAppearance().isDark();
    setSource(cairo, dark ? CGColor::white(1, 0.35) : CGColor::white(0, 0.3));
    cairo_rectangle(cairo, line.minX(), line.minY(), line.width(), line.height());
    cairo_fill(cairo);
}

// In global top-left coordinates: a frosted shelf with each item's icon, a tile in its
// application's colour with its initial, as the pictures draw icons everywhere.
void drawDock(cairo_t* cairo, const ScreenScene::Dock& dock) {
    const bool dark = NSAppearance::systemAppearance().isDark();
    paintShadow(cairo, dock.frame, dockCorner, {0, 0, 0, 1}, 0.25, 12, {0, 4});
    fillRounded(cairo, dock.frame, dockCorner, dark ? CGColor::white(0.15, 0.6) : CGColor::white(1, 0.45));
    cairo_new_path(cairo);
    addRoundedRect(cairo, dock.frame.insetBy(0.5, 0.5), dockCorner, dockCorner);
    setSource(cairo, CGColor::white(1, 0.35));
    cairo_set_line_width(cairo, 1);
    cairo_stroke(cairo);
    NSGraphicsContext context(cairo, true, NSAppearance::systemAppearance());
    // drawImage draws through the current graphics context, which this scope provides.
    GraphicsContextScope scope(context);
    for (const auto& item : dock.items) {
        // Separators get neither an icon nor a running dot.
        if (item.isSeparator) {
            drawSeparator(cairo, dock, item.frame);
            continue;
        }
        const CGRect icon = item.frame.insetBy(dockIconInset, dockIconInset);
        drawImage(NSImage(icon.size, item.name), icon);
        if (!item.isRunning) continue;
        const CGPoint dot = runningDot(dock, item);
        cairo_new_path(cairo);
        cairo_arc(cairo, dot.x, dot.y, runningDotRadius, 0, 2 * std::numbers::pi);
        setSource(cairo, dark ? CGColor::white(0.9) : CGColor::white(0.15));
        cairo_fill(cairo);
    }
}

CGRect boundingBox(const std::vector<ScreenScene::Display>& displays) {
    // Returns the union of all display frames, or an empty rect when there are no displays.
    // Displays at (0, 0, 1440, 900) and (1440, -200, 1920, 1080) give (0, -200, 3360, 1100).
    if (displays.empty()) return {};
    double left = displays.front().frame.minX();
    double top = displays.front().frame.minY();
    double right = displays.front().frame.maxX();
    double bottom = displays.front().frame.maxY();
    for (const auto& display : displays) {
        left = std::min(left, display.frame.minX());
        top = std::min(top, display.frame.minY());
        right = std::max(right, display.frame.maxX());
        bottom = std::max(bottom, display.frame.maxY());
    }
    return {left, top, right - left, bottom - top};
}

// Rounds up, with a floor of 1. For example, 100.2 points at scale 2 become 201 pixels.
int pixels(double points, double scale) { return std::max(1, static_cast<int>(std::ceil(points * scale))); }

}  // namespace

CGImageRef ScreenRenderer::render(const ScreenScene& scene, double scale, std::optional<double> time) {
    const CGRect box = boundingBox(scene.displays);
    Surface canvas(pixels(box.width(), scale), pixels(box.height(), scale));
    cairo_t* cairo = canvas.cairo;
    // Painting black first leaves any part of the bounding box outside every display black.
    setSource(cairo, {0, 0, 0, 1});
    cairo_paint(cairo);
    cairo_scale(cairo, scale, scale);
    // The canvas is scaled first and then translated, so the box's top-left global point lands at
    // pixel (0, 0).
    cairo_translate(cairo, -box.minX(), -box.minY());

    for (const auto& display : scene.displays) drawDisplay(cairo, display);
    const Painter painter(time.value_or(interface::now()));
    // Status items, primaryHeight and the menus all use the first display, which is treated as the
    // primary.
    if (!scene.displays.empty()) painter.drawStatusItems(cairo, scene.displays.front());
    const double primaryHeight = scene.displays.empty() ? 0 : scene.displays.front().frame.height();
    auto windows = NSWindow::orderedWindows();
    std::reverse(windows.begin(), windows.end());  // back to front
    // Windows below the normal level go behind foreign windows. Normal-level windows up to the
    // Dock level go between those and the Dock. Windows at Dock level and above go over the Dock.
    // Open menus are drawn over everything.
    for (NSWindow* window : windows)
        if (window->level() < NSWindowLevel::normal) painter.drawWindow(cairo, *window, primaryHeight);
    for (const auto& window : scene.windows) {
        cairo_save(cairo);
        // Each foreign window is drawn with its top-left corner at the origin, so it is translated
        // to its frame first.
        cairo_translate(cairo, window.frame.minX(), window.frame.minY());
        drawForeignWindow(cairo, window, true);
        cairo_restore(cairo);
    }
    for (NSWindow* window : windows)
        if (window->level() >= NSWindowLevel::normal && window->level() < NSWindowLevel::dock)
            painter.drawWindow(cairo, *window, primaryHeight);
    if (scene.dock) drawDock(cairo, *scene.dock);
    for (NSWindow* window : windows)
        if (window->level() >= NSWindowLevel::dock) painter.drawWindow(cairo, *window, primaryHeight);
    if (!scene.displays.empty()) {
        const auto& primary = scene.displays.front();
        rendering::drawOpenMenus(cairo, primary.frame, menuBarHeightOf(primary));
    }
    return canvas.image();
}

CGImageRef ScreenRenderer::renderWindow(const ScreenScene::Window& window, double scale) {
    // The window is drawn without a shadow on a canvas exactly its size, at its own origin.
    Surface canvas(pixels(window.frame.width(), scale), pixels(window.frame.height(), scale));
    cairo_scale(canvas.cairo, scale, scale);
    drawForeignWindow(canvas.cairo, window, false);
    return canvas.image();
}

CGImageRef ScreenRenderer::renderView(NSView& view, double scale, std::optional<double> time) {
    // Subviews are laid out before the frame is read, so the canvas size and the drawing agree.
    view.layoutSubtreeIfNeeded();
    const CGRect frame = view.frame();
    Surface canvas(pixels(frame.width(), scale), pixels(frame.height(), scale));
    cairo_t* cairo = canvas.cairo;
    cairo_scale(cairo, scale, scale);
    // This maps the view's y-up frame onto the image, with the frame's top at row 0. It is also
    // why drawView gets superviewFlipped false.
    cairo_translate(cairo, 0, frame.height());
    cairo_scale(cairo, 1, -1);
    cairo_translate(cairo, -frame.minX(), -frame.minY());
    Painter(time.value_or(interface::now())).drawView(cairo, view, false);
    return canvas.image();
}

CGColor ScreenRenderer::windowColor(const std::string& appName) {
    // Mixes 22% of the application's colour into near-white paper. A red component of 1 gives 0.99
    // + 0.01 × 0.22 = 0.9922, and 0 gives 0.7722.
    constexpr double wash = 0.22;
    const CGColor paper = CGColor::white(0.99);
    const CGColor own = nameColor(appName);
    auto mix = [](double base, double tint) { return base + (tint - base) * wash; };
    return {mix(paper.red, own.red), mix(paper.green, own.green), mix(paper.blue, own.blue), 1};
}

bool ScreenRenderer::writePNG(const CGImage& image, const std::string& path) {
    // An empty image is refused before any surface is made. Otherwise the result is whether cairo
    // reports success in writing the PNG.
    if (image.width() == 0 || image.height() == 0) return false;
    Surface canvas(image.width(), image.height());
    paintBitmap(canvas.cairo, image,
                {0, 0, static_cast<double>(image.width()), static_cast<double>(image.height())}, true);
    return cairo_surface_write_to_png(canvas.surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace corvalen
