#include "Platform/Controls/SampleDesktop.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace corvalen {

namespace {

// The menu item that opens a new window (Command-N), as the application has it on a
// Mac: its menu in the menu bar, then the items down to it (all but the last open a
// submenu), and the window it opens a moment after it is chosen.
struct NewWindowItem {
    const char* menu;
    std::vector<const char*> path;
    WindowSpec window;
};

struct SampleApp {
    const char* name;
    const char* bundleID;
    const char* path;
    std::vector<WindowSpec> windows;
    std::optional<NewWindowItem> newWindow = std::nullopt;
};

constexpr double newWindowDelay = 0.15;

std::vector<SampleApp> sampleApps() {
    WindowQuirks terminal{.minSize = CGSize{480, 300}};
    return {
        {"Finder",
         "com.apple.finder",
         "/System/Library/CoreServices/Finder.app",
         {{.frame = {60, 80, 820, 520}, .title = "Documents"}},
         NewWindowItem{"File", {"New Finder Window"}, {.frame = {100, 110, 820, 520}, .title = "Recents"}}},
        {"Mail",
         "com.apple.mail",
         "/System/Applications/Mail.app",
         {{.frame = {120, 40, 1100, 760}, .title = "Inbox"},
          {.frame = {300, 160, 640, 520}, .title = "New Message"}}},
        {"Safari",
         "com.apple.Safari",
         "/Applications/Safari.app",
         {{.frame = {1500, 60, 1280, 900}, .title = "Start Page", .tabs = 3}},
         NewWindowItem{"File", {"New Window"}, {.frame = {1540, 100, 1280, 900}, .title = "Start Page"}}},
        {"Terminal",
         "com.apple.Terminal",
         "/System/Applications/Utilities/Terminal.app",
         {{.frame = {1700, 400, 734, 436}, .title = "zsh", .quirks = terminal}},
         NewWindowItem{"Shell",
                       {"New Window", "New Window with Profile \u2013 Basic"},
                       {.frame = {1740, 440, 734, 436}, .title = "zsh", .quirks = terminal}}},
    };
}

// The application's menu bar with its new-window item, for Summon's new-window row and
// Command-N.
void addNewWindowMenu(Desktop& desktop, int32_t pid, const NewWindowItem& item) {
    const uint64_t bar = desktop.addElement(pid, {.role = "AXMenuBar"});
    uint64_t holder = desktop.addElement(pid, {.parent = bar, .role = "AXMenuBarItem"});
    desktop.setElementAttribute(holder, "AXTitle", std::string(item.menu));
    for (size_t depth = 0; depth < item.path.size(); ++depth) {
        const bool last = depth + 1 == item.path.size();
        const uint64_t menu = desktop.addElement(pid, {.parent = holder, .role = "AXMenu"});
        holder = desktop.addElement(pid, {.parent = menu,
                                          .role = "AXMenuItem",
                                          .opensWindow = last ? std::optional(item.window) : std::nullopt,
                                          .opensWindowAfter = newWindowDelay});
        desktop.setElementAttribute(holder, "AXTitle", std::string(item.path[depth]));
        if (last) desktop.setElementAttribute(holder, "AXMenuItemCmdChar", std::string("N"));
    }
}

void addMenus(Desktop& desktop, int32_t pid, const std::string& bundleID) {
    for (const SampleApp& app : sampleApps())
        if (app.bundleID == bundleID && app.newWindow) addNewWindowMenu(desktop, pid, *app.newWindow);
}

}  // namespace

// Applications on disk that do not run: a launcher has something to find, in the
// places a Mac keeps them (a vendor's folder, a tool inside Xcode, a second copy on a
// backup volume).
std::vector<AppSpec> SampleDesktop::installed() {
    auto app = [](const char* name, const char* bundleID, const char* path) {
        return AppSpec{.bundleID = bundleID,
                       .name = name,
                       .bundlePath = path,
                       .reopenWindow = WindowSpec{.frame = {200, 120, 900, 620}, .title = name},
                       .reopenDelay = installedWindowDelay};
    };
    return {
        app("Calendar", "com.apple.iCal", "/System/Applications/Calendar.app"),
        app("Notes", "com.apple.Notes", "/System/Applications/Notes.app"),
        app("Preview", "com.apple.Preview", "/System/Applications/Preview.app"),
        app("Maps", "com.apple.Maps", "/System/Applications/Maps.app"),
        app("System Settings", "com.apple.systempreferences", "/System/Applications/System Settings.app"),
        app("Affinity Designer 2", "com.seriflabs.affinitydesigner2",
            "/Applications/Affinity/Affinity Designer 2.app"),
        app("Xcode", "com.apple.dt.Xcode", "/Applications/Xcode.app"),
        app("Instruments", "com.apple.dt.Instruments",
            "/Applications/Xcode.app/Contents/Applications/Instruments.app"),
        app("Xcode", "com.apple.dt.Xcode", "/Volumes/Backup/Applications/Xcode.app"),
    };
}

namespace {

// As a Mac answers its user: the sample desktop is where scripts/run's user meets it.
void addDisplays(Desktop& desktop, SampleDesktop& sample) {
    desktop.configure({.titleBarButtons = true, .standardKeys = true, .dockShowsRunning = true});
    sample.builtIn = desktop.addDisplay({.name = "Built-in Retina Display", .frame = {0, 0, 1440, 900}});
    sample.external = desktop.addDisplay({.name = "Studio Display", .frame = {1440, -180, 1920, 1080}});
}

void startOwnProcessAndDock(Desktop& desktop, SampleDesktop& sample, AppSpec own) {
    sample.ownProcess = desktop.launch(std::move(own));
    desktop.setOwnProcess(sample.ownProcess);
    std::vector<DockItemSpec> items;
    for (const SampleApp& app : sampleApps()) items.push_back({.name = app.name, .bundlePath = app.path});
    sample.dock = desktop.launchDock(items);
}

void installAll(Desktop& desktop) {
    for (AppSpec& app : SampleDesktop::installed()) desktop.install(std::move(app));
    desktop.setDefaultBrowser("/Applications/Safari.app");
}

}  // namespace

SampleDesktop SampleDesktop::furnish(Desktop& desktop, AppSpec own) {
    SampleDesktop sample;
    addDisplays(desktop, sample);
    startOwnProcessAndDock(desktop, sample, std::move(own));
    for (const SampleApp& app : sampleApps()) {
        int32_t pid = desktop.launch({.bundleID = app.bundleID, .name = app.name, .bundlePath = app.path});
        sample.apps[app.name] = pid;
        addMenus(desktop, pid, app.bundleID);
        // The desktop first, so that the Finder's own window has its focus.
        if (app.bundleID == std::string_view("com.apple.finder"))
            sample.desktopWindow = desktop.openWindow(pid, WindowSpec::desktop({0, 0, 1440, 900}));
        for (const WindowSpec& window : app.windows)
            sample.windows[app.name].push_back(desktop.openWindow(pid, window));
    }
    installAll(desktop);
    desktop.activate(sample.apps.at("Mail"));
    return sample;
}

// The applications keep their pids, so they start before the system's own process,
// which takes a new one as a restarted process does.
SampleDesktop SampleDesktop::furnish(Desktop& desktop, AppSpec own, const Running& running) {
    SampleDesktop sample;
    addDisplays(desktop, sample);
    desktop.setBootTime(running.bootTime);
    std::map<int32_t, std::string> names;
    for (const Running::App& app : running.apps) {
        const int32_t pid = desktop.launch(app.setup);
        names[pid] = app.setup.name;
        if (app.setup.bundleID) addMenus(desktop, pid, *app.setup.bundleID);
        sample.apps.try_emplace(app.setup.name, pid);
    }
    startOwnProcessAndDock(desktop, sample, std::move(own));
    for (const Running::Window& window : running.windows) {
        const uint32_t number = desktop.openWindow(window.pid, window.setup, window.number);
        if (number == 0) continue;
        if (window.setup.layer < 0)
            sample.desktopWindow = number;
        else
            sample.windows[names[window.pid]].push_back(number);
    }
    // In the order they opened, as on a fresh desktop.
    for (auto& [name, numbers] : sample.windows) std::ranges::sort(numbers);
    installAll(desktop);
    for (const Running::App& app : running.apps)
        if (app.hidden) desktop.hide(*app.setup.pid);
    if (names.contains(running.frontmost)) desktop.activate(running.frontmost);
    return sample;
}

SampleDesktop::Running SampleDesktop::running(const Desktop& desktop) const {
    Running running{.frontmost = 0, .bootTime = desktop.bootTime()};
    const int32_t front = desktop.frontmost();
    std::map<uint32_t, int32_t> owners;
    for (AppSpec& app : desktop.runningApplications()) {
        const int32_t pid = *app.pid;
        if (pid == ownProcess || pid == dock) continue;
        for (uint32_t number : desktop.windowNumbers(pid)) owners[number] = pid;
        app.refusesNotificationsFor = 0;  // long started by now
        running.apps.push_back({.setup = std::move(app), .hidden = desktop.isHidden(pid)});
        if (front == pid) running.frontmost = pid;
    }
    std::vector<uint32_t> order = desktop.windowOrder();
    for (auto number = order.rbegin(); number != order.rend(); ++number) {
        auto owner = owners.find(*number);
        std::optional<WindowSpec> setup = desktop.window(*number);
        if (owner == owners.end() || !setup) continue;
        // A window starts again as it stands: out of full screen, on the Space it shows on.
        if (auto windowed = desktop.frameAfterFullScreen(*number)) setup->frame = *windowed;
        setup->fullScreen = false;
        setup->appearsAfter = 0;
        if (setup->spaces && !setup->spaces->empty()) setup->spaces.reset();
        running.windows.push_back({.pid = owner->second, .number = *number, .setup = std::move(*setup)});
    }
    return running;
}

}  // namespace corvalen
