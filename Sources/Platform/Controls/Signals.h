#pragma once

// TEST CONTROL: not for application code.
//
// Sends a real signal to this process, as `kill` from another process would, and
// hands it to the dispatch signal sources watching it: under the deterministic
// executor their handlers then run as the test drives the queues. A signal the
// process does not ignore or handle ends it, as it would on the platform.
//
//     Signals::raise(SIGTERM);
//     platform.dispatch.runUntilIdle();       // the source's handler runs on its queue

namespace corvalen::Signals {

void raise(int signal);

}  // namespace corvalen::Signals
