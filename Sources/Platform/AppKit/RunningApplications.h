#pragma once

// Running applications and the workspace that lists them, read live from the desktop:
// a handle keeps answering after its application quit (`isTerminated`). An
// application that quit stays in the workspace's lists, terminated, until the main
// queue next turns when the desktop says so (Desktop::quitUnnoticed), as the
// platform's lists lag behind from other threads.
//
// The workspace tells of every change through its notification center: launches,
// quits, activations, hiding and unhiding (each naming its application under
// NSWorkspaceApplicationKey) and Space changes (naming none); and through the
// observation of runningApplications. Both arrive on the main thread, in the order of
// the changes (Foundation/NotificationCenter.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/CFType.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/KeyValueObserving.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace corvalen {

class NSImage;

inline constexpr const char* NSWorkspaceDidLaunchApplicationNotification =
    "NSWorkspaceDidLaunchApplicationNotification";
inline constexpr const char* NSWorkspaceDidTerminateApplicationNotification =
    "NSWorkspaceDidTerminateApplicationNotification";
inline constexpr const char* NSWorkspaceDidActivateApplicationNotification =
    "NSWorkspaceDidActivateApplicationNotification";
inline constexpr const char* NSWorkspaceDidHideApplicationNotification =
    "NSWorkspaceDidHideApplicationNotification";
inline constexpr const char* NSWorkspaceDidUnhideApplicationNotification =
    "NSWorkspaceDidUnhideApplicationNotification";
inline constexpr const char* NSWorkspaceActiveSpaceDidChangeNotification =
    "NSWorkspaceActiveSpaceDidChangeNotification";
// The user-info key of the application a workspace notification concerns: an
// NSRunningApplication as a loosely typed value (NSRunningApplication::from).
inline constexpr const char* NSWorkspaceApplicationKey = "NSWorkspaceApplicationKey";

enum class NSApplicationActivationPolicy { regular, accessory, prohibited };

class NSRunningApplication {
public:
    // The application with that process identifier, when one ever ran.
    static std::optional<NSRunningApplication> withProcessIdentifier(int32_t pid);
    static std::vector<NSRunningApplication> runningApplicationsWithBundleIdentifier(
        const std::string& bundleIdentifier);

    int32_t processIdentifier() const { return pid_; }
    std::optional<std::string> bundleIdentifier() const;
    std::optional<std::string> localizedName() const;
    // The bundle's location as a file path, and as a file URL text; absent for a process
    // without a bundle.
    std::optional<std::string> bundlePath() const;
    std::optional<std::string> bundleURL() const;
    NSApplicationActivationPolicy activationPolicy() const;
    bool isTerminated() const;
    bool isHidden() const;
    bool isActive() const;
    bool isFinishedLaunching() const;
    // The application's icon; null for a process without one.
    std::shared_ptr<NSImage> icon() const;

    // Each answers whether the request was taken. An application quits when asked to
    // terminate, or a moment later when it takes its time.
    bool activate() const;
    bool hide() const;
    bool unhide() const;
    bool terminate() const;

    friend bool operator==(const NSRunningApplication&, const NSRunningApplication&) = default;

    // The application as a loosely typed value, and back: absent unless the value
    // holds a running application.
    CFTypeRef cfValue() const;
    static std::optional<NSRunningApplication> from(const CFTypeRef& value);

    // For the stand-in's own code.
    static NSRunningApplication make(int32_t pid) { return NSRunningApplication(pid); }

private:
    explicit NSRunningApplication(int32_t pid) : pid_(pid) {}
    int32_t pid_;
};

// A content type, as far as icons are asked for one.
struct UTType {
    std::string identifier;

    static UTType application() { return {"com.apple.application"}; }
    static UTType applicationBundle() { return {"com.apple.application-bundle"}; }
};

// How NSWorkspace::openApplication opens an application.
struct NSWorkspaceOpenConfiguration {
    bool activates = true;
};

class NSWorkspace {
public:
    using RunningApplicationsChange = NSKeyValueObservedChange<std::vector<NSRunningApplication>>;

    static NSWorkspace& shared();
    NotificationCenter& notificationCenter() const;
    // Told of each application that joins the list (an insertion) or leaves it (a
    // removal), on the main thread; see NSKeyValueObservingOptions for the values.
    NSKeyValueObservation observeRunningApplications(
        unsigned options, std::function<void(const RunningApplicationsChange&)> handler) const;
    // The applications running now, by process identifier.
    std::vector<NSRunningApplication> runningApplications() const;
    std::optional<NSRunningApplication> frontmostApplication() const;
    // The user's Reduce Motion setting, read live (AccessibilityDisplay).
    bool accessibilityDisplayShouldReduceMotion() const;

    // The location of the application with that bundle identifier, running or
    // installed, as a file URL text ("file:///Applications/Mail.app/"); none when no
    // such application is known.
    std::optional<std::string> urlForApplication(const std::string& bundleIdentifier) const;
    // The location of the application that opens an address: the default browser for
    // "http" and "https" (Desktop::setDefaultBrowser); none for other schemes.
    std::optional<std::string> urlForApplicationToOpen(const std::string& url) const;
    // The icon of a file: an image named after its display name, without ".app"; the
    // generic application icon for an empty path.
    std::shared_ptr<NSImage> iconForFile(const std::string& path) const;
    // The icon of a kind of file: UTType::application() and applicationBundle() give the
    // generic application icon.
    std::shared_ptr<NSImage> iconForContentType(const UTType& contentType) const;

    using OpenCompletion = std::function<void(std::optional<NSRunningApplication>, std::optional<NSError>)>;
    // Opens the application whose bundle is at that file URL: activates it when it runs,
    // else launches it (it then shows its first window, AppSpec::reopenWindow). The
    // completion runs on a global queue, with the application or the failure (nothing
    // there, or AppSpec::launchError).
    void openApplication(const std::string& url, NSWorkspaceOpenConfiguration configuration,
                         OpenCompletion completion) const;
    // Hands an address to the application that opens it (Desktop::openedURLs lists
    // them): a web address to the default browser, which is started or activated; false
    // when nothing opens it.
    bool open(const std::string& url) const;
};

// The process identifier of the process the system itself runs as.
int32_t currentProcessIdentifier();

}  // namespace corvalen
