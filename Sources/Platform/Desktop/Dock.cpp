// The simulated Dock: the band it takes on the first display, its items along it, and
// what a press of an item does.

#include <algorithm>

#include "Platform/Desktop/DesktopState.h"
#include "Platform/Foundation/FileManager.h"

namespace corvalen::desktop {

namespace {

// The menu bar's height, taken off the top of every display's visible frame.
constexpr CGFloat menuBar = 25;
// listDepth is itemSize plus an itemInset on each side (60 + 2 × 4 = 68), so an item fills the
// band across; listMargin pads both ends of the list.
constexpr CGFloat itemSize = 60, separatorSize = 20, listDepth = 68, listMargin = 10, itemInset = 4;

// The visible frame of a display (bottom-left) under the menu bar and beside the Dock.
CGRect visibleFrame(const CGRect& frame, bool holdsDock, const std::string& orientation) {
    // In bottom-left coordinates the menu bar sits at the top, so only the height shrinks: a
    // 1440×900 display at the origin gives {0, 0, 1440, 875}.
    CGRect visible{frame.minX(), frame.minY(), frame.width(), frame.height() - menuBar};
    // arrangeDock passes true only for the first display, so other displays lose just the menu
    // bar.
    if (!holdsDock) return visible;
    // Any orientation other than "left" or "right" is treated as the bottom edge, which raises
    // minY by the band and shortens the height.
    if (orientation == "left")
        return {visible.minX() + Dock::band, visible.minY(), visible.width() - Dock::band, visible.height()};
    if (orientation == "right")
        return {visible.minX(), visible.minY(), visible.width() - Dock::band, visible.height()};
    return {visible.minX(), visible.minY() + Dock::band, visible.width(), visible.height() - Dock::band};
}

// How much of the list an item takes along it: a separator is a narrow gap.
CGFloat extentOf(const DockItemSpec& item) {
    // Any subrole other than the separator, including none, takes a full item's length.
    return item.subrole == Dock::separator ? separatorSize : itemSize;
}

// The Dock's list along its edge of the display (top-left), centred on it.
CGRect listFrame(const CGRect& display, const std::string& orientation, CGFloat itemsLength) {
    // For example, three applications and a separator give 3 × 60 + 20 = 200, and 220 with both
    // margins.
    const CGFloat length = itemsLength + 2 * listMargin;
    // The frame is in top-left coordinates, so the bottom Dock sits at maxY minus the depth, while
    // the side Docks are centred vertically.
    if (orientation == "left") return {display.minX(), display.midY() - length / 2, listDepth, length};
    if (orientation == "right")
        return {display.maxX() - listDepth, display.midY() - length / 2, listDepth, length};
    return {display.midX() - length / 2, display.maxY() - listDepth, length, listDepth};
}

// An item `along` points past the list's margin, `extent` long.
CGRect itemFrame(const CGRect& list, const std::string& orientation, CGFloat along, CGFloat extent) {
    // Items keep itemInset from the display's edge and run along y for side Docks and along x for
    // the bottom one.
    along += listMargin;
    if (orientation == "left") return {list.minX() + itemInset, list.minY() + along, itemSize, extent};
    if (orientation == "right")
        return {list.maxX() - itemInset - itemSize, list.minY() + along, itemSize, extent};
    return {list.minX() + along, list.minY() + itemInset, extent, itemSize};
}

// A Dock that is not running owns nothing that can be laid out or hit.
bool isDock(const App& app) { return app.running && app.setup.bundleID == Dock::bundleID; }

}  // namespace

// Kept items come first and running ones after, the same order that dock.parts holds, which
// arrangeDock pairs with by index.
std::vector<DockItemSpec> Dock::shown() const {
    std::vector<DockItemSpec> all = items;
    all.insert(all.end(), running.begin(), running.end());
    return all;
}

// Visible frames are updated even when there is no list to lay out, because of the early return
// below.
void State::arrangeDock() {
    for (size_t i = 0; i < displays.size(); ++i)
        if (displays[i].defaultVisible)
            displays[i].visibleFrame = visibleFrame(displays[i].frame, i == 0, dock.orientation);
    Child* listPart = child(dock.list);
    if (displays.empty() || !listPart) return;
    const std::vector<DockItemSpec> items = dock.shown();
    CGFloat length = 0;
    for (const DockItemSpec& item : items) length += extentOf(item);
    // The display's frame is bottom-left, so it is turned into top-left before the list is placed
    // on it.
    const CGRect list = listFrame(topLeft(displays.front().frame), dock.orientation, length);
    listPart->frame = list;
    CGFloat along = 0;
    // Parts and items are paired by index, so each part takes the frame of the item at the same
    // position.
    for (size_t i = 0; i < dock.parts.size() && i < items.size(); ++i) {
        children.at(dock.parts[i]).frame = itemFrame(list, dock.orientation, along, extentOf(items[i]));
        along += extentOf(items[i]);
    }
}

// Creates the accessibility child for one item under the Dock's list; separators get neither a
// title nor a URL, and the URL is the bundle path with a trailing slash.
uint64_t State::addDockPart(const DockItemSpec& item) {
    Child part{.pid = dock.pid,
               .parent = {ElementKind::child, dock.pid, dock.list},
               .role = "AXDockItem",
               .subrole = item.subrole};
    if (item.subrole != Dock::separator)
        part.attributes = {{"AXTitle", item.name},
                           {"AXURL", CFTypeRef::makeURL("file://" + item.bundlePath + "/")}};
    const uint64_t serial = makeChild(std::move(part));
    // Registering the part under the list is what lets dockItemAt reach it through the list's
    // children.
    children.at(dock.list).children.push_back(serial);
    return serial;
}

namespace {

// The running applications that the Dock shows past its kept items, after a separator.
std::vector<DockItemSpec> runningItems(const State& s) {
    std::vector<DockItemSpec> shown;
    // Applications are skipped when they are not running, not regular, have no bundle, or match a
    // kept item's bundle path; a separator leads the list only when something is left.
    if (!s.behaviour.dockShowsRunning) return shown;
    for (const auto& [pid, candidate] : s.apps) {
        const AppSpec& setup = candidate.setup;
        if (!candidate.running || setup.policy != NSApplicationActivationPolicy::regular || !setup.bundlePath)
            continue;
        const bool kept = std::ranges::any_of(
            s.dock.items, [&](const DockItemSpec& item) { return item.bundlePath == *setup.bundlePath; });
        if (!kept) shown.push_back({.name = setup.name, .bundlePath = *setup.bundlePath});
    }
    if (!shown.empty()) shown.insert(shown.begin(), DockItemSpec{.subrole = Dock::separator});
    return shown;
}

}  // namespace

// Rebuilds only the parts past the kept items, and does nothing when the wanted running items
// equal those already shown.
void State::showRunningInDock() {
    Child* listPart = child(dock.list);
    const App* owner = app(dock.pid);
    if (!listPart || !owner || !isDock(*owner)) return;
    std::vector<DockItemSpec> wanted = runningItems(*this);
    if (wanted == dock.running) return;
    for (size_t i = dock.items.size(); i < dock.parts.size(); ++i) {
        std::erase(listPart->children, dock.parts[i]);
        children.erase(dock.parts[i]);
    }
    // Trims the parts to the kept count without ever growing them.
    dock.parts.resize(std::min(dock.parts.size(), dock.items.size()));
    dock.running = std::move(wanted);
    for (const DockItemSpec& item : dock.running) dock.parts.push_back(addDockPart(item));
    // Re-laying out is needed because the list's length, and so its centring, change with the
    // running items.
    arrangeDock();
}

// Later entries in appChildren are tested first; only the direct children of a Dock-owned part
// that holds the point are searched, and 0 means no item.
uint64_t State::dockItemAt(CGPoint point) {
    for (auto serial = appChildren.rbegin(); serial != appChildren.rend(); ++serial) {
        const Child* part = child(*serial);
        App* owner = part ? app(part->pid) : nullptr;
        if (!owner || !isDock(*owner) || !part->frame || !part->frame->contains(point)) continue;
        for (uint64_t item : part->children)
            if (const Child* found = child(item); found && found->frame && found->frame->contains(point))
                return found->role == "AXDockItem" ? item : 0;
    }
    return 0;
}

// Only application items act: a running application with that exact bundle path is activated and
// asked to reopen; otherwise the matching installed application is launched first, and nothing
// happens if neither exists.
void State::pressDockItem(const Child& item) {
    if (item.subrole != "AXApplicationDockItem") return;
    auto url = item.attributes.find("AXURL");
    if (url == item.attributes.end() || !url->second.url()) return;
    const std::string path = pathOfFileURL(*url->second.url());
    for (auto& [pid, running] : apps) {
        if (!running.running || running.setup.bundlePath != path) continue;
        activate(running);
        scheduleReopen(running);
        return;
    }
    auto installedApp =
        std::ranges::find_if(installed, [&](const AppSpec& app) { return app.bundlePath == path; });
    if (installedApp == installed.end()) return;
    App& launched = launch(*installedApp);
    activate(launched);
    scheduleReopen(launched);
}

}  // namespace corvalen::desktop
