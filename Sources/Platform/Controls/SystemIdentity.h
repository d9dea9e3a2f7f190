#pragma once

// TEST CONTROL: not for application code.
//
// What the simulated Mac and the application's bundle say about themselves, for
// the life of the object (the newest one alive is in force). Without one, and
// until changed: macOS 14.5 with "kern.osversion" "23F79" and "hw.model"
// "Mac14,2", and a bundle with the application's identifier, version "1.0" and
// build "1".
//
//     SystemIdentity identity;
//     identity.setOperatingSystemVersion({15, 1, 0});
//     identity.setSysctlText("hw.model", std::nullopt);        // the key is missing
//     identity.setBundleValue("CFBundleShortVersionString", std::nullopt);
//     identity.setBundleValue("CFBundleVersion", 45);           // a number, not text

#include <optional>
#include <string>

#include "Platform/Foundation/CFType.h"
#include "Platform/Foundation/Installed.h"
#include "Platform/Foundation/ProcessInfo.h"

namespace corvalen {

namespace identity {
struct State;
}

class SystemIdentity {
public:
    SystemIdentity();
    ~SystemIdentity();
    SystemIdentity(const SystemIdentity&) = delete;
    SystemIdentity& operator=(const SystemIdentity&) = delete;

    void setOperatingSystemVersion(NSOperatingSystemVersion version);
    // None removes the key.
    void setSysctlText(const std::string& name, std::optional<std::string> value);
    void setBundleValue(const std::string& key, std::optional<CFTypeRef> value);

private:
    StateInstallation<identity::State> installation;
};

}  // namespace corvalen
