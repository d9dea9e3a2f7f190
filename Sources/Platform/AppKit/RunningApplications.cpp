#include "Platform/AppKit/RunningApplications.h"

#include <mutex>

#include "Platform/Desktop/DesktopState.h"
#include "Platform/Views/AccessibilityDisplay.h"

namespace corvalen {

namespace {

// Reads a property of the application under the desktop's lock; `fallback` when the
// desktop never knew the process.
template <class T, class Read>
T read(int32_t pid, T fallback, Read property) {
    desktop::Locked locked;
    desktop::State& s = *locked;
    desktop::App* app = s.app(pid);
    return app ? property(*app) : fallback;
}

// Asks the running application for a change; false when it is not running.
template <class Change>
bool ask(int32_t pid, Change change) {
    return desktop::changeApp(*desktop::current(), pid, change);
}

}  // namespace

std::optional<NSRunningApplication> NSRunningApplication::withProcessIdentifier(int32_t pid) {
    if (!read(pid, false, [](const desktop::App&) { return true; })) return std::nullopt;
    return NSRunningApplication(pid);
}

std::vector<NSRunningApplication> NSRunningApplication::runningApplicationsWithBundleIdentifier(
    const std::string& bundleIdentifier) {
    std::vector<NSRunningApplication> found;
    for (const NSRunningApplication& app : NSWorkspace::shared().runningApplications())
        if (app.bundleIdentifier() == bundleIdentifier) found.push_back(app);
    return found;
}

std::optional<std::string> NSRunningApplication::bundleIdentifier() const {
    return read(pid_, std::optional<std::string>{}, [](const desktop::App& app) { return app.setup.bundleID; });
}

std::optional<std::string> NSRunningApplication::localizedName() const {
    return read(pid_, std::optional<std::string>{},
                [](const desktop::App& app) { return std::optional(app.setup.name); });
}

std::optional<std::string> NSRunningApplication::bundlePath() const {
    return read(pid_, std::optional<std::string>{}, [](const desktop::App& app) { return app.setup.bundlePath; });
}

NSApplicationActivationPolicy NSRunningApplication::activationPolicy() const {
    return read(pid_, NSApplicationActivationPolicy::prohibited, [](const desktop::App& app) { return app.setup.policy; });
}

bool NSRunningApplication::isTerminated() const {
    return read(pid_, true, [](const desktop::App& app) { return !app.running; });
}

bool NSRunningApplication::isHidden() const {
    return read(pid_, false, [](const desktop::App& app) { return app.hidden; });
}

bool NSRunningApplication::isActive() const { return desktop::Locked()->frontmost == pid_; }

bool NSRunningApplication::isFinishedLaunching() const {
    return read(pid_, false, [](const desktop::App& app) { return app.finishedLaunching; });
}

bool NSRunningApplication::activate() const {
    return ask(pid_, [](desktop::State& s, desktop::App& app) { s.activate(app); });
}

bool NSRunningApplication::hide() const {
    return ask(pid_, [](desktop::State& s, desktop::App& app) { s.setHidden(app, true); });
}

bool NSRunningApplication::unhide() const {
    return ask(pid_, [](desktop::State& s, desktop::App& app) { s.setHidden(app, false); });
}

bool NSRunningApplication::terminate() const {
    return ask(pid_, [](desktop::State& s, desktop::App& app) { s.quit(app); });
}

NSWorkspace& NSWorkspace::shared() {
    static NSWorkspace workspace;
    return workspace;
}

std::vector<NSRunningApplication> NSWorkspace::runningApplications() const {
    desktop::Locked locked;
    desktop::State& s = *locked;
    std::vector<NSRunningApplication> running;
    for (const auto& [pid, app] : s.apps)
        if (app.running || app.listedAfterQuit) running.push_back(NSRunningApplication(pid));
    return running;
}

std::optional<NSRunningApplication> NSWorkspace::frontmostApplication() const {
    desktop::Locked locked;
    desktop::State& s = *locked;
    if (s.frontmost == 0) return std::nullopt;
    return NSRunningApplication(s.frontmost);
}

bool NSWorkspace::accessibilityDisplayShouldReduceMotion() const {
    return AccessibilityDisplay::shouldReduceMotion();
}

int32_t currentProcessIdentifier() { return desktop::Locked()->ownPid; }

}  // namespace corvalen
