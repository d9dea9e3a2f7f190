#pragma once

// The simulated programs and pipes, shared by their control and Foundation/Process.h.
// Application code never includes this header.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Controls/Processes.h"

namespace corvalen::process {

struct State {
    std::mutex mutex;
    std::map<std::string, Processes::Program> programs = {};
    std::vector<LaunchRecord> launches = {};
};

// The bytes of a pipe: those in it, not read yet, and those its writer still holds
// because they did not fit.
struct Channel {
    std::mutex mutex;
    std::vector<uint8_t> unread = {};
    std::vector<uint8_t> blocked = {};
    bool readerClosed = false;
    // This process's own write end, closed when a program takes the pipe over.
    bool parentHoldsWriteEnd = true;
    // When the last program writing to it exits (media time; its output read in time).
    double writersExit = 0;
};

// One program started by a Process.
struct Run {
    double exit = 0;  // media time, once its output is out
    int32_t status = 0;
    std::vector<std::shared_ptr<Channel>> pipes = {};
};

}  // namespace corvalen::process
