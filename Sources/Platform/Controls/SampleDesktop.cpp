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
        {"Finder", "com.apple.finder", "/System/Library/CoreServices/Finder.app",
         {{.frame = {60, 80, 820, 520}, .title = "Documents"}}},
        {"Mail", "com.apple.mail", "/System/Applications/Mail.app",
         {{.frame = {120, 40, 1100, 760}, .title = "Inbox"},
          {.frame = {300, 160, 640, 520}, .title = "New Message"}}},
        {"Safari", "com.apple.Safari", "/Applications/Safari.app",
         {{.frame = {1500, 60, 1280, 900}, .title = "Start Page", .tabs = 3}}},
        {"Terminal", "com.apple.Terminal", "/System/Applications/Utilities/Terminal.app",
         {{.frame = {1700, 400, 734, 436}, .title = "zsh", .quirks = terminal}}},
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
        for (const WindowSpec& window : app.windows) sample.windows[app.name].push_back(desktop.openWindow(pid, window));
    }
    desktop.activate(sample.apps.at("Mail"));
    return sample;
}

}  // namespace corvalen
