#pragma once

// Opening a web address in a new tab or window of the user's browser by running the
// browser's script (CorvalenCore/BrowserScript.h) through the system's script
// runner, off the main thread.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "CorvalenCore/BrowserScript.h"
#include "Geometry/Geometry.h"

namespace corvalen {

struct Browsers {
    static constexpr std::string_view scriptRunner = "/usr/bin/osascript";

    // The browsers that can be scripted, by bundle identifier (exact, case-sensitive).
    static const std::map<std::string, BrowserScript::Dialect>& dialects();

    // Opens `url` (its absolute text) in a new tab of the browser's window whose
    // top-left corner is at `windowAt` (global top-left coordinates), or in a new window
    // without a point. Main thread; returns at once. `completion` runs once, on the main
    // queue, with whether the script ran and ended with status 0; for a browser that
    // can't be scripted it runs with false at once, before `open` returns. A failure
    // is logged with the runner's error text.
    static void open(std::string_view url, const std::string& bundleID, std::optional<CGPoint> windowAt,
                     std::function<void(bool)> completion);
};

}  // namespace corvalen
