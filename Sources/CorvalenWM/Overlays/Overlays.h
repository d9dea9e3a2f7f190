#pragma once

// What the passive overlays (focus ring, Workspace badge, one-line notice) share: the
// panel they draw in, the dark capsule behind the badge and the notice, their easing
// curve and fades, and the way they find a display's screen. They live on the main
// thread.

#include <cstdint>
#include <memory>
#include <optional>

#include "CorvalenWM/Displays.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/Layers/Animation.h"
#include "Platform/Layers/Transaction.h"
#include "Platform/Views/StackView.h"
#include "Platform/Views/Window.h"

namespace corvalen {

namespace overlay {

// Can join all Spaces, stationary, outside the window cycle, beside full-screen windows.
inline constexpr unsigned collectionBehavior =
    NSWindowCollectionBehavior::canJoinAllSpaces | NSWindowCollectionBehavior::stationary |
    NSWindowCollectionBehavior::ignoresCycle | NSWindowCollectionBehavior::fullScreenAuxiliary;

// A borderless, non-activating, click-through panel at the floating level that shows on
// every Space; it is ordered front without activating the application and never key.
std::shared_ptr<NSPanel> makePanel(CGRect contentRect);

// A panel `width` wide whose content is the HUD capsule `height` tall (dark whatever the
// system's look, its corner radius half the height), transparent until shown: the
// badge's and the notice's.
std::shared_ptr<NSPanel> makeCapsulePanel(double width, double height);

// How the ring, the badge and the notice ease out as they arrive.
CAMediaTimingFunction easeOut();

// Makes the layer changes of `body` take effect at once, never animated.
template <class Body>
void atOnce(Body body) {
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    body();
    CATransaction::commit();
}

// The screen of a display: the first whose "NSScreenNumber" is the display's id.
std::optional<NSScreen> screen(uint32_t id);

// A global top-left rectangle in the platform's bottom-left screen coordinates, turned
// about the first screen's full height (about the rectangle's own bottom without screens).
CGRect screenRect(CGRect rect);

// The display's screen when it has one, else the main screen, else the first screen.
std::optional<NSScreen> screenOrMain(const std::optional<Display>& display);

// The user's Reduce Motion setting, read afresh at every call.
bool reduceMotion();

// Orders the panel front and fades it in over `seconds` on the ease-out curve (at once
// under Reduce Motion), gliding to `frame` as well when one is given.
void fadeIn(const std::shared_ptr<NSPanel>& panel, double seconds,
            std::optional<CGRect> frame = std::nullopt);

// Fades the panel to alpha 0 over `seconds` and orders it out, unless it was shown
// again meanwhile.
void fadeOut(const std::shared_ptr<NSPanel>& panel, double seconds);

}  // namespace overlay

}  // namespace corvalen
