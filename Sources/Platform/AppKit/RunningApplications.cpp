#include "Platform/AppKit/RunningApplications.h"

#include <mutex>

#include "Platform/Controls/Desktop.h"
#include "Platform/Desktop/DesktopState.h"
#include "Platform/Views/AccessibilityDisplay.h"

namespace corvalen {

namespace {

// Reads a property of the application under the desktop's lock; `fallback` when the
// desktop never knew the process.
template <class T, class Read>
T read(int32_t pid, T fallback, Read property) {
    desktop::State& s = Desktop::current().state();
    std::lock_guard lock(s.mutex);
    desktop::App* app = s.app(pid);
    return app ? property(*app) : fallback;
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

bool NSRunningApplication::isActive() const {
    desktop::State& s = Desktop::current().state();
    std::lock_guard lock(s.mutex);
    return s.frontmost == pid_;
}

bool NSRunningApplication::isFinishedLaunching() const {
    return read(pid_, false, [](const desktop::App& app) { return app.finishedLaunching; });
}

bool NSRunningApplication::activate() const {
    if (isTerminated()) return false;
    Desktop::current().activate(pid_);
    return true;
}

bool NSRunningApplication::hide() const {
    if (isTerminated()) return false;
    Desktop::current().hide(pid_);
    return true;
}

bool NSRunningApplication::unhide() const {
    if (isTerminated()) return false;
    Desktop::current().unhide(pid_);
    return true;
}

bool NSRunningApplication::terminate() const {
    if (isTerminated()) return false;
    Desktop::current().quit(pid_);
    return true;
}

NSWorkspace& NSWorkspace::shared() {
    static NSWorkspace workspace;
    return workspace;
}

std::vector<NSRunningApplication> NSWorkspace::runningApplications() const {
    desktop::State& s = Desktop::current().state();
    std::lock_guard lock(s.mutex);
    std::vector<NSRunningApplication> running;
    for (const auto& [pid, app] : s.apps)
        if (app.running || app.listedAfterQuit) running.push_back(NSRunningApplication(pid));
    return running;
}

std::optional<NSRunningApplication> NSWorkspace::frontmostApplication() const {
    desktop::State& s = Desktop::current().state();
    std::lock_guard lock(s.mutex);
    if (s.frontmost == 0) return std::nullopt;
    return NSRunningApplication(s.frontmost);
}

bool NSWorkspace::accessibilityDisplayShouldReduceMotion() const {
    return AccessibilityDisplay::shouldReduceMotion();
}

int32_t currentProcessIdentifier() {
    desktop::State& s = Desktop::current().state();
    std::lock_guard lock(s.mutex);
    return s.ownPid;
}

}  // namespace corvalen
