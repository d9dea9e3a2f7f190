#include "Tools/run/Scenario.h"

#include <cctype>
#include <thread>

#include "CorvalenCore/BundleIdentifier.h"
#include "CorvalenWM/Brand.h"

namespace corvalen::run {

namespace {

struct KnownApp {
    const char* bundleID;
    const char* path;
};

// Applications of the sample desktop's catalogue launch from where it installed them.
const std::map<std::string, KnownApp>& knownApps() {
    static const std::map<std::string, KnownApp> apps{
        {"Calendar", {"com.apple.iCal", "/System/Applications/Calendar.app"}},
        {"Notes", {"com.apple.Notes", "/System/Applications/Notes.app"}},
        {"Preview", {"com.apple.Preview", "/System/Applications/Preview.app"}},
        {"Maps", {"com.apple.Maps", "/System/Applications/Maps.app"}},
        {"Xcode", {"com.apple.dt.Xcode", "/Applications/Xcode.app"}},
    };
    return apps;
}

std::string madeUpBundleID(const std::string& name) {
    std::string id = "com.example.";
    for (unsigned char c : name)
        if (std::isalnum(c)) id += static_cast<char>(std::tolower(c));
    return id;
}

void sleepUntil(std::chrono::steady_clock::time_point start, double seconds) {
    std::this_thread::sleep_until(start + std::chrono::duration<double>(seconds));
}

}  // namespace

Scenario::Scenario(Desktop& desktop_, bool trusted) : desktop(desktop_) {
    desktop.setTrusted(trusted);
    sample = SampleDesktop::furnish(desktop, {.bundleID = std::string(ownBundleIdentifier),
                                              .name = std::string(Brand::name),
                                              .policy = NSApplicationActivationPolicy::accessory});
    running = sample.apps;
}

void Scenario::play() {
    const auto start = std::chrono::steady_clock::now();
    sleepUntil(start, 0.5);
    desktop.openWindow(launchApp("Calendar", 0), {.frame = {180, 90, 900, 640}, .title = "Calendar"});
    sleepUntil(start, 1.0);
    desktop.openWindow(launchApp("Notes", 0.3), {.frame = {1700, 200, 800, 600}, .title = "Notes"});
    sleepUntil(start, 1.5);
    int32_t preview = launchApp("Preview", 0);
    desktop.openWindows(preview,
                        {{.frame = {240, 120, 700, 560}, .title = "Receipt.pdf"},
                         {.frame = {280, 150, 700, 560}, .title = "Floor plan.pdf"},
                         {.frame = {320, 180, 700, 560}, .title = "Scan.jpeg"}},
                        0.1);
    sleepUntil(start, 2.0);
}

int32_t Scenario::launchApp(const std::string& name, double answersAfter) {
    if (auto found = running.find(name); found != running.end()) return found->second;
    auto known = knownApps().find(name);
    AppSpec app{.bundleID = known != knownApps().end() ? known->second.bundleID : madeUpBundleID(name),
                .name = name,
                .refusesNotificationsFor = answersAfter};
    if (known != knownApps().end()) app.bundlePath = known->second.path;
    return running[name] = desktop.launch(std::move(app));
}

void Scenario::launch(const std::string& name) {
    desktop.openWindow(launchApp(name, 0), {.frame = {200, 120, 900, 620}, .title = name});
}

bool Scenario::quit(const std::string& name) {
    auto found = running.find(name);
    if (found == running.end()) return false;
    desktop.quit(found->second);
    running.erase(found);
    return true;
}

}  // namespace corvalen::run
