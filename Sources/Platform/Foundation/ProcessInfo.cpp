#include "Platform/Foundation/ProcessInfo.h"

#include "Platform/Foundation/IdentityState.h"
#include "Platform/Foundation/Installed.h"

namespace corvalen {

NSProcessInfo& NSProcessInfo::processInfo() {
    static NSProcessInfo info;
    return info;
}

NSOperatingSystemVersion NSProcessInfo::operatingSystemVersion() const {
    auto state = InstalledState<identity::State>::current();
    std::lock_guard lock(state->mutex);
    return state->version;
}

}  // namespace corvalen
