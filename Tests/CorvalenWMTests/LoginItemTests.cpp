#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CorvalenWM/LoginItem.h"
#include "CorvalenWM/OldAppID.h"
#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Controls/AppServices.h"
#include "Platform/Controls/BundleInfo.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/Processes.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/UserDefaults.h"

using namespace corvalen;

namespace {

using Strings = std::vector<std::string>;
const std::string vormikTarget = std::string("gui/501/") + OldAppID::agentLabel;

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
