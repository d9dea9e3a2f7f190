/*
 * Snapshots the simulated desktop under its lock as a ScreenScene: each display with its frames
 * turned to top-left coordinates, then each on-screen window.
 */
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
    // Walks zOrder from its last entry to its first, skipping windows that are not on screen.
    for (auto serial = s.zOrder.rbegin(); serial != s.zOrder.rend(); ++serial) {
        const desktop::Window& window = s.windows.at(*serial);
        if (s.isOnScreen(window)) scene.windows.push_back(sceneWindow(s, window));
    }
    return scene;
}

// Takes no lock itself, so the caller must hold the desktop's lock, as sceneOf does. A window
// counts as focused only if it is the frontmost application's focused window, and none is focused
// when there is no frontmost application.
ScreenScene::Window sceneWindow(desktop::State& state, const desktop::Window& window) {
    const desktop::App* front = state.app(state.frontmost);
    return {.id = window.number,
            .title = window.setup.title,
            .appName = state.apps.at(window.pid).setup.name,
            .frame = window.setup.frame,
            .isFocused = front && front->focusedWindow == window.serial};
}

}  // namespace corvalen
