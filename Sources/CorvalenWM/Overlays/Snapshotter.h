#pragma once

// Pictures of windows for the Shelf's cards, through the system's screen capture.
// Without the Screen Recording permission the system is asked, once ever, to prompt
// the user, and nothing is delivered.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Geometry/Geometry.h"
#include "Platform/Graphics/Image.h"

namespace corvalen {

struct Snapshotter {
    // Pictures are at most this many pixels wide; windows are only ever scaled down.
    static constexpr double maximumWidth = 520;
    // No side of a picture is longer, whatever size a window claims.
    static constexpr double largestSide = 16'384;
    // User default: true once the permission was requested here.
    static constexpr const char* askedKey = "askedForScreenRecording";

    using Completion = std::function<void(std::map<uint32_t, CGImageRef>)>;

    // Captures each window of `ids` by itself. `completion` runs at most once, on the
    // main queue, with a picture of every window that could be captured; not at all
    // without the permission or when the capturable windows can't be listed. Main
    // thread; returns at once.
    static void capture(const std::vector<uint32_t>& ids, Completion completion);

    // The picture's size in pixels for a window's frame: the width at most 520 and
    // the aspect kept, each side at least 1 and at most `largestSide`.
    static CGSize pictureSize(CGSize frame);
};

}  // namespace corvalen
