#pragma once

// Corvalen replaces Vormik, an earlier tiling application of the same maker. At every
// start, before anything else, the earlier application is stopped so that the two never
// fight over the windows, and its support folder moves into place when Corvalen has
// none; once per user its settings are copied over. Main thread, before the run loop
// starts; the waits block it, as nothing else runs yet.

#include <string>
#include <vector>

namespace corvalen {

struct OldAppID {
    static constexpr const char* bundleIdentifier = "com.trusvaneko.vormik";
    static constexpr const char* agentLabel = "com.trusvaneko.vormik.agent";
    static constexpr const char* launchctlPath = "/bin/launchctl";
    // Set before the settings are copied, so the copy is never tried twice.
    static constexpr const char* carriedOverKey = "carriedOverFromVormik";
    // How long, 0.1 s at a time, the earlier application is given to quit.
    static constexpr int quitChecks = 50;
    static constexpr double quitPause = 0.1;

    // The first thing a start does.
    static void carryOver();
    // Stops the earlier application and its launch agent; whether the agent was loaded.
    static bool stopVormik();
    // Moves an older support folder to Corvalen's when Corvalen has none.
    static void moveSupportFolder();
    // Runs launchctl silenced; whether it ran and exited with 0.
    static bool launchctl(const std::vector<std::string>& arguments);
};

}  // namespace corvalen
