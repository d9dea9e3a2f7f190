#pragma once

// TEST CONTROL: not for application code.
//
// The simulated desktop as the screen renderer draws it: its displays in screen order,
// its on-screen windows back to front, the frontmost application's focused window
// marked, and the Dock's items while it runs, each marked running when its
// application is. Render it with ScreenRenderer::render(sceneOf(desktop)).

#include "Platform/Controls/Desktop.h"
#include "Platform/Rendering/ScreenRenderer.h"

namespace corvalen {

ScreenScene sceneOf(Desktop& desktop);

}  // namespace corvalen
