/*
 * Builds script texts that tell a browser, addressed by bundle identifier, to open an address in a
 * new tab or a new window. `newTab` starts from the front window, optionally switches to the
 * window whose top-left corner lies near a given point, adds the tab in the dialect's way, raises
 * that window and activates the browser. Every string put into a script goes through `quoted`.
 */
#include "CorvalenCore/BrowserScript.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace corvalen::BrowserScript {

namespace {

// A string literal of the script language: only backslashes and quotes need escaping.
std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (char character : text) {
        if (character == '\\' || character == '"') result += '\\';
        result += character;
    }
    return result + '"';
}

// Whole screen coordinates, or none for a point no display can hold (the bounds
// must stay far from the ends of the 64-bit range).
std::optional<int64_t> screenCoordinate(double value) {
    // Above 2^53, doubles no longer hold every whole number; this bound also keeps the ±8 below
    // far from overflowing and the cast defined.
    constexpr double limit = 0x1p53;
    double whole = rounded(value);
    if (!std::isfinite(whole) || std::abs(whole) > limit) return std::nullopt;
    return static_cast<int64_t>(whole);
}

std::string windowSearch(CGPoint point) {
    auto x = screenCoordinate(point.x);
    auto y = screenCoordinate(point.y);
    // An empty search leaves `target` as the front window.
    if (!x || !y) return {};
    // Items 1 and 2 of the bounds are the left and top edges, compared strictly, so a point at
    // (100, 50) matches a corner with x from 93 to 107 and y from 43 to 57. The `try` means a
    // scripting error keeps the front window.
    return fmt::format(
        "  try\n"
        "    repeat with w in windows\n"
        "      set b to bounds of w\n"
        "      if (item 1 of b) > {} and (item 1 of b) < {} and (item 2 of b) > {} and "
        "(item 2 of b) < {} then\n"
        "        set target to contents of w\n"
        "        exit repeat\n"
        "      end if\n"
        "    end repeat\n"
        "  end try\n",
        *x - 8, *x + 8, *y - 8, *y + 8);
}

std::string tabLine(Dialect dialect, std::string_view url) {
    switch (dialect) {
        case Dialect::chromium:
            return "  tell target to make new tab with properties {URL:" + quoted(url) + "}\n";
        case Dialect::safari:
            // Safari's new tab is also made its window's current tab.
            return "  tell target to set current tab to (make new tab with properties {URL:" + quoted(url) +
                   "})\n";
    }
    // Reached only for a value outside the enumeration, which adds no tab line.
    return {};
}

std::string windowLines(Dialect dialect, std::string_view url) {
    switch (dialect) {
        case Dialect::chromium:
            // Chromium makes a window and then sets its active tab's address; if that fails, the
            // address opens as a new tab of the front window.
            return "  make new window\n"
                   "  try\n"
                   "    set URL of active tab of front window to " +
                   quoted(url) +
                   "\n"
                   "  on error\n"
                   "    tell front window to make new tab with properties {URL:" +
                   quoted(url) +
                   "}\n"
                   "  end try\n";
        case Dialect::safari: return "  make new document with properties {URL:" + quoted(url) + "}\n";
    }
    return {};
}

}  // namespace

std::string newTab(Dialect dialect, std::string_view bundleID, std::string_view url,
                   std::optional<CGPoint> windowAt) {
    // The `try` around raising the window lets a browser that refuses to reorder its windows still
    // open the tab and activate.
    return "tell application id " + quoted(bundleID) + "\n" + "  set target to front window\n" +
           (windowAt ? windowSearch(*windowAt) : std::string()) + tabLine(dialect, url) +
           "  try\n"
           "    set index of target to 1\n"
           "  end try\n"
           "  activate\n"
           "end tell";
}

std::string newWindow(Dialect dialect, std::string_view bundleID, std::string_view url) {
    return "tell application id " + quoted(bundleID) + "\n" + windowLines(dialect, url) +
           "  activate\n"
           "end tell";
}

}  // namespace corvalen::BrowserScript
