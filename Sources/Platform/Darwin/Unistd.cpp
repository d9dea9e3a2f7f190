/*
 * Each call reads one field of the desktop state under a fresh lock.
 */
#include "Platform/Darwin/Unistd.h"

#include "Platform/Desktop/DesktopState.h"

namespace corvalen {

uid_t getuid() { return desktop::Locked()->context.uid; }

pid_t getpid() { return desktop::Locked()->ownPid; }

}  // namespace corvalen
