#pragma once

// Login items through ServiceManagement: a launch agent from a property list in the
// program's bundle, or the program itself (the older way). What launchd reports and
// refuses comes from Controls/AppServices.h; without it every service starts out not
// registered and every request succeeds. Main thread, as the system uses it.

#include <optional>
#include <string>

#include "Platform/Foundation/Error.h"

namespace corvalen {

enum class SMAppServiceStatus { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

class SMAppService {
public:
    // The agent that the property list of that name in the bundle's LaunchAgents
    // folder describes.
    static SMAppService agentServiceWithPlistName(std::string plistName);
    // The program itself, started at login.
    static SMAppService mainAppService();

    SMAppServiceStatus status() const;
    // A registration enables the service, an unregistration ends it; each answers the
    // failure when launchd refused.
    std::optional<NSError> registerAndReturnError() const;
    std::optional<NSError> unregisterAndReturnError() const;

private:
    explicit SMAppService(std::string name) : name_(std::move(name)) {}
    std::string name_;  // the property list's; empty for the program itself
};

}  // namespace corvalen
