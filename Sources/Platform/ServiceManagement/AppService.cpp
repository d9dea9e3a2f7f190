/*
 * Keeps login-item services as records in the installed launchd state, keyed by property-list
 * name, with the empty string for the program itself. Each call locks that state and works on its
 * record through withService.
 */
#include "Platform/ServiceManagement/AppService.h"

#include "Platform/Foundation/Installed.h"
#include "Platform/ServiceManagement/AppServiceState.h"

namespace corvalen {

namespace {

// Runs `body` on the service's record under the state's lock.
template <class Body>
auto withService(const std::string& name, Body body) {
    auto state = InstalledState<services::State>::current();
    std::lock_guard lock(state->mutex);
    // operator[] inserts a default record (not registered, no errors) on first use, so even
    // status() creates one.
    return body(state->services[name]);
}

}  // namespace

SMAppService SMAppService::agentServiceWithPlistName(std::string plistName) {
    return SMAppService(std::move(plistName));
}

SMAppService SMAppService::mainAppService() { return SMAppService(""); }

SMAppServiceStatus SMAppService::status() const {
    return withService(name_, [](const services::Service& service) { return service.status; });
}

std::optional<NSError> SMAppService::registerAndReturnError() const {
    return withService(name_, [](services::Service& service) {
        // The request is counted even when it is refused. The status becomes enabled only when no
        // error is configured, and a refusal leaves it as it was.
        ++service.registrations;
        if (!service.registerError) service.status = SMAppServiceStatus::enabled;
        return service.registerError;
    });
}

std::optional<NSError> SMAppService::unregisterAndReturnError() const {
    return withService(name_, [](services::Service& service) {
        // Like registration: always counted, and the status is reset only when no unregistration
        // error is configured.
        ++service.unregistrations;
        if (!service.unregisterError) service.status = SMAppServiceStatus::notRegistered;
        return service.unregisterError;
    });
}

}  // namespace corvalen
