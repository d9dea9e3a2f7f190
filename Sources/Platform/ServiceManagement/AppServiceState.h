#pragma once

// What launchd holds of the login items, shared by their control
// (Controls/AppServices.h) and ServiceManagement/AppService.h. Application code never
// includes this header.

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/Foundation/Error.h"
#include "Platform/ServiceManagement/AppService.h"

namespace corvalen::services {

struct Service {
    SMAppServiceStatus status = SMAppServiceStatus::notRegistered;
    std::optional<NSError> registerError = std::nullopt;
    std::optional<NSError> unregisterError = std::nullopt;
    int registrations = 0;  // requests, refused ones included
    int unregistrations = 0;
};

struct State {
    std::mutex mutex;
    std::map<std::string, Service> services = {};  // by property list; "" the program itself
};

}  // namespace corvalen::services
