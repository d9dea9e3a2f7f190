#pragma once

// TEST CONTROL: not for application code.
//
// The update framework's calls, recorded for the life of the object (the newest
// one alive is in force), in order:
//
//     UpdateFramework updates;
//     ... make the controller, choose "Check for Updates…" ...
//     updates.calls() == {"init(startingUpdater: true, updaterDelegate: nil, userDriverDelegate: nil)",
//                         "startUpdater", "checkForUpdates: without a sender"}

#include <string>
#include <vector>

#include "Platform/Foundation/Installed.h"

namespace corvalen {

namespace updates {
struct State;
}

class UpdateFramework {
public:
    UpdateFramework();
    ~UpdateFramework();
    UpdateFramework(const UpdateFramework&) = delete;
    UpdateFramework& operator=(const UpdateFramework&) = delete;

    std::vector<std::string> calls() const;

private:
    StateInstallation<updates::State> installation;
};

}  // namespace corvalen
