#pragma once

// The simulated programs and pipes, shared by their control (Controls/Processes.h)
// and Foundation/Process.h. Application code never includes this header.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvalen {

// What one run of a program does.
struct ProcessOutcome {
    int32_t status = 0;
    std::string standardOutput = {};
    std::string standardError = {};
    // Seconds from its start to its exit, when its output is read in time.
    double duration = 0;
};

// One program started, with its arguments.
struct LaunchRecord {
    std::string path = {};
    std::vector<std::string> arguments = {};

    friend bool operator==(const LaunchRecord&, const LaunchRecord&) = default;
};

namespace process {

using Program = std::function<ProcessOutcome(const std::vector<std::string>& arguments)>;

struct State {
    std::mutex mutex;
    std::map<std::string, Program> programs = {};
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

}  // namespace process

}  // namespace corvalen
