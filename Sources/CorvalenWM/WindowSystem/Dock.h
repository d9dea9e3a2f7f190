#pragma once

// Which application's Dock icon lies under a point, read through the Dock's
// Accessibility tree. Keeps no state and may run on any queue; the tiler calls it off
// the main thread, since the Dock may be slow to answer.

#include <optional>
#include <string>
#include <string_view>

#include "Geometry/Geometry.h"
#include "Platform/AX/Accessibility.h"
#include "Platform/AppKit/RunningApplications.h"

namespace corvalen {

struct Dock {
    Dock() = delete;

    static constexpr std::string_view bundleID = "com.apple.dock";
    static constexpr std::string_view applicationItem = "AXApplicationDockItem";

    // The bundle location (a URL text, "file:///Applications/Mail.app/") of the
    // application whose Dock icon lies under `point` (global top-left coordinates);
    // none for anything else: a folder, the Trash, the background, no Dock.
    static std::optional<std::string> app(CGPoint point);

    // The Dock process that runs now: the first one listed that has not terminated (a
    // Dock that just quit may linger in the workspace's list while a new one starts).
    static std::optional<NSRunningApplication> running();

private:
    // What the walk up from the element under the point met: nothing (absent), or an
    // application item, which decides with its URL or none.
    using Walk = std::optional<std::optional<std::string>>;

    static Walk hitAt(CGPoint point);
    static std::optional<std::string> scan(CGPoint point);
    // The element's "AXURL" when it holds a URL.
    static std::optional<std::string> url(const AXUIElement& element);
};

}  // namespace corvalen
