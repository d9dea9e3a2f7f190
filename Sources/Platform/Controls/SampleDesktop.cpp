#include "Platform/Controls/SampleDesktop.h"

#include <string_view>

namespace corvalen {

namespace {

struct SampleApp {
    const char* name;
    const char* bundleID;
    const char* path;
    std::vector<WindowSpec> windows;
};

std::vector<SampleApp> sampleApps() {
    WindowQuirks terminal{.minSize = CGSize{480, 300}};
    return {
        {"Finder",
         "com.apple.finder",
         "/System/Library/CoreServices/Finder.app",
         {{.frame = {60, 80, 820, 520}, .title = "Documents"}}},
        {"Mail",
         "com.apple.mail",
         "/System/Applications/Mail.app",
         {{.frame = {120, 40, 1100, 760}, .title = "Inbox"},
          {.frame = {300, 160, 640, 520}, .title = "New Message"}}},
        {"Safari",
         "com.apple.Safari",
         "/Applications/Safari.app",
         {{.frame = {1500, 60, 1280, 900}, .title = "Start Page", .tabs = 3}}},
        {"Terminal",
         "com.apple.Terminal",
         "/System/Applications/Utilities/Terminal.app",
         {{.frame = {1700, 400, 734, 436}, .title = "zsh", .quirks = terminal}}},
    };
}

// Applications on disk that do not run: a launcher has something to find, in the
// places a Mac keeps them (a vendor's folder, a tool inside Xcode, a second copy on a
// backup volume).
std::vector<AppSpec> installedApps() {
    auto app = [](const char* name, const char* bundleID, const char* path) {
        return AppSpec{.bundleID = bundleID, .name = name, .bundlePath = path};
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

}  // namespace

SampleDesktop SampleDesktop::furnish(Desktop& desktop, AppSpec own) {
    SampleDesktop sample;
    sample.builtIn = desktop.addDisplay({.name = "Built-in Retina Display", .frame = {0, 0, 1440, 900}});
    sample.external = desktop.addDisplay({.name = "Studio Display", .frame = {1440, -180, 1920, 1080}});
    sample.ownProcess = desktop.launch(std::move(own));
    desktop.setOwnProcess(sample.ownProcess);
    std::vector<SampleApp> apps = sampleApps();
    std::vector<DockItemSpec> items;
    for (const SampleApp& app : apps) items.push_back({.name = app.name, .bundlePath = app.path});
    sample.dock = desktop.launchDock(items);
    for (const SampleApp& app : apps) {
        int32_t pid = desktop.launch({.bundleID = app.bundleID, .name = app.name, .bundlePath = app.path});
        sample.apps[app.name] = pid;
        // The desktop first, so that the Finder's own window has its focus.
        if (app.bundleID == std::string_view("com.apple.finder"))
            sample.desktopWindow = desktop.openWindow(pid, WindowSpec::desktop({0, 0, 1440, 900}));
        for (const WindowSpec& window : app.windows)
            sample.windows[app.name].push_back(desktop.openWindow(pid, window));
    }
    for (AppSpec& app : installedApps()) desktop.install(std::move(app));
    desktop.setDefaultBrowser("/Applications/Safari.app");
    desktop.activate(sample.apps.at("Mail"));
    return sample;
}

}  // namespace corvalen
