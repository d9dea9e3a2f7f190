#pragma once

// One window of the simulated desktop as the screen renderer draws it: for the
// desktop's scene (Controls/DesktopScene.h) and for window snapshots.

#include "Platform/Desktop/DesktopState.h"
#include "Platform/Rendering/ScreenRenderer.h"

namespace corvalen::desktop {

// Called with the desktop's lock held.
ScreenScene::Window sceneWindow(State& state, const Window& window);

}  // namespace corvalen::desktop
