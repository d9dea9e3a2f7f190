#pragma once

// The attached displays as the tiler sees them: fresh snapshots in the global top-left
// coordinates that Accessibility reads and writes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Geometry/Geometry.h"

namespace corvalen {

class NSScreen;

struct Display {
    uint32_t id = 0;
    // Keys layouts and placements; "display-<id>" when the window server gives none.
    std::string uuid = {};
    std::string name = {};
    CGRect frame = {};
    CGRect visible = {};
    // The first screen of the platform's list, which holds the origin of its coordinates.
    bool isMain = false;

    friend bool operator==(const Display&, const Display&) = default;

    // The displays attached now, in the platform's screen order; nothing is cached.
    static std::vector<Display> current();

    // One point inside the lower-right corner of the right-most display (the lowest of
    // equally right ones), where a parked window lies almost wholly out of sight.
    static CGPoint hidingSpot(const std::vector<Display>& displays);
};

// Whether some display shows more of the rectangle than a 40 pt sliver both ways (or all
// of it along an edge no longer than that). A parked window shows no more than a sliver.
bool inSight(const CGRect& frame, const std::vector<Display>& displays);

// The display a screen shows: the number its "NSScreenNumber" holds; none without one.
std::optional<uint32_t> displayID(const NSScreen& screen);

// A rectangle turned between the platform's bottom-left space and the global top-left
// one, either way, about `height`: the full height of the first screen.
CGRect flipped(const CGRect& rect, CGFloat height);

// Whether the origins and sizes agree within the tolerance (inclusive); NaN never does.
bool isClose(const CGRect& rect, const CGRect& other, CGFloat tolerance);

}  // namespace corvalen
