/*
 * Builds the renderer's entry for one window and marks it focused when it is the frontmost
 * application's focused window.
 */
#include "Platform/Desktop/SceneWindow.h"

namespace corvalen::desktop {

ScreenScene::Window sceneWindow(State& state, const Window& window) {
    const App* front = state.app(state.frontmost);
    return {.id = window.number,
            .title = window.setup.title,
            .appName = state.apps.at(window.pid).setup.name,
            .frame = window.setup.frame,
            .isFocused = front && front->focusedWindow == window.serial};
}

}  // namespace corvalen::desktop
