#pragma once

// What the simulated Mac and the application's bundle say about themselves,
// shared by their control (Controls/SystemIdentity.h) and the calls that read
// them. Application code never includes this header.

#include <map>
#include <mutex>
#include <string>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CFType.h"
#include "Platform/Foundation/ProcessInfo.h"

namespace corvalen::identity {

struct State {
    std::mutex mutex;
    NSOperatingSystemVersion version{14, 5, 0};
    std::map<std::string, std::string, std::less<>> sysctlTexts{{"kern.osversion", "23F79"}, {"hw.model", "Mac14,2"}};
    CFTypeRef::Dictionary bundleInfo{{"CFBundleIdentifier", std::string(mainBundleIdentifier)},
                                     {"CFBundleShortVersionString", "1.0"},
                                     {"CFBundleVersion", "1"}};
};

}  // namespace corvalen::identity
