/*
 * Builds the screen renderer's picture of the simulated desktop from the shared state, all under
 * the state's mutex. Each display appears with its frame and visible frame converted by topLeft.
 * Each on-screen window appears except the desktop itself. The Dock appears only while its process
 * runs and its list element has a frame. Its items come from pairing the Dock's shown items with
 * its element parts by index.
 */
#include "Platform/Controls/DesktopScene.h"

#include <algorithm>
#include <mutex>

#include "Platform/Desktop/DesktopState.h"
#include "Platform/Desktop/SceneWindow.h"

namespace corvalen {

namespace {

// Any orientation other than "left" or "right", including an empty one, puts the Dock on the
// bottom edge.
ScreenScene::Dock::Edge edgeOf(const std::string& orientation) {
    if (orientation == "left") return ScreenScene::Dock::Edge::left;
    if (orientation == "right") return ScreenScene::Dock::Edge::right;
    return ScreenScene::Dock::Edge::bottom;
}

// True when any running app has this bundle path, even if several share it.
bool runs(const desktop::State& s, const std::string& bundlePath) {
    return std::ranges::any_of(s.apps, [&](const auto& entry) {
        return entry.second.running && entry.second.setup.bundlePath == bundlePath;
    });
}

std::optional<ScreenScene::Dock> dockOf(desktop::State& s) {
    const desktop::App* dock = s.app(s.dock.pid);
    const desktop::Child* list = s.child(s.dock.list);
    // No Dock when its app is missing or quit, or its list has no frame yet.
    if (!dock || !dock->running || !list || !list->frame) return std::nullopt;
    ScreenScene::Dock scene{.frame = *list->frame, .edge = edgeOf(s.dock.orientation)};
    const std::vector<DockItemSpec> items = s.dock.shown();
    // Pairs by index and stops at the shorter list. An item whose part has no frame is left out
    // rather than drawn without one.
    for (size_t i = 0; i < s.dock.parts.size() && i < items.size(); ++i) {
        const desktop::Child* part = s.child(s.dock.parts[i]);
        if (!part || !part->frame) continue;
        const DockItemSpec& item = items[i];
        scene.items.push_back(
            {.name = item.name,
             .frame = *part->frame,
             .isRunning = item.subrole == "AXApplicationDockItem" && runs(s, item.bundlePath),
             .isSeparator = item.subrole == desktop::Dock::separator});
    }
    return scene;
}

}  // namespace

ScreenScene sceneOf(Desktop& desktop) {
    desktop::State& s = desktop.state();
    std::lock_guard lock(s.mutex);
    ScreenScene scene;
    for (const desktop::Display& display : s.displays)
        scene.displays.push_back({.id = display.id,
                                  .name = display.name,
                                  .frame = s.topLeft(display.frame),
                                  .visible = s.topLeft(display.visibleFrame)});
    // Walking zOrder from its end gives the back-to-front order the scene's windows are listed in.
    for (auto serial = s.zOrder.rbegin(); serial != s.zOrder.rend(); ++serial) {
        const desktop::Window& window = s.windows.at(*serial);
        // The renderer draws the desktop itself.
        if (s.isOnScreen(window) && !s.isDesktop(window))
            scene.windows.push_back(desktop::sceneWindow(s, window));
    }
    scene.dock = dockOf(s);
    return scene;
}

}  // namespace corvalen
