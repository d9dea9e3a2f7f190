#pragma once

// The application object's state and the desktop's ways into it. Application code
// never includes this header.

#include <memory>
#include <optional>
#include <vector>

#include "Platform/AppKit/Application.h"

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

// A key event the user aimed at the system (main thread): the local monitors, then
// the key window's first responder.
void receive(NSEvent event);

// The user turned elsewhere since the key status numbered `generation` began (main
// thread): the key window of then gives it up.
void loseKeyFocus(uint64_t generation);

// The system's key window changed (main thread): what the desktop routes keys by.
void noteKeyWindow(const NSWindow* window);

}  // namespace corvalen::appkit
