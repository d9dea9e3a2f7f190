#include <gtest/gtest.h>

#include "CorvalenWM/LoginItem.h"
#include "CorvalenWM/Startup.h"
#include "Platform/Clock.h"
#include "Platform/Controls/AppServices.h"
#include "Platform/Controls/BundleInfo.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/Processes.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/Foundation/Bundle.h"

using namespace corvalen;

namespace {

constexpr const char* executable = "/Applications/CorvalenWM.app/Contents/MacOS/CorvalenWM";
const std::string kickstart = std::string("gui/501/") + LoginItem::agentLabel;

// This copy runs as process 700 from /Applications; the login item is registered and
// launchd answers the kickstart with status 0 unless a test says otherwise.
struct StartupTest : ::testing::Test {
    TestPlatform platform;
    Desktop desktop;
    BundleInfo bundle;
    AppServices services;
    Processes processes;
    double started = 0;

    StartupTest() {
        desktop.setOwnProcess(desktop.addProcess({.pid = 700}));
        desktop.setUserID(501);
        desktop.addFile(executable);
        bundle.setLocation({"/Applications/CorvalenWM.app", "CorvalenWM"});
        services.setStatus(LoginItem::agentPlist, SMAppServiceStatus::enabled);
        processes.install(LoginItem::launchctl, ProcessOutcome{});
        started = CACurrentMediaTime();
    }
    int32_t launchCopy() {
        return desktop.launch({.bundleID = mainBundleIdentifier(), .name = "CorvalenWM"});
    }
    // How long the start-up kept the main thread.
    double waited() const { return CACurrentMediaTime() - started; }
    std::vector<std::string> logged() const { return platform.log.messages("tiler"); }
};

}  // namespace

// A second copy waits for the first: 30 looks 0.1 s apart while it stays, then quits
// without a word and without asking launchd; one that goes after 5 looks lets it run.
TEST_F(StartupTest, ASecondCopyWaitsThreeSecondsForTheFirstAndQuitsWhileItStays) {
    services.setStatus(LoginItem::agentPlist, SMAppServiceStatus::notRegistered);
    int32_t first = launchCopy();
    EXPECT_FALSE(Startup::thisCopyMayRun());
    EXPECT_NEAR(waited(), 3.0, 1e-9);
    EXPECT_TRUE(processes.launches().empty());
    EXPECT_TRUE(logged().empty());
    EXPECT_EQ(desktop.eventTapCount(), 0u);

    desktop.quitAt(first, CACurrentMediaTime() + 0.45);
    started = CACurrentMediaTime();
    EXPECT_TRUE(Startup::thisCopyMayRun());
    EXPECT_NEAR(waited(), 0.5, 1e-9);
}

// By hand with the agent registered: launchd is asked to start the agent copy; it
// shows up at the third look, and this copy quits. A copy launchd started never asks.
TEST_F(StartupTest, ACopyStartedByHandHandsOverToTheCopyLaunchdStarts) {
    desktop.addProcess({.path = executable, .startsAt = started + 0.2});
    EXPECT_FALSE(Startup::thisCopyMayRun());
    EXPECT_NEAR(waited(), 0.2, 1e-9);
    EXPECT_EQ(processes.launches(),
              (std::vector<LaunchRecord>{{LoginItem::launchctl, {"kickstart", kickstart}}}));

    desktop.setEnvironment("XPC_SERVICE_NAME", LoginItem::agentLabel);
    EXPECT_TRUE(LoginItem::startedByLaunchd());
    EXPECT_TRUE(Startup::thisCopyMayRun());
    EXPECT_EQ(processes.launches().size(), 1u);
}

// launchd accepts but no copy comes in 65 looks: this one runs and says why. A failed
// kickstart or one that cannot start ends the hand-off at once.
TEST_F(StartupTest, WhenLaunchdStartsNoCopyThisOneRuns) {
    EXPECT_TRUE(Startup::thisCopyMayRun());
    EXPECT_NEAR(waited(), 6.5, 1e-9);
    EXPECT_EQ(logged(), std::vector<std::string>{
                            "login item: launchd didn't start CorvalenWM; running this copy instead"});

    processes.install(LoginItem::launchctl, ProcessOutcome{.status = 113});
    EXPECT_FALSE(LoginItem::handOff());
    processes.remove(LoginItem::launchctl);
    started = CACurrentMediaTime();
    EXPECT_FALSE(LoginItem::handOff());
    EXPECT_EQ(waited(), 0);
    EXPECT_EQ(logged().size(), 1u);
}

// Neither the calling process nor a copy that has quit but is still listed counts as
// another copy; only the very executable counts as this application, links resolved
// in this process's own path, so a copy in another folder does not.
TEST_F(StartupTest, OnlyLiveOtherCopiesAndTheSameExecutableCount) {
    int32_t copy = launchCopy();
    EXPECT_TRUE(LoginItem::anotherCopyIsRunning(700));
    EXPECT_FALSE(LoginItem::anotherCopyIsRunning(copy));
    desktop.quitUnnoticed(copy);
    EXPECT_FALSE(LoginItem::anotherCopyIsRunning(700));

    desktop.addFile("/Volumes/Apps/CorvalenWM.app/Contents/MacOS/CorvalenWM");
    desktop.alias("/Applications/Corvalen.app", "/Volumes/Apps/CorvalenWM.app");
    bundle.setLocation({"/Applications/Corvalen.app", "CorvalenWM"});
    EXPECT_FALSE(LoginItem::anotherProcessRunsThisApp());  // itself only
    desktop.addProcess({.path = executable});
    EXPECT_FALSE(LoginItem::anotherProcessRunsThisApp());
    desktop.addProcess({.path = "/Volumes/Apps/CorvalenWM.app/Contents/MacOS/CorvalenWM"});
    EXPECT_TRUE(LoginItem::anotherProcessRunsThisApp());
}
