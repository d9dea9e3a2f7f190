/*
 * Each method locks the installed service state's mutex and reads or writes the record of one
 * service name, so test threads and the code under test see the same record. Because lookups use
 * operator[], even the const counters create a default record for a name never seen before.
 */
#include "Platform/Controls/AppServices.h"

#include "Platform/ServiceManagement/AppServiceState.h"

namespace corvalen {

AppServices::AppServices() = default;
AppServices::~AppServices() = default;

void AppServices::setStatus(const std::string& service, SMAppServiceStatus status) {
    std::lock_guard lock(installation.state().mutex);
    // Sets only the status; any counts and scripted errors already recorded for the service stay
    // as they were.
    installation.state().services[service].status = status;
}

void AppServices::failRegister(const std::string& service, std::optional<NSError> error) {
    std::lock_guard lock(installation.state().mutex);
    // Replaces any earlier error for this service, so only the latest one is in force.
    installation.state().services[service].registerError = std::move(error);
}

void AppServices::failUnregister(const std::string& service, std::optional<NSError> error) {
    std::lock_guard lock(installation.state().mutex);
    installation.state().services[service].unregisterError = std::move(error);
}

int AppServices::registrations(const std::string& service) const {
    std::lock_guard lock(installation.state().mutex);
    return installation.state().services[service].registrations;
}

int AppServices::unregistrations(const std::string& service) const {
    std::lock_guard lock(installation.state().mutex);
    return installation.state().services[service].unregistrations;
}

}  // namespace corvalen
