#pragma once

// Running applications and the workspace that lists them, read live from the desktop:
// a handle keeps answering after its application quit (`isTerminated`). An
// application that quit stays in the workspace's lists, terminated, until the main
// queue next turns when the desktop says so (Desktop::quitUnnoticed), as the
// platform's lists lag behind from other threads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvalen {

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
    // The bundle's location as a file path; absent for a process without a bundle.
    std::optional<std::string> bundlePath() const;
    NSApplicationActivationPolicy activationPolicy() const;
    bool isTerminated() const;
    bool isHidden() const;
    bool isActive() const;
    bool isFinishedLaunching() const;

    // Each answers whether the request was taken.
    bool activate() const;
    bool hide() const;
    bool unhide() const;
    bool terminate() const;

    friend bool operator==(const NSRunningApplication&, const NSRunningApplication&) = default;

private:
    explicit NSRunningApplication(int32_t pid) : pid_(pid) {}
    friend class NSWorkspace;
    int32_t pid_;
};

class NSWorkspace {
public:
    static NSWorkspace& shared();
    // The applications running now, by process identifier.
    std::vector<NSRunningApplication> runningApplications() const;
    std::optional<NSRunningApplication> frontmostApplication() const;
    // The user's Reduce Motion setting, read live (AccessibilityDisplay).
    bool accessibilityDisplayShouldReduceMotion() const;
};

// The process identifier of the process the system itself runs as.
int32_t currentProcessIdentifier();

}  // namespace corvalen
