#pragma once

// What the process learns of the system it runs on: the simulated desktop's machine
// (Controls/Desktop.h). Any thread.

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

    NSOperatingSystemVersion operatingSystemVersion() const;
};

}  // namespace corvalen
