#pragma once

// TEST CONTROL: not for application code.
//
// What launchd holds of the login items behind ServiceManagement/AppService.h,
// installed for the life of the object (the newest one alive is in force). Services are
// named by their property list, the program's own by AppServices::mainApp.
//
//     AppServices services;
//     services.setStatus(AppServices::mainApp, SMAppServiceStatus::enabled);  // an older login item
//     services.failRegister("com.example.agent.plist",
//                           NSError{"SMAppServiceErrorDomain", 1, "Operation not permitted"});
//     ... services.registrations("com.example.agent.plist") ...

#include <optional>
#include <string>

#include "Platform/Foundation/Installed.h"
#include "Platform/ServiceManagement/AppService.h"

namespace corvalen {

namespace services {
struct State;
}

class AppServices {
public:
    static constexpr const char* mainApp = "";

    AppServices();
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    void setStatus(const std::string& service, SMAppServiceStatus status);
    // Every later request of the kind fails with the error, until none is given.
    void failRegister(const std::string& service, std::optional<NSError> error);
    void failUnregister(const std::string& service, std::optional<NSError> error);
    // The requests made so far, refused ones included.
    int registrations(const std::string& service) const;
    int unregistrations(const std::string& service) const;

private:
    StateInstallation<services::State> installation;
};

}  // namespace corvalen
