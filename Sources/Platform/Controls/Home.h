#pragma once

// TEST CONTROL: not for application code.
//
// The folder the file manager answers as the user's home (Foundation/FileManager.h),
// never this machine's own home:
//     TemporaryHome home;             // a fresh temporary folder, made on first use and
//                                     // removed with the object (TestPlatform holds one)
//     setHome("build/run/home");      // the demo's folder: made when missing, kept
// Without either, the home is a temporary folder made on first use and removed when
// the process ends.

#include <filesystem>

#include "Platform/Foundation/HomeFolder.h"
#include "Platform/Foundation/Installed.h"

namespace corvalen {

// Sets the home folder of the home in force.
void setHome(std::filesystem::path folder);

class TemporaryHome {
public:
    TemporaryHome() = default;

    std::filesystem::path folder() const { return installation_.state().folder(); }

private:
    StateInstallation<HomeFolder> installation_;
};

}  // namespace corvalen
