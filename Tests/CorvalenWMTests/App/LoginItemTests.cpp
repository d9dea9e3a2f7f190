#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CorvalenWM/LoginItem.h"
#include "CorvalenWM/OldAppID.h"
#include "CorvalenWM/Startup.h"
#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Clock.h"
#include "Platform/Controls/AppServices.h"
#include "Platform/Controls/BundleInfo.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/Processes.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/UserDefaults.h"

using namespace corvalen;

namespace {

using Strings = std::vector<std::string>;
const std::string vormikTarget = std::string("gui/501/") + OldAppID::agentLabel;
constexpr const char* executable = "/Applications/CorvalenWM.app/Contents/MacOS/CorvalenWM";
const std::string kickstart = std::string("gui/501/") + LoginItem::agentLabel;

// This copy runs from /Applications by hand, its launch agent registered; launchd knows
// no Vormik agent unless a test says so.
struct LoginItemTest : ::testing::Test {
    TestPlatform platform;
    Desktop desktop;
    BundleInfo bundle;
    AppServices services;
    Processes processes;
    bool vormikAgentLoaded = false;

    LoginItemTest() {
        desktop.setUserID(501);
        bundle.setLocation({"/Applications/CorvalenWM.app", "CorvalenWM"});
        services.setStatus(LoginItem::agentPlist, SMAppServiceStatus::enabled);
        processes.install(LoginItem::launchctl, [this](const Strings& arguments) {
            return ProcessOutcome{.status = arguments.at(0) == "print" && !vormikAgentLoaded ? 113 : 0};
        });
    }
    UserDefaults defaults() const { return UserDefaults::standard(); }
    std::optional<std::string> registeredFrom() const {
        return defaults().string(LoginItem::registeredFromKey);
    }
    Strings logged() const { return platform.log.messages("tiler"); }
    Strings launchctlCalls() const {
        Strings calls;
        for (const LaunchRecord& launch : processes.launches()) calls.push_back(launch.arguments.at(0));
        return calls;
    }
    std::filesystem::path support(const std::string& name) const {
        return FileManager::defaultManager().homeDirectoryForCurrentUser() / "Library" /
               "Application Support" / name;
    }
};

// This copy runs as process 700 from /Applications; the login item is registered and
// launchd answers the kickstart with status 0 unless a test says otherwise.
struct StartupTest : LoginItemTest {
    double started = 0;

    StartupTest() {
        desktop.setOwnProcess(desktop.addProcess({.pid = 700}));
        desktop.addFile(executable);
        processes.install(LoginItem::launchctl, ProcessOutcome{});
        started = CACurrentMediaTime();
    }
    int32_t launchCopy() {
        return desktop.launch({.bundleID = mainBundleIdentifier(), .name = "CorvalenWM"});
    }
    // How long the start-up kept the main thread.
    double waited() const { return CACurrentMediaTime() - started; }
};

}  // namespace

// A moved application registers again from its new place, once; a refused registration
// keeps the path it was registered from.
TEST_F(LoginItemTest, MigrateFollowsTheApplicationWhenItMoves) {
    defaults().set(CFTypeRef("/Users/ada/Downloads/CorvalenWM.app"), LoginItem::registeredFromKey);
    LoginItem::migrate();
    EXPECT_EQ(logged(), (Strings{"login item: the app moved; registering it again from here"}));
    EXPECT_EQ(services.unregistrations(LoginItem::agentPlist), 1);
    EXPECT_EQ(services.registrations(LoginItem::agentPlist), 1);
    EXPECT_EQ(registeredFrom(), "/Applications/CorvalenWM.app");

    LoginItem::migrate();
    EXPECT_EQ(services.registrations(LoginItem::agentPlist), 1);

    bundle.setLocation({"/Applications/Tools/CorvalenWM.app", "CorvalenWM"});
    services.failRegister(LoginItem::agentPlist,
                          NSError{"SMAppServiceErrorDomain", 1, "Operation not permitted"});
    LoginItem::migrate();
    EXPECT_EQ(logged().back(), "login item: Operation not permitted");
    EXPECT_EQ(registeredFrom(), "/Applications/CorvalenWM.app");

    LoginItem::set(false);
    EXPECT_EQ(registeredFrom(), std::nullopt);
}

// Started by launchd, the registration is left alone; an older login item of the
// application itself is turned into the agent whatever the stored path says.
TEST_F(LoginItemTest, MigrateLeavesLaunchdsCopyAloneAndReplacesAnOlderLoginItem) {
    defaults().set(CFTypeRef("/Users/ada/Downloads/CorvalenWM.app"), LoginItem::registeredFromKey);
    desktop.setEnvironment("XPC_SERVICE_NAME", LoginItem::agentLabel);
    LoginItem::migrate();
    EXPECT_EQ(services.registrations(LoginItem::agentPlist), 0);
    EXPECT_TRUE(logged().empty());

    services.setStatus(AppServices::mainApp, SMAppServiceStatus::enabled);
    LoginItem::migrate();
    EXPECT_EQ(services.unregistrations(AppServices::mainApp), 1);
    EXPECT_EQ(services.registrations(LoginItem::agentPlist), 1);
    EXPECT_EQ(registeredFrom(), "/Applications/CorvalenWM.app");
}

// Nothing of Vormik's: one look at launchd, nothing logged, the marker set. Vormik
// running without its agent: asked to quit, and the login item stays as it is.
TEST_F(LoginItemTest, CarryOverWithoutVormiksAgentOnlyAsksLaunchd) {
    defaults().set(CFTypeRef(true), LoginItem::configuredKey);
    OldAppID::carryOver();
    EXPECT_EQ(processes.launches()[0].arguments, (Strings{"print", vormikTarget}));
    EXPECT_TRUE(logged().empty());
    EXPECT_TRUE(defaults().boolForKey(OldAppID::carriedOverKey));

    desktop.launch({.bundleID = OldAppID::bundleIdentifier, .name = "Vormik"});
    OldAppID::carryOver();
    EXPECT_EQ(launchctlCalls(), (Strings{"print", "print"}));
    EXPECT_EQ(logged(), (Strings{"stopped Vormik"}));
    EXPECT_TRUE(defaults().boolForKey(LoginItem::configuredKey));
}

// Vormik's agent loaded, Vormik running, its settings and both older folders there: the
// agent is booted out, the app quits, "Corvalen" moves into place, the settings Corvalen
// lacks are copied once, and the login item is set up afresh, on the first start only.
TEST_F(LoginItemTest, CarryOverStopsVormikMovesItsFolderAndCopiesItsSettingsOnce) {
    vormikAgentLoaded = true;
    int32_t vormik = desktop.launch({.bundleID = OldAppID::bundleIdentifier, .name = "Vormik"});
    std::filesystem::create_directories(support("Corvalen") / "Learning");
    std::filesystem::create_directories(support("Vormik"));
    UserDefaults earlier = *UserDefaults::suite(OldAppID::bundleIdentifier);
    earlier.set(CFTypeRef(4), "spaceCount");
    earlier.set(CFTypeRef(false), "useAllDisplays");
    defaults().set(CFTypeRef(true), "useAllDisplays");
    defaults().set(CFTypeRef(true), LoginItem::configuredKey);

    OldAppID::carryOver();
    EXPECT_EQ(launchctlCalls(), (Strings{"print", "bootout"}));
    EXPECT_FALSE(NSRunningApplication::withProcessIdentifier(vormik).has_value() &&
                 !NSRunningApplication::withProcessIdentifier(vormik)->isTerminated());
    EXPECT_TRUE(std::filesystem::exists(support("CorvalenWM") / "Learning"));
    EXPECT_TRUE(std::filesystem::exists(support("Vormik")));
    EXPECT_EQ(defaults().integer("spaceCount"), 4);
    EXPECT_TRUE(defaults().boolForKey("useAllDisplays"));
    EXPECT_FALSE(defaults().object(LoginItem::configuredKey));
    EXPECT_EQ(logged(),
              (Strings{"stopped Vormik", "moved Corvalen's Application Support folder to CorvalenWM's",
                       "carried over 2 settings from Vormik"}));

    earlier.set(CFTypeRef(7), "focusRing");
    defaults().set(CFTypeRef(true), LoginItem::configuredKey);
    OldAppID::carryOver();
    EXPECT_FALSE(defaults().object("focusRing"));
    EXPECT_TRUE(defaults().boolForKey(LoginItem::configuredKey));
    EXPECT_EQ(logged().back(), "stopped Vormik");
}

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
