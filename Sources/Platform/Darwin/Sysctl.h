#pragma once

// The kernel's system information by name, as sysctlbyname answers it: "kern.boottime"
// (a timeval of 16 bytes: 64-bit seconds since 1970, 32-bit microseconds, padding),
// "kern.osversion" and "hw.model" (texts with their terminating zero). Any thread.

#include <cstddef>
#include <cstdint>

namespace corvalen {

// The platform's time value: 16 bytes with the padding.
struct timeval {
    int64_t tv_sec = 0;
    int32_t tv_usec = 0;
};
static_assert(sizeof(timeval) == 16);

// Copies the value into `oldp` when its `*oldlenp` bytes hold it, and sets `*oldlenp` to
// the bytes written (to the bytes needed when `oldp` is null). Answers 0, or -1 with
// errno set: ENOENT for an unknown name, ENOMEM for too small a buffer, EPERM for a write.
int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, const void* newp, size_t newlen);

}  // namespace corvalen
