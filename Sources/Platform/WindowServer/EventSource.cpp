#include "Platform/WindowServer/EventSource.h"

#include <algorithm>

#include "Platform/Clock.h"
#include "Platform/Desktop/DesktopState.h"

namespace corvalen {

double CGEventSourceSecondsSinceLastEventType(CGEventSourceStateID, CGEventType eventType) {
    const double now = CACurrentMediaTime();
    desktop::Locked locked;
    const auto& last = locked->input.lastEvent;
    std::optional<double> at;
    if (eventType == kCGAnyInputEventType) {
        for (const auto& [type, time] : last) at = std::max(at.value_or(time), time);
    } else if (auto found = last.find(eventType); found != last.end()) {
        at = found->second;
    }
    // The media clock counts from the machine's start, so it is the age of "never".
    return at ? std::max(now - *at, 0.0) : now;
}

}  // namespace corvalen
