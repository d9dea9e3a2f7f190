#include "Platform/Controls/DesktopScene.h"

#include <mutex>

#include "Platform/Desktop/DesktopState.h"
#include "Platform/Desktop/SceneWindow.h"

namespace corvalen {

ScreenScene sceneOf(Desktop& desktop) {
    desktop::State& s = desktop.state();
    std::lock_guard lock(s.mutex);
    ScreenScene scene;
    for (const desktop::Display& display : s.displays)
        scene.displays.push_back({.id = display.id,
                                  .name = display.name,
                                  .frame = s.topLeft(display.frame),
                                  .visible = s.topLeft(display.visibleFrame)});
    for (auto serial = s.zOrder.rbegin(); serial != s.zOrder.rend(); ++serial) {
        const desktop::Window& window = s.windows.at(*serial);
        // The renderer draws the desktop itself.
        if (s.isOnScreen(window) && !s.isDesktop(window))
            scene.windows.push_back(desktop::sceneWindow(s, window));
    }
    return scene;
}

}  // namespace corvalen
