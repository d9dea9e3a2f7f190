#pragma once

// What tests and the demo describe when they furnish the simulated desktop
// (through Controls/Desktop.h): displays, applications and windows, and the ways
// real applications misbehave. Part of the desktop's state: the stand-in and its
// controls see it, application code never does.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "Geometry/Geometry.h"
#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Foundation/CFType.h"
#include "Platform/WindowServer/WindowServer.h"

namespace corvalen {

// How far the desktop answers a user at it beyond what its controls and the
// Accessibility calls do: each is off unless the set-up turns it on (the sample desktop
// does, for scripts/run; the sessions and most tests drive the desktop without them).
struct DesktopBehaviour {
    // A left click on a window's close, minimize or zoom button acts as on a Mac: it
    // closes the window, minimizes it, or takes it full screen (and back) where it can
    // be resized.
    bool titleBarButtons = false;
    // The front application answers Command-N (its menu item with that key, when it has
    // one), -W (closes its focused window), -M (minimizes it), -H (hides it) and -Q
    // (quits, but for the Finder) when they reach it.
    bool standardKeys = false;
    // Every running regular application not kept in the Dock gets an item after the
    // kept ones, past a separator, for as long as it runs.
    bool dockShowsRunning = false;
};

struct DisplaySpec {
    std::string name = "Built-in Display";
    // The whole screen in the platform's bottom-left coordinates: the first display's
    // lower-left corner is the origin, y grows upward.
    CGRect frame = {0, 0, 1440, 900};
    // Absent: the frame less a 25 pt menu bar at the top and, on the first display,
    // the 70 pt band of the Dock (at the bottom unless the Dock moved).
    std::optional<CGRect> visibleFrame = std::nullopt;
    // Absent: the next free number from 1.
    std::optional<uint32_t> id = std::nullopt;
    // Absent: one is made from the number. A display without one is made with hasUUID
    // false; text that is no UUID counts as none.
    std::optional<std::string> uuid = std::nullopt;
    bool hasUUID = true;
    // "NSScreenNumber" in the screen's device description: null for the display's
    // number; hasScreenNumber false leaves it out.
    CFTypeRef screenNumber = nullptr;
    bool hasScreenNumber = true;
    int spaces = 1;
};

// Buttons among a window's children, each present or not.
struct WindowButtons {
    bool close = true;
    bool minimize = true;
    bool zoom = true;
    bool minimizeEnabled = true;
    bool defaultButton = false;
    bool cancelButton = false;
};

// How an application treats writes to its window's frame.
struct WindowQuirks {
    std::optional<CGSize> minSize = std::nullopt;
    std::optional<CGSize> maxSize = std::nullopt;
    // The application keeps its size whatever it is asked.
    bool keepsSize = false;
    // The application keeps the window's origin inside this rectangle.
    std::optional<CGRect> originBounds = std::nullopt;
    // Writes are answered at once but take effect this many seconds later.
    double writeDelay = 0;
    // After each write this many reads of position or size still see the old frame.
    int staleReads = 0;
};

struct WindowSpec {
    // Global top-left coordinates, as Accessibility reads them.
    CGRect frame = {100, 100, 800, 600};
    std::string title = "Untitled";
    std::optional<std::string> role = "AXWindow";
    std::optional<std::string> subrole = "AXStandardWindow";
    std::optional<std::string> identifier = std::nullopt;
    bool modal = false;
    bool minimized = false;
    bool fullScreen = false;
    int tabs = 0;
    WindowButtons buttons = {};
    int layer = 0;
    bool resizable = true;
    // Absent: the current Space of the display under the window's centre.
    std::optional<std::set<uint64_t>> spaces = std::nullopt;
    // False: the window's element gives no window number.
    bool reportsNumber = true;
    // The number its element gives instead of its own (0, say); the window list and the
    // controls still know it by its own.
    std::optional<uint32_t> reportedNumber = std::nullopt;
    WindowQuirks quirks = {};
    // Seconds after it opens before it shows on screen (it is in "AXWindows" at once).
    double appearsAfter = 0;

    // The Finder's desktop: below every window, on every Space, never in "AXWindows";
    // the window server lists it on screen.
    static WindowSpec desktop(CGRect frame) {
        return {.frame = frame,
                .title = "",
                .subrole = std::nullopt,
                .buttons = {false, false, false},
                .layer = kCGDesktopIconWindowLevel,
                .spaces = std::set<uint64_t>{}};
    }
};

struct AppSpec {
    std::optional<std::string> bundleID = std::nullopt;
    std::string name = "App";
    NSApplicationActivationPolicy policy = NSApplicationActivationPolicy::regular;
    std::optional<std::string> bundlePath = std::nullopt;
    // Absent: the next free number from 501.
    std::optional<int32_t> pid = std::nullopt;
    bool finishedLaunching = true;
    // Seconds every Accessibility call to the application takes.
    double latency = 0;
    // For its first seconds the application answers -25204 to every registration of a
    // notification, as one does while it starts up.
    double refusesNotificationsFor = 0;
    // The window it opens `reopenDelay` seconds after it is launched or asked to open
    // (its Dock item clicked, NSWorkspace::openApplication) while it shows none, as a
    // Mac application opens a new document's window. Absent: it opens none.
    std::optional<WindowSpec> reopenWindow = std::nullopt;
    double reopenDelay = 0.3;
    bool hasIcon = true;
    // The name the Finder shows for the bundle (FileManager::displayName); absent: the
    // bundle's file name.
    std::optional<std::string> localizedName = std::nullopt;
    // Opening the installed application fails with this description.
    std::optional<std::string> launchError = std::nullopt;
    // Seconds it takes to quit once asked to terminate.
    double quitDelay = 0;
};

// A process that is no application of the workspace's lists: a command-line program,
// or a copy of an application starting or quitting. Media times; absent for always.
struct ProcessSpec {
    std::optional<int32_t> pid = std::nullopt;  // absent: the next free number
    std::string path = {};                      // its executable
    std::optional<double> startsAt = std::nullopt;
    std::optional<double> endsAt = std::nullopt;
};

// One item of the Dock's list.
struct DockItemSpec {
    std::string name = {};
    std::string bundlePath = {};  // "/Applications/Mail.app"; the item's "AXURL" names it
    std::string subrole = "AXApplicationDockItem";

    bool operator==(const DockItemSpec&) const = default;
};

enum class OverviewKind { allWindows, frontWindows, desktop };

enum class MouseButton { left, right };

// A part of an application that is not a window: the Dock's lists and items, a menu
// bar and its menus. `parent` 0 hangs it on the application itself.
struct ElementSpec {
    uint64_t parent = 0;
    std::string role = "AXGroup";
    std::optional<std::string> subrole = std::nullopt;
    // Top-left coordinates; a part with a frame can be hit at a point.
    std::optional<CGRect> frame = std::nullopt;
    bool enabled = true;
    // Pressing the part ("AXPress") opens this window, as a New Window menu item does,
    // `opensWindowAfter` seconds later.
    std::optional<WindowSpec> opensWindow = std::nullopt;
    double opensWindowAfter = 0;
};

}  // namespace corvalen
