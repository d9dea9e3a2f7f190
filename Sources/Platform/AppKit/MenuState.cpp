/*
 * Holds the one set of open menus and changes it: open and openSubmenu push menus and the items
 * that opened them, closeAll and choose empty it, and track turns the user's clicks and keys into
 * those calls. Each change is mirrored into the desktop's menuTracking flag. Layout is worked out
 * on demand: rows stacks the items, and frames places menus below their status item and submenus
 * beside their row.
 */
#include "Platform/AppKit/MenuState.h"

#include <algorithm>

#include "Platform/AppKit/Screens.h"
#include "Platform/Desktop/DesktopState.h"
#include "Platform/Graphics/TextMetrics.h"
#include "Platform/Views/Action.h"

namespace corvalen::menus {

namespace {

constexpr double rightMargin = 10;
constexpr uint16_t escapeKey = 53;

OpenMenus& state() {
    static OpenMenus open;
    return open;
}

// The desktop routes the user's presses and keys to the menus while any is open.
void noteTracking(bool tracking) { desktop::Locked()->menuTracking = tracking; }

void prepare(NSMenu& menu) {
    // The delegate rebuilds the items before update enables them, and menuWillOpen comes last and
    // sees the final items. The delegate is locked afresh for each call, so one that is gone in
    // between is skipped.
    if (auto delegate = menu.delegate.lock()) delegate->menuNeedsUpdate(menu);
    menu.update();
    if (auto delegate = menu.delegate.lock()) delegate->menuWillOpen(menu);
}

void close(const std::shared_ptr<NSMenu>& menu) {
    if (auto delegate = menu->delegate.lock()) delegate->menuDidClose(*menu);
}

CGSize menuSize(const NSMenu& menu) {
    const NSFont font = NSFont::systemFont(MenuMetrics::fontSize);
    // Worked example: rows of 22, 22 and 11 give a height of 10 + 55 = 65; a title 200 wide gives
    // a width of 22 + 200 + 24 = 246, above the minimum of 180.
    double width = MenuMetrics::minimumWidth;
    double height = 2 * MenuMetrics::padding;
    for (const Row& row : rows(menu)) {
        height += row.height;
        if (!row.item->isSeparatorItem())
            width = std::max(width, MenuMetrics::titleInset + TextMetrics::width(row.item->title, font) +
                                        MenuMetrics::trailingInset);
    }
    return {width, height};
}

// The top of `wanted`'s row below the menu's top edge; the rows' bottom when it shows none.
double rowTop(const NSMenu& menu, const NSMenuItem* wanted) {
    const std::vector<Row> all = rows(menu);
    auto found = std::ranges::find_if(all, [&](const Row& row) { return row.item.get() == wanted; });
    if (found != all.end()) return found->top;
    // An item that is hidden or absent sits at the rows' bottom; an empty menu's bottom is the top
    // padding, 5.
    return all.empty() ? MenuMetrics::padding : all.back().top + all.back().height;
}

// The visible item whose row holds a point `y` below the menu's top edge, if any.
std::shared_ptr<NSMenuItem> itemAt(const NSMenu& menu, double y) {
    for (Row& row : rows(menu))
        if (y >= row.top && y < row.top + row.height) return std::move(row.item);
    return nullptr;
}

// The open menus' frames on the primary screen, and a bottom-left point in its
// top-left coordinates.
std::pair<std::vector<CGRect>, CGPoint> onScreen(CGPoint screenPoint) {
    const std::vector<NSScreen> screens = NSScreen::screens();
    if (screens.empty()) return {};
    const CGRect frame = screens.front().frame();
    // The bar is the gap between the screen's top and its visible frame's top; with no positive
    // gap, 24 is used.
    const double bar = frame.maxY() - screens.front().visibleFrame().maxY();
    const CGRect display{frame.minX(), 0, frame.width(), frame.height()};
    return {frames(display, bar > 0 ? bar : MenuMetrics::menuBarHeight),
            {screenPoint.x, frame.height() - screenPoint.y}};
}

void trackMouse(const NSEvent& event) {
    const auto [placed, point] = onScreen(event.locationInWindow());
    const OpenMenus& open = shown();
    // The first open menu, root first, that contains the point takes the event. Only a release
    // acts, and a release over padding, a separator or a disabled item does nothing.
    for (std::size_t index = 0; index < placed.size() && index < open.menus.size(); ++index) {
        if (!placed[index].contains(point)) continue;
        if (event.type() != NSEventType::leftMouseUp) return;
        auto item = itemAt(*open.menus[index], point.y - placed[index].minY());
        if (!item || item->isSeparatorItem() || !item->isEnabled) return;
        if (item->hasSubmenu())
            openSubmenu(item);
        else
            choose(item);
        return;
    }
    // Outside every menu, only a press closes them; a release or any other mouse event there is
    // ignored.
    if (event.type() == NSEventType::leftMouseDown || event.type() == NSEventType::rightMouseDown) closeAll();
}

}  // namespace

const OpenMenus& shown() {
    // Once the status item is destroyed the state is reset here, so every reader goes through
    // shown.
    if (!state().menus.empty() && state().item.expired()) {
        state() = {};
        noteTracking(false);
    }
    return state();
}

bool open(const std::shared_ptr<NSStatusItem>& item) {
    // Previous menus close, and their delegates hear it, before the new menu is prepared; a
    // missing item or menu leaves everything closed.
    closeAll();
    if (!item || !item->menu) return false;
    auto menu = item->menu;
    state().item = item;
    state().menus = {menu};
    noteTracking(true);
    prepare(*menu);
    return true;
}

bool openSubmenu(const std::shared_ptr<NSMenuItem>& item) {
    shown();
    OpenMenus& open = state();
    if (!item || !item->submenu) return false;
    auto owner = std::find_if(open.menus.begin(), open.menus.end(), [&item](const auto& menu) {
        const auto& items = menu->items();
        return std::find(items.begin(), items.end(), item) != items.end();
    });
    if (owner == open.menus.end()) return false;
    // Deeper menus than the item's own close first.
    const auto keep = static_cast<std::size_t>(owner - open.menus.begin()) + 1;
    while (open.menus.size() > keep) {
        close(open.menus.back());
        open.menus.pop_back();
        open.path.pop_back();
    }
    auto submenu = item->submenu;
    open.menus.push_back(submenu);
    open.path.push_back(item);
    prepare(*submenu);
    return true;
}

void closeAll() {
    OpenMenus& open = state();
    // Taken out first: a delegate may open or close menus itself.
    auto menus = std::move(open.menus);
    open = {};
    noteTracking(false);
    // Reversed so that the deepest menu's delegate hears menuDidClose first.
    std::for_each(menus.rbegin(), menus.rend(), close);
}

void choose(const std::shared_ptr<NSMenuItem>& item) {
    closeAll();
    if (item->action) sendAction(*item->action, item->target, item.get());
}

void track(const NSEvent& event) {
    if (event.type() == NSEventType::keyDown) {
        if (event.keyCode() == escapeKey) closeAll();
        return;
    }
    if (event.type() != NSEventType::keyUp && event.type() != NSEventType::flagsChanged) trackMouse(event);
}

std::vector<Row> rows(const NSMenu& menu) {
    std::vector<Row> result;
    // Example: an item, a separator and an item get tops of 5, 27 and 38; hidden items take no
    // space.
    double top = MenuMetrics::padding;
    for (const auto& item : menu.items()) {
        if (item->isHidden) continue;
        const double height =
            item->isSeparatorItem() ? MenuMetrics::separatorHeight : MenuMetrics::itemHeight;
        result.push_back({item, top, height});
        top += height;
    }
    return result;
}

std::vector<std::pair<std::shared_ptr<NSStatusItem>, CGRect>> statusItemPlaces(CGRect display,
                                                                               double barHeight) {
    std::vector<std::pair<std::shared_ptr<NSStatusItem>, CGRect>> places;
    const double thickness = NSStatusBar::system().thickness();
    double right = display.maxX() - rightMargin;
    for (const auto& item : NSStatusBar::system().statusItems()) {
        const double width = item->width();
        right -= width;
        places.emplace_back(item,
                            CGRect{right, display.minY() + (barHeight - thickness) / 2, width, thickness});
    }
    return places;
}

std::vector<CGRect> frames(CGRect display, double barHeight) {
    const OpenMenus& open = shown();
    std::vector<CGRect> result;
    double left = display.maxX() - rightMargin;
    for (const auto& [item, place] : statusItemPlaces(display, barHeight))
        if (item == open.item.lock()) left = place.minX();
    for (std::size_t index = 0; index < open.menus.size(); ++index) {
        const CGSize size = menuSize(*open.menus[index]);
        CGRect frame{left, display.minY() + barHeight, size.width, size.height};
        if (index > 0) {
            const CGRect& parent = result.back();
            // The submenu's first row, at padding below its top, lines up with the item: a parent
            // at y 24 and an item row at 27 put the frame at 46 and its first row at 51.
            const double top = parent.minY() + rowTop(*open.menus[index - 1], open.path[index - 1].get());
            frame = {parent.maxX(), top - MenuMetrics::padding, size.width, size.height};
            if (frame.maxX() > display.maxX()) frame.origin.x = parent.minX() - size.width;
        }
        // Clamped into the display; a menu wider than the display keeps its left edge at the
        // display's left.
        frame.origin.x = std::max(display.minX(), std::min(frame.minX(), display.maxX() - size.width));
        result.push_back(frame);
    }
    return result;
}

}  // namespace corvalen::menus
