/*
 * Exercises the kernel's process table, workspace termination notices, agent kickstarts, service
 * unregistration and distributed notifications against a Desktop whose own process, 700, runs
 * com.example.tiler from /Applications/Tiler.app. The fixture sets that identity before each test.
 * anotherProcessRuns reads the table through proc_listallpids and proc_pidpath, so tests can poll
 * until some other process runs a given executable path.
 */
#include <cerrno>

#include "Platform/Controls/AppServices.h"
#include "Platform/Controls/BundleInfo.h"
#include "Platform/Controls/MainBundle.h"
#include "Platform/Darwin/LibProc.h"
#include "Platform/Darwin/Unistd.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/ServiceManagement/AppService.h"
#include "TestSupport.h"

using namespace corvalen;
using namespace corvalen::platform_testing;

namespace {

struct SystemTest : testing::Test {
    TestPlatform platform;
    Desktop desktop;
    MainBundle identifier{"com.example.tiler"};
    BundleInfo bundle;

    // The own process is set before any test body runs, so every launch and lookup sees identifier
    // 700 as this process.
    SystemTest() {
        bundle.setLocation({"/Applications/Tiler.app", "Tiler"});
        desktop.setOwnProcess(700);
    }
};

// Whether another live process runs the executable at `path`, as the kernel lists them.
bool anotherProcessRuns(const std::string& path) {
    // The first call only sizes the list; 64 spare slots leave room for processes that start
    // before the second call.
    std::vector<int> pids(static_cast<size_t>(proc_listallpids(nullptr, 0)) + 64);
    // The size is passed in bytes, and the answer is a count of identifiers, which bounds the
    // loop.
    const int count = proc_listallpids(pids.data(), static_cast<int>(pids.size() * sizeof(int)));
    for (int i = 0; i < count; ++i) {
        char buffer[PROC_PIDPATHINFO_MAXSIZE] = {};
        // Non-positive identifiers and this process are skipped, so the own copy never counts as
        // another.
        if (pids[i] < 1 || pids[i] == corvalen::getpid()) continue;
        // A zero result means no path was reported; a match needs the whole path to be equal.
        if (proc_pidpath(pids[i], buffer, sizeof buffer) >= 1 && buffer == path) return true;
    }
    return false;
}

}  // namespace

TEST_F(SystemTest, ACopyDueToQuitIsGoneWhenAStartUpThatSleptLooksAgain) {
    int32_t copy = desktop.launch(
        {.bundleID = "com.example.tiler", .name = "Tiler", .bundlePath = "/Applications/Tiler.app"});
    // The copy is due to quit 0.45 seconds after the deterministic clock's current time.
    desktop.quitAt(copy, platform.dispatch.now() + 0.45);
    std::vector<double> quits;
    auto token = NSWorkspace::shared().notificationCenter().addObserver(
        NSWorkspaceDidTerminateApplicationNotification, nullptr, OperationQueue::main(),
        [&](const NSNotification&) { quits.push_back(CACurrentMediaTime()); });
    // Looks for a live copy with the main bundle's identifier other than this process, as a
    // start-up would before deciding to wait.
    auto anotherCopy = [] {
        for (const NSRunningApplication& app : NSRunningApplication::runningApplicationsWithBundleIdentifier(
                 *NSBundle::mainBundle().bundleIdentifier()))
            if (app.processIdentifier() != NSProcessInfo::processInfo().processIdentifier() &&
                !app.isTerminated())
                return true;
        return false;
    };
    int sleeps = 0;
    // Worked through: the looks at 0.0 to 0.4 see the copy and sleep 0.1 each, five sleeps; at 0.5
    // the 0.45 quit has passed, so the remaining looks find nothing.
    for (int check = 0; check < 30; ++check) {
        if (!anotherCopy()) continue;
        Thread::sleep(0.1);
        ++sleeps;
    }
    EXPECT_EQ(sleeps, 5);
    // The termination notice waits for the main queue, so the time it records is the clock after
    // the five sleeps, 0.5 past the start, not the 0.45 of the quit.
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(quits, std::vector{10'000.5});  // told once, when the main queue turned

    // One that takes its time when asked to quit.
    int32_t slow = desktop.launch({.bundleID = "com.example.old", .name = "Old", .quitDelay = 0.25});
    auto old = NSRunningApplication::withProcessIdentifier(slow);
    // terminate accepts the request at once, yet the process only ends after its 0.25-second quit
    // delay.
    EXPECT_TRUE(old->terminate());
    EXPECT_FALSE(old->isTerminated());
    Thread::sleep(0.25);
    EXPECT_TRUE(old->isTerminated());
    NSWorkspace::shared().notificationCenter().removeObserver(token);
}

TEST_F(SystemTest, AKickstartedAgentCopyJoinsTheProcessTableAtItsTimeUnderItsRealPath) {
    desktop.addFolder("/Users/Shared/Tiler.app");
    // The bundle path is an alias of the shared folder, so the resolved executable lives under
    // /Users/Shared.
    desktop.alias("/Applications/Tiler.app", "/Users/Shared/Tiler.app");
    desktop.setUserID(502);
    desktop.setEnvironment("XPC_SERVICE_NAME", "com.example.tiler.agent");
    EXPECT_EQ(NSProcessInfo::processInfo().environment().at("XPC_SERVICE_NAME"), "com.example.tiler.agent");
    EXPECT_EQ(NSProcessInfo::processInfo().processIdentifier(), 700);
    // Resolving symlinks makes the path comparable with the resolved paths the process table
    // reports.
    const std::string executable = resolvingSymlinksInPath(*NSBundle::mainBundle().executablePath());
    EXPECT_EQ(executable, "/Users/Shared/Tiler.app/Contents/MacOS/Tiler");
    // The own process runs it too, and a copy elsewhere runs another file.
    desktop.addProcess({.path = "/Volumes/Backup/Tiler.app/Contents/MacOS/Tiler"});
    // The own process is skipped and the backup copy runs a different file, so no other process
    // runs the executable yet.
    EXPECT_FALSE(anotherProcessRuns(executable));

    Processes programs;
    // The installed launchctl adds a process through the alias path, starting 0.2 seconds later;
    // it is found under the resolved path, which is what anotherProcessRuns matches.
    programs.install("/bin/launchctl", [&](const std::vector<std::string>&) {
        desktop.addProcess(
            {.path = "/Applications/Tiler.app/Contents/MacOS/Tiler", .startsAt = CACurrentMediaTime() + 0.2});
        return ProcessOutcome{};
    });
    Process kickstart;
    kickstart.executablePath = "/bin/launchctl";
    kickstart.arguments = {"kickstart",
                           "gui/" + std::to_string(corvalen::getuid()) + "/com.example.tiler.agent"};
    // run answers with an error, empty on success.
    ASSERT_FALSE(kickstart.run());
    kickstart.waitUntilExit();
    EXPECT_EQ(kickstart.terminationStatus(), 0);
    // The user identifier set earlier, 502, is spelled into the launchctl domain argument.
    EXPECT_EQ(programs.launches().at(0).arguments.at(1), "gui/502/com.example.tiler.agent");
    int checks = 1;
    // Worked through: look 1 at 0.0 and look 2 at 0.1 miss and sleep; look 3 at 0.2 finds the copy
    // and ends the loop with checks at 3, well inside the bound of 65.
    for (; checks <= 65 && !anotherProcessRuns(executable); ++checks) Thread::sleep(0.1);
    EXPECT_EQ(checks, 3);

    // The kernel's refusals.
    char small[16];
    // A buffer too small for the path gives 0 and sets ENOMEM.
    EXPECT_EQ(proc_pidpath(corvalen::getpid(), small, sizeof small), 0);
    EXPECT_EQ(errno, ENOMEM);
    char path[PROC_PIDPATHINFO_MAXSIZE];
    // An unknown identifier gives 0 and sets ESRCH.
    EXPECT_EQ(proc_pidpath(9999, path, sizeof path), 0);
    EXPECT_EQ(errno, ESRCH);
    int one[1];
    // A buffer with room for one identifier gets a count of one.
    EXPECT_EQ(proc_listallpids(one, sizeof one), 1);
}

// Registering and the refused registration are the login-item tests'; this one they leave.
TEST_F(SystemTest, ARefusedUnregistrationLeavesTheLoginItemOn) {
    AppServices services;
    const std::string plist = "com.example.tiler.agent.plist";
    // Both calls answer with an error, empty on success, so a successful registration reads as
    // false here.
    SMAppService agent = SMAppService::agentServiceWithPlistName(plist);
    EXPECT_FALSE(agent.registerAndReturnError());
    // The injected failure makes unregistering return that error and leaves the registration
    // enabled.
    services.failUnregister(plist, NSError{"SMAppServiceErrorDomain", 1, "Operation not permitted"});
    EXPECT_TRUE(agent.unregisterAndReturnError());
    EXPECT_EQ(agent.status(), SMAppServiceStatus::enabled);
}

TEST_F(SystemTest, OtherProcessesNoticesCarryAnyObjectToTheMainQueue) {
    Strings heard;
    // Renders a notice's object as "none" when absent, its text when a string, otherwise its
    // integer.
    auto describe = [](const CFTypeRef& object) {
        if (!object) return std::string("none");
        if (auto text = object.string()) return *text;
        return std::to_string(*object.integer<int>());
    };
    DistributedNotificationCenter& center = DistributedNotificationCenter::defaultCenter();
    // A nil object makes this observer hear every post under the name, whatever its object.
    auto any = center.addObserver("com.example.tiler.command", nullptr, OperationQueue::main(),
                                  [&](const NSNotification& notice) {
                                      // Handlers must run on the main queue the observer named,
                                      // not the poster's thread.
                                      EXPECT_TRUE(DispatchQueue::main().isCurrent());
                                      heard.push_back(describe(notice.object));
                                  });
    // This observer hears only posts whose object is "pause".
    auto pauses = center.addObserver("com.example.tiler.command", "pause", OperationQueue::main(),
                                     [&](const NSNotification&) { heard.push_back("a pause"); });
    desktop.postDistributedNotification("com.example.tiler.command");
    desktop.postDistributedNotification("com.example.tiler.command", "pause");
    desktop.postDistributedNotification("com.example.tiler.command", 7);
    desktop.postDistributedNotification("com.example.other", "pause");
    // Delivery is queued to the main queue, so nothing is heard until it runs.
    EXPECT_TRUE(heard.empty());
    platform.dispatch.runUntilIdle();
    // Order worked through: the bare post reaches only the first observer, "none"; the "pause"
    // post reaches both in registration order; 7 reaches the first; the post under another name
    // reaches neither.
    EXPECT_EQ(heard, (Strings{"none", "pause", "a pause", "7"}));
    center.removeObserver(any);
    center.removeObserver(pauses);
}
