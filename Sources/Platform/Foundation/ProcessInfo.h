#pragma once

// What the system's own process is told of itself: its environment and its identifier
// (Controls/Desktop.h: setEnvironment, setOwnProcess). Any thread.

#include <cstdint>
#include <map>
#include <string>

namespace corvalen {

class NSProcessInfo {
public:
    static NSProcessInfo& processInfo();

    NSProcessInfo(const NSProcessInfo&) = delete;
    NSProcessInfo& operator=(const NSProcessInfo&) = delete;

    std::map<std::string, std::string> environment() const;
    int32_t processIdentifier() const;

private:
    NSProcessInfo() = default;
};

}  // namespace corvalen
