#pragma once

// The update framework's recorded calls, shared by the controller and its control
// (Controls/UpdateFramework.h). Application code never includes this header.

#include <mutex>
#include <string>
#include <vector>

namespace corvalen::updates {

struct State {
    std::mutex mutex;
    std::vector<std::string> calls = {};
};

// Adds one call to the installed record.
void record(std::string call);

}  // namespace corvalen::updates
