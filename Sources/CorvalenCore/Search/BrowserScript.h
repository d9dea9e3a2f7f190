#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Geometry/Geometry.h"

// Script texts that ask a browser for a new tab or window at an address.
namespace corvalen::BrowserScript {

// The scripting vocabulary a browser understands.
enum class Dialect { chromium, safari };

// Opens `url` in a new tab of the browser window whose top-left corner lies near
// `windowAt` (global coordinates, y downward), else of its front window, then
// raises that window and activates the browser. A point that is no screen
// position (not finite, or far beyond any display) is ignored.
std::string newTab(Dialect dialect, std::string_view bundleID, std::string_view url,
                   std::optional<CGPoint> windowAt);

// Opens `url` in a new browser window and activates the browser.
std::string newWindow(Dialect dialect, std::string_view bundleID, std::string_view url);

}  // namespace corvalen::BrowserScript
