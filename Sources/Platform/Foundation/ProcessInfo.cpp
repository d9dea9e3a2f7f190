#include "Platform/Foundation/ProcessInfo.h"

#include "Platform/Desktop/DesktopState.h"

namespace corvalen {

NSProcessInfo& NSProcessInfo::processInfo() {
    static NSProcessInfo info;
    return info;
}

NSOperatingSystemVersion NSProcessInfo::operatingSystemVersion() const {
    desktop::Locked locked;
    return locked->machine.version;
}

}  // namespace corvalen
