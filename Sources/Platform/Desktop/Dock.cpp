// The simulated Dock: the band it takes on the first display, its items along it, and
// what a press of an item does.

#include <algorithm>

#include "Platform/Desktop/DesktopState.h"
#include "Platform/Foundation/FileManager.h"

namespace corvalen::desktop {

namespace {

constexpr CGFloat menuBar = 25;
constexpr CGFloat itemSize = 60, listDepth = 68, listMargin = 10, itemInset = 4;

// The visible frame of a display (bottom-left) under the menu bar and beside the Dock.
CGRect visibleFrame(const CGRect& frame, bool holdsDock, const std::string& orientation) {
    CGRect visible{frame.minX(), frame.minY(), frame.width(), frame.height() - menuBar};
    if (!holdsDock) return visible;
    if (orientation == "left")
        return {visible.minX() + Dock::band, visible.minY(), visible.width() - Dock::band, visible.height()};
    if (orientation == "right")
        return {visible.minX(), visible.minY(), visible.width() - Dock::band, visible.height()};
    return {visible.minX(), visible.minY() + Dock::band, visible.width(), visible.height() - Dock::band};
}

// The Dock's list along its edge of the display (top-left), centred on it.
CGRect listFrame(const CGRect& display, const std::string& orientation, size_t items) {
    const CGFloat length = itemSize * static_cast<CGFloat>(items) + 2 * listMargin;
    if (orientation == "left") return {display.minX(), display.midY() - length / 2, listDepth, length};
    if (orientation == "right")
        return {display.maxX() - listDepth, display.midY() - length / 2, listDepth, length};
    return {display.midX() - length / 2, display.maxY() - listDepth, length, listDepth};
}

CGRect itemFrame(const CGRect& list, const std::string& orientation, size_t index) {
    const CGFloat along = listMargin + itemSize * static_cast<CGFloat>(index);
    if (orientation == "left") return {list.minX() + itemInset, list.minY() + along, itemSize, itemSize};
    if (orientation == "right")
        return {list.maxX() - itemInset - itemSize, list.minY() + along, itemSize, itemSize};
    return {list.minX() + along, list.minY() + itemInset, itemSize, itemSize};
}

bool isDock(const App& app) { return app.running && app.setup.bundleID == Dock::bundleID; }

}  // namespace

void State::arrangeDock() {
    for (size_t i = 0; i < displays.size(); ++i)
        if (displays[i].defaultVisible)
            displays[i].visibleFrame = visibleFrame(displays[i].frame, i == 0, dock.orientation);
    Child* listPart = child(dock.list);
    if (displays.empty() || !listPart) return;
    const CGRect list = listFrame(topLeft(displays.front().frame), dock.orientation, dock.parts.size());
    listPart->frame = list;
    for (size_t i = 0; i < dock.parts.size(); ++i)
        children.at(dock.parts[i]).frame = itemFrame(list, dock.orientation, i);
}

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
