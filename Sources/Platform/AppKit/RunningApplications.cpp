/*
 * Answers questions about the simulated desktop's applications and passes requests on to it.
 * NSRunningApplication holds only a process id: each property is read afresh from the desktop
 * state under its lock, with a fallback when the desktop has no record of that id, and each change
 * goes through desktop::changeApp. NSWorkspace lists, launches and opens against the same state,
 * calls deliverOutbox once the lock is released, and hands a launch's result to its completion on
 * a global queue. ApplicationObject carries a running application as a CF value compared by
 * process id.
 */
#include "Platform/AppKit/RunningApplications.h"

#include <mutex>

#include "Platform/Desktop/DesktopState.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Views/AccessibilityDisplay.h"

namespace corvalen {

namespace {

constexpr CGSize iconSize{128, 128};

struct ApplicationObject : CFObject {
    explicit ApplicationObject(int32_t process) : pid(process) {}
    // The type id is registered once, on first use. Two objects are equal when both wrap the same
    // pid, whether or not that process still runs.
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

std::string fileURL(const std::string& path) { return fileURLWithPath(path, true); }

// Reads a property of the application under the desktop's lock, as it is now (an
// application due to quit has quit); `fallback` when the desktop never knew the process.
template <class T, class Read>
T read(int32_t pid, T fallback, Read property) {
    desktop::Locked locked(desktop::settled());
    desktop::App* app = locked->app(pid);
    return app ? property(*app) : fallback;
}

// The same for a property that may be absent, absent too for an unknown process.
template <class Read>
auto readOptional(int32_t pid, Read property) {
    desktop::Locked locked(desktop::settled());
    desktop::App* app = locked->app(pid);
    // decltype does not call property, so an unknown pid yields a value-initialized result without
    // touching any app; for the lambdas below, that result is an empty optional.
    if (!app) return decltype(property(*app))();
    return property(*app);
}

// Asks the running application for a change; false when it is not running.
template <class Change>
bool ask(int32_t pid, Change change) {
    return desktop::changeApp(*desktop::current(), pid, change);
}

}  // namespace

std::optional<NSRunningApplication> NSRunningApplication::withProcessIdentifier(int32_t pid) {
    // Any process the desktop knows passes, even one that has quit, since the probe ignores the
    // running flag; only an unknown pid gives nullopt.
    if (!read(pid, false, [](const desktop::App&) { return true; })) return std::nullopt;
    return NSRunningApplication(pid);
}

std::vector<NSRunningApplication> NSRunningApplication::runningApplicationsWithBundleIdentifier(
    const std::string& bundleIdentifier) {
    std::vector<NSRunningApplication> found;
    // Filters the workspace list, so quit applications that are still listed match too. An
    // application without a bundle identifier never equals the string, and each comparison takes
    // the lock again.
    for (const NSRunningApplication& app : NSWorkspace::shared().runningApplications())
        if (app.bundleIdentifier() == bundleIdentifier) found.push_back(app);
    return found;
}

std::optional<std::string> NSRunningApplication::bundleIdentifier() const {
    return readOptional(pid_, [](const desktop::App& app) { return app.setup.bundleID; });
}

std::optional<std::string> NSRunningApplication::localizedName() const {
    return readOptional(pid_, [](const desktop::App& app) { return std::optional(app.setup.name); });
}

std::optional<std::string> NSRunningApplication::bundlePath() const {
    return readOptional(pid_, [](const desktop::App& app) { return app.setup.bundlePath; });
}

std::optional<std::string> NSRunningApplication::bundleURL() const {
    auto path = bundlePath();
    if (!path) return std::nullopt;
    return fileURL(*path);
}

// Fallbacks for an unknown pid, here and in the next three reads: prohibited policy, terminated,
// not hidden and not finished launching.
NSApplicationActivationPolicy NSRunningApplication::activationPolicy() const {
    return read(pid_, NSApplicationActivationPolicy::prohibited,
                [](const desktop::App& app) { return app.setup.policy; });
}

bool NSRunningApplication::isTerminated() const {
    return read(pid_, true, [](const desktop::App& app) { return !app.running; });
}

bool NSRunningApplication::isHidden() const {
    return read(pid_, false, [](const desktop::App& app) { return app.hidden; });
}

bool NSRunningApplication::isActive() const { return desktop::Locked(desktop::settled())->frontmost == pid_; }

bool NSRunningApplication::isFinishedLaunching() const {
    return read(pid_, false, [](const desktop::App& app) { return app.finishedLaunching; });
}

std::shared_ptr<NSImage> NSRunningApplication::icon() const {
    // An image named after the application when it has an icon; nullptr otherwise, or for an
    // unknown pid.
    auto name = readOptional(pid_, [](const desktop::App& app) {
        return app.setup.hasIcon ? std::optional(app.setup.name) : std::nullopt;
    });
    return name ? std::make_shared<NSImage>(iconSize, *name) : nullptr;
}

CFTypeRef NSRunningApplication::cfValue() const {
    return std::shared_ptr<const CFObject>(std::make_shared<const ApplicationObject>(pid_));
}

std::optional<NSRunningApplication> NSRunningApplication::from(const CFTypeRef& value) {
    // A value that does not hold an ApplicationObject answers nullopt; the pid is not checked
    // against the desktop.
    auto held = value.object<ApplicationObject>();
    if (!held) return std::nullopt;
    return NSRunningApplication(held->pid);
}

bool NSRunningApplication::activate() const {
    // Each of the four requests below answers changeApp's result directly; terminate only asks the
    // application to quit.
    return ask(pid_, [](desktop::State& s, desktop::App& app) { s.activate(app); });
}

bool NSRunningApplication::hide() const {
    return ask(pid_, [](desktop::State& s, desktop::App& app) { s.setHidden(app, true); });
}

bool NSRunningApplication::unhide() const {
    return ask(pid_, [](desktop::State& s, desktop::App& app) { s.setHidden(app, false); });
}

bool NSRunningApplication::terminate() const {
    return ask(pid_, [](desktop::State& s, desktop::App& app) { s.askToQuit(app); });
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
        // The id comes from the same counter as the event monitors. The lock is released before
        // the observation is built, and its callback unregisters the id only while the state still
        // exists.
        std::lock_guard lock(state->mutex);
        id = state->nextRegistration++;
        state->listWatches.push_back(
            {.id = id,
             .options = options,
             .handler = std::make_shared<const desktop::ListHandler>(std::move(handler))});
    }
    return NSKeyValueObservation([weak = std::weak_ptr(state), id] {
        if (auto alive = weak.lock()) desktop::unregister(*alive, id);
    });
}

std::vector<NSRunningApplication> NSWorkspace::runningApplications() const {
    desktop::Locked locked(desktop::settled());
    desktop::State& s = *locked;
    std::vector<NSRunningApplication> running;
    // Quit applications flagged listedAfterQuit stay in the list, in the order s.apps iterates.
    for (const auto& [pid, app] : s.apps)
        if (app.running || app.listedAfterQuit) running.push_back(NSRunningApplication::make(pid));
    return running;
}

std::optional<NSRunningApplication> NSWorkspace::frontmostApplication() const {
    desktop::Locked locked;
    desktop::State& s = *locked;
    // A frontmost pid of 0 means no application is in front.
    if (s.frontmost == 0) return std::nullopt;
    return NSRunningApplication::make(s.frontmost);
}

bool NSWorkspace::accessibilityDisplayShouldReduceMotion() const {
    return AccessibilityDisplay::shouldReduceMotion();
}

// A running application's bundle first, then an installed one.
std::optional<std::string> NSWorkspace::urlForApplication(const std::string& bundleIdentifier) const {
    desktop::Locked locked;
    // The first running application with the identifier and a bundle path wins; a running one
    // without a path is passed over in favour of the installed list.
    for (const auto& [pid, app] : locked->apps)
        if (app.running && app.setup.bundleID == bundleIdentifier && app.setup.bundlePath)
            return fileURL(*app.setup.bundlePath);
    for (const AppSpec& app : locked->installed)
        if (app.bundleID == bundleIdentifier && app.bundlePath) return fileURL(*app.bundlePath);
    return std::nullopt;
}

std::optional<std::string> NSWorkspace::urlForApplicationToOpen(const std::string& url) const {
    // Only these two prefixes, matched case-sensitively, lead to the default browser, and nothing
    // checks that the browser's bundle exists.
    if (!url.starts_with("http://") && !url.starts_with("https://")) return std::nullopt;
    auto browser = desktop::Locked()->files.defaultBrowser;
    if (!browser) return std::nullopt;
    return fileURL(*browser);
}

std::shared_ptr<NSImage> NSWorkspace::iconForFile(const std::string& path) const {
    if (path.empty()) return iconForContentType(UTType::application());
    std::string name = FileManager::defaultManager().displayName(path);
    // A display name such as Example.app names the image Example.
    if (name.ends_with(".app")) name.resize(name.size() - 4);
    return std::make_shared<NSImage>(iconSize, name);
}

std::shared_ptr<NSImage> NSWorkspace::iconForContentType(const UTType& contentType) const {
    const bool application = contentType.identifier == UTType::application().identifier ||
                             contentType.identifier == UTType::applicationBundle().identifier;
    return std::make_shared<NSImage>(iconSize, application ? "Application" : "Document");
}

void NSWorkspace::openApplication(const std::string& url, NSWorkspaceOpenConfiguration configuration,
                                  OpenCompletion completion) const {
    const std::string path = pathOfFileURL(url);
    std::optional<NSRunningApplication> opened;
    std::optional<NSError> failure;
    bool missing = false;
    std::shared_ptr<desktop::State> state = desktop::settled();
    {
        std::lock_guard lock(state->mutex);
        desktop::State& s = *state;
        // An empty path, or one where no bundle is installed, counts as missing.
        const AppSpec* bundle = path.empty() ? nullptr : s.bundleAt(path);
        desktop::App* running = nullptr;
        // A running application matches by the address of its setup, so only one launched from
        // this very bundle spec counts; when there are several, the last one iterated wins.
        for (auto& [pid, app] : s.apps)
            if (app.running && bundle && &app.setup == bundle) running = &app;
        if (!bundle) {
            missing = true;
        } else if (!running && bundle->launchError) {
            failure = NSError{"NSOSStatusErrorDomain", -10810, *bundle->launchError};
        } else {
            if (!running) running = &s.launch(*bundle);
            // Activation follows the configuration, while a reopen is scheduled both for a fresh
            // launch and for an already running application.
            if (configuration.activates) s.activate(*running);
            s.scheduleReopen(*running);
            opened = NSRunningApplication::make(running->pid);
        }
    }
    desktop::deliverOutbox(*state);
    // Named outside the lock: the file manager takes it too.
    if (missing)
        failure = NSError{"NSOSStatusErrorDomain", -10814,
                          "The application \u201c" + FileManager::defaultManager().displayName(path) +
                              "\u201d can\u2019t be opened."};
    // The completion is always handed to a global queue with async, carrying either the
    // application or the error.
    DispatchQueue::global(DispatchQoS::userInitiated)
        .async([completion = std::move(completion), opened, failure] { completion(opened, failure); });
}

bool NSWorkspace::open(const std::string& url) const {
    std::shared_ptr<desktop::State> state = desktop::settled();
    bool handled = true;
    {
        std::lock_guard lock(state->mutex);
        desktop::State& s = *state;
        // Every URL is recorded first; a URL with any other scheme does nothing more, and the call
        // answers true.
        s.files.openedURLs.push_back(url);
        if (url.starts_with("http://") || url.starts_with("https://")) {
            const AppSpec* browser = s.files.defaultBrowser ? s.bundleAt(*s.files.defaultBrowser) : nullptr;
            desktop::App* running = nullptr;
            for (auto& [pid, app] : s.apps)
                if (app.running && browser && &app.setup == browser) running = &app;
            // Without a default browser, or with no bundle at its path, nothing launches and the
            // call answers false.
            if (browser && !running) running = &s.launch(*browser);
            if (running) s.activate(*running);
            handled = running != nullptr;
        }
    }
    desktop::deliverOutbox(*state);
    return handled;
}

int32_t currentProcessIdentifier() { return desktop::Locked()->ownPid; }

}  // namespace corvalen
