#pragma once

// How the simulated applications answer Accessibility: the attributes, settable
// attributes and actions of applications, windows and their parts. Every function
// here expects the desktop's lock to be held; timing, failures on demand and the
// record of calls are the platform calls' business.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/AX/AXError.h"
#include "Platform/Desktop/DesktopState.h"

namespace corvalen::desktop {

struct AttributeAnswer {
    AXError error = AXError::success;
    CFTypeRef value = nullptr;
};

// Whether the element still stands for something that can answer.
AXError reachability(State& state, const ElementKey& element);

AttributeAnswer copyAttribute(State& state, const ElementKey& element, std::string_view name, double now);
AXError setAttribute(State& state, const ElementKey& element, std::string_view name, const CFTypeRef& value,
                     double now);
std::pair<AXError, bool> isAttributeSettable(State& state, const ElementKey& element, std::string_view name);
AXError performAction(State& state, const ElementKey& element, std::string_view action);
// The window number of a window element.
std::pair<AXError, uint32_t> windowNumber(State& state, const ElementKey& element);
// The deepest part or the frontmost window under a point (top-left coordinates), of
// any application when asked of the system-wide element, else of that application.
std::pair<AXError, ElementKey> elementAtPosition(State& state, const ElementKey& within, CGPoint point);

}  // namespace corvalen::desktop
