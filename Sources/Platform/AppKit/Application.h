#pragma once

// The application object: the one NSApplication of the process, its delegate, its
// activation and the main run loop it runs.
//
//     NSApplication& app = NSApplication::shared();
//     app.setDelegate(delegate);                          // held weakly: keep it
//     app.setActivationPolicy(NSApplicationActivationPolicy::accessory);
//     app.run();                                          // returns once terminated
//
// `run` tells the delegate that launching finished, then runs the main run loop until
// `terminate`, which tells the delegate that the application will terminate, stops
// the loop and lets `run` return (the platform would end the process there; the
// caller ends it instead). Under the deterministic executor every run loop is always
// running: `run` returns at once, and the application runs until `terminate`.
//
// The shared application installs itself as the receiver of actions that have no
// target (Views/Action.h) when first asked for, and again when it runs.
//
// The application is active while it is the desktop's front application
// (Controls/Desktop.h): `activateIgnoringOtherApps` makes it so, another application
// coming forward ends it, and with it the key status of its key window. Its state
// belongs to the simulated desktop: a fresh Desktop starts a fresh application.
// Main thread only.

#include <memory>
#include <optional>

#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Views/Events.h"

namespace corvalen {

class NSWindow;

inline constexpr const char* NSApplicationDidFinishLaunchingNotification =
    "NSApplicationDidFinishLaunchingNotification";
inline constexpr const char* NSApplicationWillTerminateNotification =
    "NSApplicationWillTerminateNotification";

// What the application tells its delegate, on the main thread.
class NSApplicationDelegate {
public:
    virtual ~NSApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching(const NSNotification&) {}
    virtual void applicationWillTerminate(const NSNotification&) {}
};

class NSApplication : public NSResponder {
public:
    static NSApplication& shared();
    NSApplication(const NSApplication&) = delete;
    NSApplication& operator=(const NSApplication&) = delete;

    // Held weakly, as the platform holds it.
    std::shared_ptr<NSApplicationDelegate> delegate() const;
    void setDelegate(std::weak_ptr<NSApplicationDelegate> delegate);

    // Regular applications show in the Dock; accessory ones only in their menus and
    // panels. Answers whether the policy was taken.
    bool setActivationPolicy(NSApplicationActivationPolicy policy);
    NSApplicationActivationPolicy activationPolicy() const;

    // Finishes launching (once), then runs the main run loop until `terminate`.
    void run();
    bool isRunning() const;
    // The delegate's last word, then `run` returns. Once only; the sender may be null.
    // The action "terminate:" does the same: a menu item or control that sends it
    // without a target reaches the application (Views/Action.h).
    void terminate(NSObject* sender);
    // "terminate:", and the delegate's own action methods when it is an NSObject.
    ActionMethod actionMethod(std::string_view selector) override;

    // Brings the application to the front of the desktop.
    void activateIgnoringOtherApps(bool flag);
    bool isActive() const;

    // The event the application is handling now, while its monitors and responders run.
    std::optional<NSEvent> currentEvent() const;
    NSWindow* keyWindow() const;
    // Hands a key event to its window, which gives it to its first responder.
    void sendEvent(const NSEvent& event);

private:
    NSApplication() = default;
};

}  // namespace corvalen
