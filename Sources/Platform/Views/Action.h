#pragma once

// Sending actions, as controls and menu items do when used. An action with a
// target goes to that target; one without a target (or whose target is gone) goes
// where the platform sends it: the key window's first responder and the responders
// after it (its superviews, the window), then the receiver the application object
// installs (the application itself answers "terminate:", then its delegate); until
// one is installed, nothing after the window.

#include <functional>
#include <memory>
#include <string_view>

#include "Platform/Foundation/Object.h"

namespace corvalen {

// The object that performs `selector` when sent to `target` (held weakly, as the
// platform holds targets), or null when nothing would.
NSObject* actionTarget(std::string_view selector, const std::weak_ptr<NSObject>& target);

// Runs `selector` of the object that performs it, with `sender`; false when there
// is none.
bool sendAction(std::string_view selector, const std::weak_ptr<NSObject>& target, NSObject* sender);

// Installs the function that answers the object receiving actions without a target
// (the application object installs one answering itself); an empty function, the
// start value, leaves such actions unanswered. Main thread only.
void setUntargetedActionReceiver(std::function<NSObject*()> receiver);

}  // namespace corvalen
