#pragma once

// One Accessibility call crossing over to a simulated application: it takes the
// application's latency on the caller's clock, fails after the messaging timeout when
// the application hangs, fails on demand, and is recorded in the trail. The answer is
// computed under the desktop's lock; notifications it causes are posted after.

#include <functional>
#include <optional>
#include <string>

#include "Platform/Desktop/DesktopState.h"

namespace corvalen::desktop {

struct CallRequest {
    AXCallKind kind = AXCallKind::copyAttribute;
    ElementKey element = {};
    std::string name = {};
    CFTypeRef value = nullptr;
    double timeout = 0;              // the element's own messaging timeout; 0 for the default
    bool reachesApplication = true;  // false: answered in this process, without latency
};

// Runs `body` as the application's answer; returns its result, or the failure.
AXError call(State& state, const CallRequest& request,
             const std::function<AXError(State&, double now)>& body);

// The messaging timeout in force for an element whose own is `own` (0: none set).
double effectiveTimeout(const State& state, double own);

}  // namespace corvalen::desktop
