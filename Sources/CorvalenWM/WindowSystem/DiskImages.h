#pragma once

// Telling the Finder's windows of mounted disk images (an installer's, say) from its
// other windows: such a window's title is the name of a mounted disk image. The names
// come from the mounted file systems and disk arbitration, scanned at most once every
// 2 seconds however many windows ask. Safe from any thread.

#include <optional>
#include <set>
#include <string>

#include "Platform/Dispatch/Locks.h"

namespace corvalen {

// The names found by the last scan, and when (seconds of the media clock).
struct DiskImageCache {
    struct Scan {
        double at = 0;
        std::set<std::string> names = {};
    };
    NSLock lock;
    std::optional<Scan> cache = std::nullopt;
};

class DiskImages {
public:
    // A scan this old or younger is still good.
    static constexpr double maximumAge = 2.0;

    // Whether `name` is exactly the volume name or the mount folder of a mounted disk image.
    static bool isMounted(const std::string& name);
    // The same with a cache of the caller's own, so tests start from no scan.
    static bool isMounted(DiskImageCache& cache, const std::string& name);

private:
    static std::set<std::string> mountedNames();
};

}  // namespace corvalen
