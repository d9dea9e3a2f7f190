#pragma once

// The simulated capture service's state, shared by its control and its calls.
// Application code never includes this header.

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Controls/ScreenCapture.h"

namespace corvalen::capture {

struct State {
    std::mutex mutex;
    bool allowed = false;
    int accessRequests = 0;
    int contentRequests = 0;
    std::optional<std::string> contentFailure = std::nullopt;
    std::set<uint32_t> failingWindows = {};
    std::map<uint32_t, double> delays = {};
    std::vector<CaptureRecord> captures = {};
};

}  // namespace corvalen::capture
