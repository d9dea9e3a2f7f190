/*
 * Answers the environment, own identifier and system version from the simulated desktop, each read
 * while holding its lock and returned by value.
 */
#include "Platform/Foundation/ProcessInfo.h"

#include "Platform/Desktop/DesktopState.h"

namespace corvalen {

NSProcessInfo& NSProcessInfo::processInfo() {
    // Built once, on first use.
    static NSProcessInfo info;
    return info;
}

std::map<std::string, std::string> NSProcessInfo::environment() const {
    return desktop::Locked()->context.environment;
}

int32_t NSProcessInfo::processIdentifier() const { return desktop::Locked()->ownPid; }

NSOperatingSystemVersion NSProcessInfo::operatingSystemVersion() const {
    return desktop::Locked()->machine.version;
}

}  // namespace corvalen
