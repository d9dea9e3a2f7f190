#pragma once

// The process's first decision: whether this copy of the application may run at all.
// Only one copy runs per user: a second one waits up to about 3 s for an earlier copy
// to finish quitting, and a copy started by hand while the login item is registered
// hands over to the copy launchd starts. Main thread, before the application object
// exists; the waits block it, as nothing else runs yet.

namespace corvalen {

struct Startup {
    // How often, 0.1 s apart, a second copy looks for the first one to be gone.
    static constexpr int duplicateChecks = 30;
    static constexpr double duplicatePause = 0.1;

    // False when this copy should exit at once (with status 0): another copy still runs,
    // or launchd now runs the agent copy. Writes nothing to the log but the hand-off's
    // own failure.
    static bool thisCopyMayRun();
};

}  // namespace corvalen
