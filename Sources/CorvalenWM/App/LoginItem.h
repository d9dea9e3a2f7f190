#pragma once

// The login item: the application starts at login as a launch agent registered from a
// property list in its own bundle. These operations tell whether another copy of the
// application runs, and hand a copy started by hand over to launchd, which then runs
// the copy it manages; they register and unregister the agent, and keep it pointing at
// the bundle's current place after the user moves the application. Main thread, before
// and after the run loop starts.

#include <cstdint>

#include "Platform/ServiceManagement/AppService.h"

namespace corvalen {

struct LoginItem {
    static constexpr const char* agentLabel = "com.quarnevillet.corvalen.agent";
    static constexpr const char* agentPlist = "com.quarnevillet.corvalen.agent.plist";
    static constexpr const char* launchctl = "/bin/launchctl";
    // How often, 0.1 s apart, the hand-off looks for the copy launchd starts.
    static constexpr int handOffChecks = 65;
    static constexpr double handOffPause = 0.1;
    // The bundle path the agent was last registered from; gone once it is unregistered.
    static constexpr const char* registeredFromKey = "loginItemRegisteredFrom";
    // Set once the first start has tried to register the agent, whatever came of it.
    static constexpr const char* configuredKey = "loginItemConfigured";

    // The launch agent, made on first use.
    static const SMAppService& agent();
    // Whether a live application other than process `pid` has this bundle identifier.
    static bool anotherCopyIsRunning(int32_t pid);
    // Whether launchd started this process as the agent.
    static bool startedByLaunchd();
    // Whether another process runs this very executable file (links resolved).
    static bool anotherProcessRunsThisApp();
    // Asks launchd to start the agent copy; true once that copy runs and this one
    // should quit. Blocks for up to 6.5 s.
    static bool handOff();
    // Registers (on) or unregisters (off) the agent; the stored path follows only a
    // change that succeeded, and a refusal is logged.
    static void set(bool on);
    // At each later start: turns an older login item of the application itself into the
    // agent, and registers the agent again when the application was moved since.
    static void migrate();
};

}  // namespace corvalen
