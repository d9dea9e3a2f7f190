#pragma once

// TEST CONTROL: not for application code.
//
// A desktop furnished as a Mac in use, for the demo and for tests that want a busy
// screen: a 1440 x 900 built-in display with a 1920 x 1080 display to its right, the
// Dock along the bottom of the first with an item per application (Desktop::launchDock),
// the system's own process (launched as `own` describes it, the one the system runs
// as), and Finder, Mail, Safari and Terminal with a few windows each; Terminal's window
// will not shrink below 480 x 300. The Finder also shows the desktop of the built-in
// display (WindowSpec::desktop), which is not among its `windows`. Safari is the default
// browser; Calendar, Notes, Preview, Maps, System Settings, an application in a vendor's
// folder, Xcode with Instruments inside it and a second Xcode on the volume "Backup" are
// installed but not running. Each installed application opens one standard window,
// titled with its name, `installedWindowDelay` seconds after it is launched. Finder,
// Safari and Terminal have the menu item that opens a new window, with Command-N (File ›
// "New Finder Window", File › "New Window", Shell › "New Window" › "New Window with
// Profile – Basic"). The desktop answers a user as a Mac does (Desktop::configure, every
// DesktopBehaviour choice on): title-bar buttons, the standard keys, the running applications
// in the Dock.
//
// The same Mac after the system under test alone restarted: `running` reads the other
// applications as they run now, and `furnish` with it starts them again with their pids,
// their windows' numbers, frames and titles and their order on screen.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Controls/Desktop.h"

namespace corvalen {

struct SampleDesktop {
    static constexpr double installedWindowDelay = 0.4;

    // The applications other than the system's own process and the Dock, as they run.
    struct Running {
        struct App {
            AppSpec setup = {};  // with its pid
            bool hidden = false;
        };
        struct Window {
            int32_t pid = 0;
            uint32_t number = 0;
            WindowSpec setup = {};
        };
        std::vector<App> apps = {};
        std::vector<Window> windows = {};  // back to front
        int32_t frontmost = 0;
        double bootTime = 0;
    };

    uint32_t builtIn = 0;
    uint32_t external = 0;
    int32_t ownProcess = 0;
    int32_t dock = 0;
    uint32_t desktopWindow = 0;
    std::map<std::string, int32_t> apps;                   // by name
    std::map<std::string, std::vector<uint32_t>> windows;  // by application name

    static SampleDesktop furnish(Desktop& desktop, AppSpec own);
    // The displays, the Dock and the installed applications as above, with the
    // applications of `running` instead of the sample's own.
    static SampleDesktop furnish(Desktop& desktop, AppSpec own, const Running& running);

    // What `furnish` installs, in that order.
    static std::vector<AppSpec> installed();
    Running running(const Desktop& desktop) const;
};

}  // namespace corvalen
