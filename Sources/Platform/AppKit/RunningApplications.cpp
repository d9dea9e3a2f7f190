#include "Platform/AppKit/RunningApplications.h"

#include <mutex>

#include "Platform/Desktop/DesktopState.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Views/AccessibilityDisplay.h"

namespace corvalen {

namespace {

constexpr CGSize iconSize{128, 128};

struct ApplicationObject : CFObject {
    explicit ApplicationObject(int32_t process) : pid(process) {}
    static CFTypeID type() {
        static const CFTypeID id = CFRegisterTypeID();
        return id;
    }
    CFTypeID typeID() const override { return type(); }
    bool isEqual(const CFObject& other) const override {
        auto* application = dynamic_cast<const ApplicationObject*>(&other);
        return application && application->pid == pid;
    }
    std::string description() const override { return "NSRunningApplication " + std::to_string(pid); }

    const int32_t pid;
};

std::string fileURL(const std::string& path) { return "file://" + path + "/"; }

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

std::shared_ptr<NSImage> NSRunningApplication::icon() const {
    auto name = read(pid_, std::optional<std::string>{}, [](const desktop::App& app) {
        return app.setup.hasIcon ? std::optional(app.setup.name) : std::nullopt;
    });
    return name ? std::make_shared<NSImage>(iconSize, *name) : nullptr;
}

CFTypeRef NSRunningApplication::cfValue() const {
    return std::shared_ptr<const CFObject>(std::make_shared<const ApplicationObject>(pid_));
}

std::optional<NSRunningApplication> NSRunningApplication::from(const CFTypeRef& value) {
    auto held = value.object<ApplicationObject>();
    if (!held) return std::nullopt;
    return NSRunningApplication(held->pid);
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

NotificationCenter& NSWorkspace::notificationCenter() const { return NotificationCenter::workspace(); }

NSKeyValueObservation NSWorkspace::observeRunningApplications(
    unsigned options, std::function<void(const RunningApplicationsChange&)> handler) const {
    std::shared_ptr<desktop::State> state = desktop::current();
    uint64_t id;
    {
        std::lock_guard lock(state->mutex);
        id = state->nextRegistration++;
        state->listWatches.push_back(
            {.id = id, .options = options, .handler = std::make_shared<const desktop::ListHandler>(std::move(handler))});
    }
    return NSKeyValueObservation([weak = std::weak_ptr(state), id] {
        if (auto alive = weak.lock()) desktop::unregister(*alive, id);
    });
}

std::vector<NSRunningApplication> NSWorkspace::runningApplications() const {
    desktop::Locked locked;
    desktop::State& s = *locked;
    std::vector<NSRunningApplication> running;
    for (const auto& [pid, app] : s.apps)
        if (app.running || app.listedAfterQuit) running.push_back(NSRunningApplication::make(pid));
    return running;
}

std::optional<NSRunningApplication> NSWorkspace::frontmostApplication() const {
    desktop::Locked locked;
    desktop::State& s = *locked;
    if (s.frontmost == 0) return std::nullopt;
    return NSRunningApplication::make(s.frontmost);
}

bool NSWorkspace::accessibilityDisplayShouldReduceMotion() const {
    return AccessibilityDisplay::shouldReduceMotion();
}

// A running application's bundle first, then an installed one.
std::optional<std::string> NSWorkspace::urlForApplication(const std::string& bundleIdentifier) const {
    desktop::Locked locked;
    for (const auto& [pid, app] : locked->apps)
        if (app.running && app.setup.bundleID == bundleIdentifier && app.setup.bundlePath)
            return fileURL(*app.setup.bundlePath);
    for (const AppSpec& app : locked->installed)
        if (app.bundleID == bundleIdentifier && app.bundlePath) return fileURL(*app.bundlePath);
    return std::nullopt;
}

std::shared_ptr<NSImage> NSWorkspace::icon(const UTType& contentType) const {
    return std::make_shared<NSImage>(iconSize,
                                     contentType.identifier == UTType::applicationBundle().identifier ? "Application"
                                                                                                      : "Document");
}

int32_t currentProcessIdentifier() { return desktop::Locked()->ownPid; }

}  // namespace corvalen
