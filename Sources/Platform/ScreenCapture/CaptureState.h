#pragma once

// The simulated capture service's state, shared by its control
// (Controls/ScreenCapture.h) and its calls. Application code never includes this header.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvalen {

// One screenshot asked for, with its configuration.
struct CaptureRecord {
    uint32_t window = 0;
    int width = 0;
    int height = 0;
    bool showsCursor = true;
    bool ignoresShadow = false;

    friend bool operator==(const CaptureRecord&, const CaptureRecord&) = default;
};

namespace capture {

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

}  // namespace capture

}  // namespace corvalen
