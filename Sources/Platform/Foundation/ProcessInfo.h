#pragma once

// What the system's own process learns of itself and of the system it runs on: its
// environment, its identifier and the system's version, all the simulated desktop's
// (Controls/Desktop.h: setEnvironment, setOwnProcess, setOperatingSystem). Any thread.

#include <cstdint>
#include <map>
#include <string>

namespace corvalen {

struct NSOperatingSystemVersion {
    long majorVersion = 0;
    long minorVersion = 0;
    long patchVersion = 0;

    friend bool operator==(const NSOperatingSystemVersion&, const NSOperatingSystemVersion&) = default;
};

class NSProcessInfo {
public:
    static NSProcessInfo& processInfo();

    NSProcessInfo(const NSProcessInfo&) = delete;
    NSProcessInfo& operator=(const NSProcessInfo&) = delete;

    std::map<std::string, std::string> environment() const;
    int32_t processIdentifier() const;
    NSOperatingSystemVersion operatingSystemVersion() const;

private:
    NSProcessInfo() = default;
};

}  // namespace corvalen
