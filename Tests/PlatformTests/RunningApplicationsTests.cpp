/*
 * Drives a Desktop of launched applications and checks what NSWorkspace and NSRunningApplication
 * report: counts, lookups by bundle identifier and by process identifier, launching, activation,
 * hiding and termination. Handles taken early keep reflecting later changes, and a quit the
 * workspace is not told about stays listed until the deterministic main queue runs.
 */
#include "TestSupport.h"

using namespace corvalen;

TEST(RunningApplications, FollowTheDesktopLiveAndOutliveTheirProcess) {
    TestPlatform platform;
    Desktop desktop;
    int32_t finder = desktop.launch({.bundleID = "com.apple.finder",
                                     .name = "Finder",
                                     .bundlePath = "/System/Library/CoreServices/Finder.app"});
    desktop.launch(
        {.bundleID = "com.apple.dock", .name = "Dock", .policy = NSApplicationActivationPolicy::accessory});
    int32_t starting = desktop.launch({.name = "Helper", .finishedLaunching = false});
    // The unfinished Helper becomes the own process, so currentProcessIdentifier answers with its
    // identifier.
    desktop.setOwnProcess(starting);
    EXPECT_EQ(currentProcessIdentifier(), starting);

    // Three counts every launched application: Finder, the accessory Dock and the own, unfinished
    // Helper.
    EXPECT_EQ(NSWorkspace::shared().runningApplications().size(), 3u);
    auto docks = NSRunningApplication::runningApplicationsWithBundleIdentifier("com.apple.dock");
    ASSERT_EQ(docks.size(), 1u);
    EXPECT_EQ(docks[0].activationPolicy(), NSApplicationActivationPolicy::accessory);
    auto helper = NSRunningApplication::withProcessIdentifier(starting);
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->bundleIdentifier(), std::nullopt);
    EXPECT_FALSE(helper->isFinishedLaunching());
    desktop.finishLaunching(starting);
    // The handle fetched before finishLaunching sees the change, so it follows the desktop rather
    // than holding a snapshot.
    EXPECT_TRUE(helper->isFinishedLaunching());

    EXPECT_FALSE(NSWorkspace::shared().frontmostApplication());
    // Setting "AXFrontmost" activates, as the platform does.
    AXUIElementSetAttributeValue(AXUIElementCreateApplication(finder), "AXFrontmost", true);
    EXPECT_EQ(NSWorkspace::shared().frontmostApplication()->processIdentifier(), finder);
    auto finderApp = NSRunningApplication::withProcessIdentifier(finder);
    EXPECT_TRUE(finderApp->isActive());
    EXPECT_EQ(finderApp->bundlePath(), "/System/Library/CoreServices/Finder.app");
    // Hiding the active application also takes activation away from it.
    EXPECT_TRUE(finderApp->hide());
    EXPECT_TRUE(finderApp->isHidden());
    EXPECT_FALSE(finderApp->isActive());

    EXPECT_TRUE(docks[0].terminate());
    EXPECT_TRUE(docks[0].isTerminated());
    // A terminated handle still answers its name, while activation is refused and lookups by
    // bundle identifier no longer list it.
    EXPECT_EQ(docks[0].localizedName(), "Dock");
    EXPECT_FALSE(docks[0].activate());
    EXPECT_TRUE(NSRunningApplication::runningApplicationsWithBundleIdentifier("com.apple.dock").empty());
    // An identifier nothing was launched with gives an empty result.
    EXPECT_FALSE(NSRunningApplication::withProcessIdentifier(9999));
}

TEST(RunningApplications, AQuitCanLingerInTheListsUntilTheMainQueueTurns) {
    TestPlatform platform;
    Desktop desktop;
    int32_t old = desktop.launch({.bundleID = "com.apple.dock", .name = "Dock"});
    // The old Dock quits without the workspace being told, so lookups keep listing it, marked
    // terminated and in launch order ahead of the relaunch, until runUntilIdle delivers the news.
    desktop.quitUnnoticed(old);
    int32_t relaunched = desktop.launch({.bundleID = "com.apple.dock", .name = "Dock"});
    auto docks = NSRunningApplication::runningApplicationsWithBundleIdentifier("com.apple.dock");
    ASSERT_EQ(docks.size(), 2u);
    EXPECT_EQ(docks[0].processIdentifier(), old);
    EXPECT_TRUE(docks[0].isTerminated());
    EXPECT_FALSE(docks[1].isTerminated());
    platform.dispatch.runUntilIdle();
    docks = NSRunningApplication::runningApplicationsWithBundleIdentifier("com.apple.dock");
    ASSERT_EQ(docks.size(), 1u);
    EXPECT_EQ(docks[0].processIdentifier(), relaunched);
}
