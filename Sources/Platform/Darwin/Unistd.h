#pragma once

// The system's own process: its identifier and its user's, as the simulated Mac gives
// them (Controls/Desktop.h: setOwnProcess, setUserID).

#include <sys/types.h>

namespace corvalen {

uid_t getuid();
pid_t getpid();

}  // namespace corvalen
