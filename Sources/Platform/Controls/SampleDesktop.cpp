#include "Platform/Controls/SampleDesktop.h"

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
    sample.dock = desktop.launch({.bundleID = "com.apple.dock", .name = "Dock",
                                  .policy = NSApplicationActivationPolicy::accessory});
    std::vector<SampleApp> apps = sampleApps();
    // The Dock's list, centred in the band its 70 pt take at the bottom of the first display.
    const double item = 60, width = item * static_cast<double>(apps.size()) + 20;
    const double left = (1440 - width) / 2;
    uint64_t list = desktop.addElement(sample.dock, {.role = "AXList", .frame = CGRect{left, 832, width, 68}});
    for (size_t i = 0; i < apps.size(); ++i) {
        const SampleApp& app = apps[i];
        int32_t pid = desktop.launch({.bundleID = app.bundleID, .name = app.name, .bundlePath = app.path});
        sample.apps[app.name] = pid;
        for (const WindowSpec& window : app.windows) sample.windows[app.name].push_back(desktop.openWindow(pid, window));
        uint64_t dockItem = desktop.addElement(
            sample.dock, {.parent = list, .role = "AXDockItem", .subrole = "AXApplicationDockItem",
                          .frame = CGRect{left + 10 + item * static_cast<double>(i), 836, item, item}});
        desktop.setElementAttribute(dockItem, "AXTitle", app.name);
        desktop.setElementAttribute(dockItem, "AXURL", CFTypeRef::makeURL(std::string("file://") + app.path + "/"));
        sample.dockItems[app.name] = dockItem;
    }
    desktop.activate(sample.apps.at("Mail"));
    return sample;
}

}  // namespace corvalen
