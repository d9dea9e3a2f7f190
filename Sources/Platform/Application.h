#pragma once

#include <string>

namespace corvalen {

// Sets the stand-in up for the application process; call it first thing in main(),
// on the thread that will run the main run loop. The program's run library (Tools/run)
// supplies it: the real executor with the calling thread as the main thread, the
// program's bundle identifier (Foundation/Bundle.h), user defaults kept in files, every
// log line also written to standard error, and the simulated desktop the application
// runs on. The folder name is the one the settings would go in on a Mac.
void setUpPlatformForApplication(const std::string& bundleIdentifier, const std::string& folderName);

}  // namespace corvalen
