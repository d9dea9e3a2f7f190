// The simulated desktop's system-wide controls: the Dock, Mission Control, display
// arrangement, installed applications, the workspace's notices and the machine.

#include <algorithm>
#include <mutex>

#include "Platform/AppKit/Screens.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Desktop/DesktopState.h"
#include "Platform/Foundation/UserDefaults.h"

namespace corvalen {

using desktop::ElementKey;
using desktop::ElementKind;
using desktop::State;

namespace {

// The distributed notice posted after the Dock's orientation changes.
constexpr const char* dockPreferencesChanged = "com.apple.dock.prefchanged";

// A new Dock process with its list and one item per entry, laid along its band.
int32_t startDock(State& s) {
    // Launches the Dock as an accessory app and records its pid as the desktop's own Dock.
    const int32_t pid = s.launch({.bundleID = desktop::Dock::bundleID,
                                  .name = "Dock",
                                  .policy = NSApplicationActivationPolicy::accessory,
                                  .bundlePath = "/System/Library/CoreServices/Dock.app"})
                            .pid;
    s.dock.pid = pid;
    // The list is a child of the Dock's application element and is also kept in appChildren.
    s.dock.list = s.makeChild({.pid = pid, .parent = {ElementKind::application, pid, 0}, .role = "AXList"});
    s.appChildren.push_back(s.dock.list);
    // Parts and running marks from a previous Dock are cleared first, then one part is made per
    // item, in item order.
    s.dock.parts.clear();
    s.dock.running.clear();
    for (const DockItemSpec& item : s.dock.items) s.dock.parts.push_back(s.addDockPart(item));
    // Parts are laid out along the band before running applications are marked on them.
    s.arrangeDock();
    s.showRunningInDock();
    return pid;
}

void quitDock(State& s) {
    // A Dock that never launched or has already quit is left alone.
    if (desktop::App* old = s.app(s.dock.pid); old && old->running) s.quit(*old);
}

// The Dock that posts the overview's notices: the desktop's own, else any that runs.
int32_t runningDock(State& s) {
    // Returns 0 when no Dock runs, which callers take as "post nothing".
    if (desktop::App* own = s.app(s.dock.pid); own && own->running) return own->pid;
    for (const auto& [pid, app] : s.apps)
        if (app.running && app.setup.bundleID == desktop::Dock::bundleID) return pid;
    return 0;
}

}  // namespace

// Replaces the Dock's items and starts a fresh Dock. relaunchDock restarts with the items already
// set.
int32_t Desktop::launchDock(std::vector<DockItemSpec> items) {
    int32_t pid;
    {
        std::lock_guard lock(state_->mutex);
        quitDock(*state_);
        state_->dock.items = std::move(items);
        pid = startDock(*state_);
    }
    // flush is called only after the guard's scope ends, so the mutex is not held while it runs.
    flush();
    return pid;
}

int32_t Desktop::relaunchDock() {
    int32_t pid;
    {
        std::lock_guard lock(state_->mutex);
        quitDock(*state_);
        pid = startDock(*state_);
    }
    flush();
    return pid;
}

void Desktop::setDockOrientation(std::string orientation) {
    // The orientation is written to the Dock's defaults suite, when one is returned, before the
    // lock is taken.
    if (auto preferences = UserDefaults::suite(desktop::Dock::bundleID))
        preferences->set(orientation, "orientation");
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        s.dock.orientation = std::move(orientation);
        // The order is: re-lay the Dock, post the preference notice, then post new screen
        // parameters.
        s.arrangeDock();
        s.postNotice(desktop::Center::distributed, {.name = dockPreferencesChanged});
        s.postScreenParameters();
    }
    flush();
}

std::optional<CGRect> Desktop::dockItemFrame(const std::string& name) const {
    std::lock_guard lock(state_->mutex);
    const auto& dock = state_->dock;
    const std::vector<DockItemSpec> items = dock.shown();
    // Returns the first item of that name, skipping separators. Its part must exist in children,
    // as at throws otherwise. The frame returned may itself be empty.
    for (size_t i = 0; i < items.size() && i < dock.parts.size(); ++i)
        if (items[i].name == name && items[i].subrole != desktop::Dock::separator)
            return state_->children.at(dock.parts[i]).frame;
    return std::nullopt;
}

void Desktop::showOverview(OverviewKind kind, std::set<uint32_t> unlisted) {
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        s.overviewShowing = true;
        // Numbers that name no window are dropped, and any earlier unlisted set is discarded.
        s.overviewUnlisted.clear();
        for (uint32_t number : unlisted)
            if (desktop::Window* window = s.windowNumbered(number)) s.overviewUnlisted.insert(window->serial);
        // Any kind other than allWindows or frontWindows posts the show-desktop notice.
        const char* notice = kind == OverviewKind::allWindows     ? "AXExposeShowAllWindows"
                             : kind == OverviewKind::frontWindows ? "AXExposeShowFrontWindows"
                                                                  : "AXExposeShowDesktop";
        // The overview counts as showing even when no Dock runs to post the notice.
        if (int32_t dock = runningDock(s)) s.post({ElementKind::application, dock, 0}, notice);
    }
    flush();
}

void Desktop::endOverview() {
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        // Ending when no overview shows does nothing and posts nothing.
        if (!s.overviewShowing) return;
        s.overviewShowing = false;
        s.overviewUnlisted.clear();
        if (int32_t dock = runningDock(s)) s.post({ElementKind::application, dock, 0}, "AXExposeExit");
    }
    flush();
}

void Desktop::moveDisplay(uint32_t id, CGRect frame) {
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        desktop::Display* display = s.display(id);
        if (!display) return;
        // The windows on the display before it moves go with it, however little of them it
        // holds: one mostly off every display is still on the one that holds the rest.
        const desktop::State::Carried carried = s.carriedBy(*display);
        const CGRect before = s.topLeft(display->frame);
        display->frame = frame;
        const CGRect after = s.topLeft(frame);
        // The offset is measured in top-left coordinates. For example, a display moved from left
        // edge 0 to 1440 gives by.x 1440, so a window at x 100 goes to 1540.
        const CGPoint by{after.minX() - before.minX(), after.minY() - before.minY()};
        for (desktop::Window* window : carried.windowed) {
            // Full-screen windows have only their saved windowed frame shifted, with no
            // frame-change notice.
            CGRect& windowed = window->frameBeforeFullScreen;
            windowed.origin = {windowed.minX() + by.x, windowed.minY() + by.y};
        }
        for (desktop::Window* window : carried.open) {
            const CGRect old = window->setup.frame;
            window->setup.frame.origin = {old.minX() + by.x, old.minY() + by.y};
            // Open windows are moved and post a frame change with their old frame.
            s.postFrameChange(*window, old);
        }
        s.arrangeDock();
        s.postScreenParameters();
    }
    flush();
}

void Desktop::setVisibleFrame(uint32_t id, std::optional<CGRect> visibleFrame) {
    {
        std::lock_guard lock(state_->mutex);
        auto& s = *state_;
        desktop::Display* display = s.display(id);
        if (!display) return;
        // Passing no frame returns the display to its default visible area and leaves the last
        // stored visibleFrame untouched.
        display->defaultVisible = !visibleFrame;
        if (visibleFrame) display->visibleFrame = *visibleFrame;
        s.arrangeDock();
        s.postScreenParameters();
    }
    flush();
}

void Desktop::setScreenNoticeRepeats(int times, double interval) {
    std::lock_guard lock(state_->mutex);
    // Counts below 1 become 1, so 0 or -3 still posts once. The interval is stored as given.
    state_->screenNoticeRepeats = std::max(times, 1);
    state_->screenNoticeInterval = interval;
}

void Desktop::install(AppSpec setup) {
    std::lock_guard lock(state_->mutex);
    state_->install(std::move(setup));
}

void Desktop::postWorkspaceNotice(std::string name, CFTypeRef::Dictionary userInfo) {
    {
        std::lock_guard lock(state_->mutex);
        state_->postNotice(desktop::Center::workspace,
                           {.name = std::move(name), .userInfo = std::move(userInfo)});
    }
    flush();
}

void Desktop::setBootTime(double secondsSince1970) {
    std::lock_guard lock(state_->mutex);
    state_->machine.bootTime = secondsSince1970;
}

double Desktop::bootTime() const {
    std::lock_guard lock(state_->mutex);
    return state_->machine.bootTime;
}

void Desktop::setOperatingSystem(NSOperatingSystemVersion version, std::string build) {
    std::lock_guard lock(state_->mutex);
    state_->machine.version = version;
    state_->machine.osVersion = std::move(build);
}

void Desktop::setHardwareModel(std::string model) {
    std::lock_guard lock(state_->mutex);
    state_->machine.hardwareModel = std::move(model);
}

void Desktop::failSysctl(std::string name, bool fails) {
    std::lock_guard lock(state_->mutex);
    // Adding a name already failing or removing one not failing has no effect.
    if (fails)
        state_->machine.failing.insert(std::move(name));
    else
        state_->machine.failing.erase(name);
}

}  // namespace corvalen
