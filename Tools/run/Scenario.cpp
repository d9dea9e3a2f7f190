#include "Tools/run/Scenario.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "CorvalenCore/BundleIdentifier.h"
#include "CorvalenWM/Brand.h"

namespace corvalen::run {

namespace {

std::string madeUpBundleID(const std::string& name) {
    std::string id = "com.example.";
    for (unsigned char c : name)
        if (std::isalnum(c)) id += static_cast<char>(std::tolower(c));
    return id;
}

// Where an application of the user's naming lies: in the Applications folder, a "/" of
// its name written ":" on disk as the Finder does.
std::string madeUpBundlePath(std::string name) {
    std::ranges::replace(name, '/', ':');
    return "/Applications/" + name + ".app";
}

void sleepUntil(std::chrono::steady_clock::time_point start, double seconds) {
    std::this_thread::sleep_until(start + std::chrono::duration<double>(seconds));
}

AppSpec ownProcess() {
    return {.bundleID = std::string(ownBundleIdentifier),
            .name = std::string(Brand::name),
            .policy = NSApplicationActivationPolicy::accessory};
}

// A Mac that has just started: its windows are new ones, whatever their numbers, and
// its boot time tells the system so.
double bootedJustNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

Scenario::Scenario(Desktop& desktop_, bool trusted, const std::optional<SampleDesktop::Running>& left)
    : desktop(desktop_), restart(left.has_value()) {
    desktop.setTrusted(trusted);
    sample = left ? SampleDesktop::furnish(desktop, ownProcess(), *left)
                  : SampleDesktop::furnish(desktop, ownProcess());
    if (!left) desktop.setBootTime(bootedJustNow());
}

void Scenario::play() {
    if (restart) return;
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

std::optional<int32_t> Scenario::running(const std::string& name) const {
    for (const AppSpec& app : desktop.runningApplications())
        if (app.name == name && app.pid != sample.ownProcess && app.pid != sample.dock) return app.pid;
    return std::nullopt;
}

// An application of the catalogue launches from where it is installed, and opens its
// windows as it does when the workspace launches it.
int32_t Scenario::launchApp(const std::string& name, double answersAfter) {
    if (auto pid = running(name)) return *pid;
    const std::vector<AppSpec> installed = SampleDesktop::installed();
    auto known = std::ranges::find(installed, name, &AppSpec::name);
    AppSpec app =
        known != installed.end()
            ? *known
            : AppSpec{.bundleID = madeUpBundleID(name), .name = name, .bundlePath = madeUpBundlePath(name)};
    app.refusesNotificationsFor = answersAfter;
    return desktop.launch(std::move(app));
}

void Scenario::launch(const std::string& name) {
    desktop.openWindow(launchApp(name, 0), {.frame = {200, 120, 900, 620}, .title = name});
}

bool Scenario::quit(const std::string& name) {
    auto pid = running(name);
    if (pid) desktop.quit(*pid);
    return pid.has_value();
}

SampleDesktop::Running Scenario::left() const { return sample.running(desktop); }

}  // namespace corvalen::run
