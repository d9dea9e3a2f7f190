/*
 * Draws the open menu panels into a cairo context whose y axis runs down from the top left.
 * drawOpenMenus pairs each open menu from menus::shown() with the frame menus::frames gives it on
 * the display, and with the item highlighted at the same depth of the open path. drawMenu paints
 * the panel's shadow, fill and hairline outline, then draws every row from menus::rows through
 * drawItem inside one graphics-context scope. Each row is placed by offsetting the menu frame's
 * top by the row's own top.
 */
#include "Platform/Rendering/MenuDrawing.h"

#include <algorithm>

#include "Platform/AppKit/MenuState.h"
#include "Platform/Graphics/Drawing.h"
#include "Platform/Rendering/Shapes.h"

namespace corvalen::rendering {

namespace {

// Every item title is placed and drawn with this one font, so the baseline arithmetic in drawItem
// stays consistent with the text drawn.
NSFont menuFont() { return NSFont::systemFont(MenuMetrics::fontSize); }

// Strokes an open polyline with round caps and joins. points must hold at least one point, because
// front() is read without a check. The save/restore pair keeps the line width, caps, joins and
// source from leaking into later drawing.
void strokeLines(cairo_t* cairo, const std::vector<CGPoint>& points, double width, CGColor color) {
    cairo_save(cairo);
    cairo_new_path(cairo);
    cairo_move_to(cairo, points.front().x, points.front().y);
    for (std::size_t index = 1; index < points.size(); ++index)
        cairo_line_to(cairo, points[index].x, points[index].y);
    cairo_set_line_width(cairo, width);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    setSource(cairo, color);
    cairo_stroke(cairo);
    cairo_restore(cairo);
}

// One item's row, `row` in the top-left coordinates of the screen.
void drawItem(NSGraphicsContext& context, const NSMenuItem& item, CGRect row, bool highlighted,
              CGRect menuFrame) {
    cairo_t* cairo = context.cairo();
    const NSAppearance& appearance = context.appearance();
    // A separator is a 1-point bar 10 points in from each side of the menu, centred on the row.
    // For a menu at x 100 and 200 wide, it runs from 110 and is 180 wide. The early return means
    // separators never get a highlight, a title or marks.
    if (item.isSeparatorItem()) {
        const CGColor line = NSColor::separatorColor().resolved(appearance).withAlpha(0.15);
        fillRounded(cairo, {menuFrame.minX() + 10, row.midY() - 0.5, menuFrame.width() - 20, 1}, 0, line);
        return;
    }
    // The highlight is 5 points narrower than the menu on each side, spans the row's full height
    // and has a 4-point corner.
    if (highlighted)
        fillRounded(cairo, {menuFrame.minX() + 5, row.minY(), menuFrame.width() - 10, row.height()}, 4,
                    NSColor::controlAccentColor().resolved(appearance));
    // Highlighted rows use white whether or not the item is enabled. The chosen colour is reused
    // for the state mark and the submenu chevron.
    const CGColor text = highlighted      ? CGColor::white(1)
                         : item.isEnabled ? NSColor::labelColor().resolved(appearance)
                                          : NSColor::tertiaryLabelColor().resolved(appearance);
    const NSFont font = menuFont();
    // This centres the glyph box on the row in y-down space. For example, an ascender of 11, a
    // descender of -3 and a row middle of 50 give a baseline of 54, so the glyphs span 43 to 57.
    const double baseline = row.midY() + (font.ascender() + font.descender()) / 2;
    context.drawLine(item.title, font, text, menuFrame.minX() + MenuMetrics::titleInset, baseline);
    // The state marks sit in a column 8 points from the menu's left edge, left of the title at
    // titleInset.
    const double mark = menuFrame.minX() + 8;
    // The on state draws a three-point tick. The mixed state draws a short dash. Any other state
    // draws nothing.
    if (item.state == NSControlStateValue::on)
        strokeLines(cairo,
                    {{mark, row.midY()}, {mark + 3.5, row.midY() + 3.5}, {mark + 10, row.midY() - 4.5}}, 1.7,
                    text);
    else if (item.state == NSControlStateValue::mixed)
        strokeLines(cairo, {{mark + 1, row.midY()}, {mark + 9, row.midY()}}, 1.7, text);
    if (item.hasSubmenu()) {
        // The chevron points right, starting 16 points in from the menu's right edge. It is 4
        // points wide and 8 tall.
        const double x = menuFrame.maxX() - 16;
        strokeLines(cairo, {{x, row.midY() - 4}, {x + 4, row.midY()}, {x, row.midY() + 4}}, 1.5, text);
    }
}

void drawMenu(cairo_t* cairo, const NSMenu& menu, CGRect frame, const NSMenuItem* highlighted) {
    // Menus follow the system appearance, not a per-window one.
    const NSAppearance appearance = NSAppearance::systemAppearance();
    const double corner = MenuMetrics::cornerRadius;
    // The shadow is painted before the fill, so the fill covers the part of the shadow under the
    // panel.
    paintShadow(cairo, frame, corner, {0, 0, 0, 1}, 0.3, 12, {0, 5});
    fillRounded(cairo, frame, corner,
                appearance.isDark() ? CGColor::white(0.17, 0.98) : CGColor::white(0.96, 0.98));
    cairo_new_path(cairo);
    // The 0.25 inset keeps the 0.5-wide outline inside the frame.
    addRoundedRect(cairo, frame.insetBy(0.25, 0.25), corner, corner);
    setSource(cairo, CGColor::white(0, appearance.isDark() ? 0.5 : 0.15));
    cairo_set_line_width(cairo, 0.5);
    cairo_stroke(cairo);
    NSGraphicsContext context(cairo, true, appearance);
    GraphicsContextScope scope(context);
    // The highlight is matched by pointer identity. When highlighted is null, no row with a
    // non-null item matches.
    for (const menus::Row& row : menus::rows(menu))
        drawItem(context, *row.item, {frame.minX(), frame.minY() + row.top, frame.width(), row.height},
                 row.item.get() == highlighted, frame);
}

}  // namespace

void drawOpenMenus(cairo_t* cairo, CGRect display, double barHeight) {
    const menus::OpenMenus& open = menus::shown();
    const auto placed = menus::frames(display, barHeight);
    // placed must hold a frame for every open menu, because it is indexed without a check. The
    // path may be shorter than the list of menus, and a menu past its end gets no highlighted row.
    for (std::size_t index = 0; index < open.menus.size(); ++index)
        drawMenu(cairo, *open.menus[index], placed[index],
                 index < open.path.size() ? open.path[index].get() : nullptr);
}

}  // namespace corvalen::rendering
