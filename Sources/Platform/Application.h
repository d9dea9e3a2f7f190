#pragma once

#include <string>

namespace corvalen {

// Sets the stand-in up for the application process; call it first thing in main(),
// on the thread that will run the main run loop:
//   - the real executor, with the calling thread as the main thread;
//   - the program's bundle identifier (Foundation/Bundle.h);
//   - user defaults kept in files under $XDG_CONFIG_HOME/<folderName>/;
//   - every log line also written to standard error.
// Then main() runs RunLoop::main().run().
void setUpPlatformForApplication(const std::string& bundleIdentifier, const std::string& folderName);

}  // namespace corvalen
