#include "Platform/Controls/DesktopScene.h"

#include <mutex>

#include "Platform/Desktop/DesktopState.h"

namespace corvalen {

ScreenScene sceneOf(Desktop& desktop) {
    desktop::State& s = desktop.state();
    std::lock_guard lock(s.mutex);
    ScreenScene scene;
    for (const desktop::Display& display : s.displays)
        scene.displays.push_back({.id = display.id, .name = display.name,
                                  .frame = s.topLeft(display.frame),
                                  .visible = s.topLeft(display.visibleFrame)});
    desktop::App* front = s.app(s.frontmost);
    for (auto serial = s.zOrder.rbegin(); serial != s.zOrder.rend(); ++serial) {
        const desktop::Window& window = s.windows.at(*serial);
        if (!s.isOnScreen(window)) continue;
        scene.windows.push_back({.id = window.number, .title = window.setup.title,
                                 .appName = s.apps.at(window.pid).setup.name,
                                 .frame = window.setup.frame,
                                 .isFocused = front && front->focusedWindow == window.serial});
    }
    return scene;
}

}  // namespace corvalen
