#pragma once

// The kernel's process table, as libproc reads it: the simulated Mac's running
// applications, the system's own process and the processes a test adds
// (Controls/Desktop.h: addProcess, quitAt). Any thread.

#include <cstdint>

namespace corvalen {

// Room for any executable's path.
inline constexpr uint32_t PROC_PIDPATHINFO_MAXSIZE = 4096;
// The least room proc_pidpath takes.
inline constexpr uint32_t PROC_PIDPATHINFO_SIZE = 1024;

// Without a buffer: the number of processes. With one: fills it with as many
// identifiers as fit (`buffersize` is in bytes) and answers how many it wrote.
int proc_listallpids(void* buffer, int buffersize);
// Writes the process's executable path with a terminating zero; answers the path's
// length, or 0 with errno set: ESRCH for no such process, ENOMEM for too small a buffer.
int proc_pidpath(int pid, void* buffer, uint32_t buffersize);

}  // namespace corvalen
