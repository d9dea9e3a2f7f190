#pragma once

// The application object's state and the desktop's ways into it. Application code
// never includes this header.

#include <memory>
#include <optional>
#include <vector>

#include "Platform/AppKit/Application.h"
#include "Platform/Views/View.h"

namespace corvalen::appkit {

// Kept with the simulated desktop (desktop::State::application), under its lock.
struct ApplicationState {
    std::weak_ptr<NSApplicationDelegate> delegate = {};
    // The policy while the desktop runs no process as the system's own.
    NSApplicationActivationPolicy policy = NSApplicationActivationPolicy::regular;
    bool launched = false;
    bool running = false;
    bool terminated = false;
    // The events being handled, the innermost last.
    std::vector<NSEvent> currentEvents = {};
};

// A key event the user aimed at the system (main thread): the open menus while there
// are any, else the local monitors, then the key window's first responder.
void receive(NSEvent event);

// A mouse event the user aimed at the system (main thread), at a point of the
// bottom-left screen space. The open menus take it while there are any (MenuState.h).
// Else a press goes to the deepest visible view under the pointer in the window
// numbered `window`: it brings an inactive application forward, unless the window is
// a non-activating panel, and makes the window key where it can become key (a panel
// that becomes key only if needed stays as it is); the view acts on it only when the
// window was key or the application active already, or when the view accepts the
// first mouse. A release goes to the view that took its press. Answers the view that
// took the event, if any. What a view does not handle goes up to its superview. While the
// desktop lets title-bar buttons take the mouse, a left press on one of a titled
// window's buttons goes to no view and brings nothing forward: the button acts when the
// release comes up over it (NSWindow::performClose, performMiniaturize, toggleFullScreen).
NSView* receiveMouse(const NSEvent& event, int window);
// The deepest visible view of the window's content that holds the point (window
// coordinates), if any.
NSView* viewAt(NSWindow& window, CGPoint pointInWindow);

// The system's windows came, went, moved or changed their level or their hold on the
// mouse (main thread): the window server learns where each takes the mouse.
void noteWindows();

// The user turned elsewhere since the key status numbered `generation` began (main
// thread): the key window of then gives it up.
void loseKeyFocus(uint64_t generation);

// The system's key window changed (main thread): what the desktop routes keys by.
void noteKeyWindow(const NSWindow* window);

}  // namespace corvalen::appkit
