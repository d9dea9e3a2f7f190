// The `corvalen` program: a menu-bar application with no command line. A copy that
// may not run exits at once; otherwise the application runs until it is terminated
// (from its menu, or by SIGTERM), and the process then ends. The exit status is 0 in
// every case.

#include <string>

#include "CorvalenCore/BundleIdentifier.h"
#include "CorvalenWM/AppDelegate.h"
#include "CorvalenWM/OldAppID.h"
#include "CorvalenWM/Startup.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Application.h"

int main() {
    using namespace corvalen;
    setUpPlatformForApplication(std::string(ownBundleIdentifier), "CorvalenWM");
    // Also a copy that then quits stops the earlier app and carries its settings over.
    OldAppID::carryOver();
    if (!Startup::thisCopyMayRun()) return 0;

    NSApplication& application = NSApplication::shared();
    // The application holds its delegate weakly; this one lives as long as the process.
    std::shared_ptr<AppDelegate> delegate = AppDelegate::make();
    application.setDelegate(delegate);
    application.setActivationPolicy(NSApplicationActivationPolicy::accessory);
    application.run();
    return 0;
}
