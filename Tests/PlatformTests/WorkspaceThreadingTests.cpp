#include "TestSupport.h"

using namespace corvalen;

// Applications launch and quit on their own queues while the main thread keeps adding
// and removing observers: every launch and quit is heard once, in order for each
// application, and no block runs once its observer is gone.
TEST(WorkspaceThreading, LaunchesAndQuitsOnQueuesWhileTheMainThreadObserves) {
    RealDispatch dispatch;
    Desktop desktop;
    desktop.addDisplay({});
    constexpr int queues = 4, rounds = 50;

    std::map<int32_t, std::string> heard;  // per pid: "L" for a launch, "T" for a quit
    auto application = [](const NSNotification& notice) {
        auto entry = notice.userInfo.find(NSWorkspaceApplicationKey);
        return entry == notice.userInfo.end() ? std::nullopt : NSRunningApplication::from(entry->second);
    };
    NotificationCenter& workspace = NSWorkspace::shared().notificationCenter();
    auto launches = workspace.addObserver(NSWorkspaceDidLaunchApplicationNotification, nullptr,
                                          OperationQueue::main(), [&](const NSNotification& notice) {
                                              if (auto app = application(notice))
                                                  heard[app->processIdentifier()] += "L";
                                          });
    auto quits = workspace.addObserver(NSWorkspaceDidTerminateApplicationNotification, nullptr,
                                       OperationQueue::main(), [&](const NSNotification& notice) {
                                           if (auto app = application(notice))
                                               heard[app->processIdentifier()] += "T";
                                       });

    std::atomic<int> finished{0};
    for (int q = 0; q < queues; ++q)
        DispatchQueue("launcher." + std::to_string(q)).async([&, q] {
            for (int i = 0; i < rounds; ++i) {
                int32_t pid = desktop.launch({.name = "App " + std::to_string(q)});
                desktop.openWindow(pid, {});
                desktop.activate(pid);
                if (i % 2)
                    NSRunningApplication::withProcessIdentifier(pid)->terminate();
                else
                    desktop.quit(pid);
            }
            ++finished;
        });

    // Short-lived observers of every kind, each failing the test should it run once removed.
    int late = 0;
    bool done = false;
    while (!done) {
        auto removed = std::make_shared<bool>(false);
        auto token = workspace.addObserver("", nullptr, OperationQueue::main(),
                                           [&late, removed](const NSNotification&) { late += *removed; });
        auto watch = NSWorkspace::shared().observeRunningApplications(
            NSKeyValueObservingOptions::new_,
            [&late, removed](const NSWorkspace::RunningApplicationsChange&) { late += *removed; });
        done = dispatch.runMainUntil([&] { return finished == queues; }, 0.002);
        workspace.removeObserver(token);
        watch.invalidate();
        *removed = true;
    }
    EXPECT_TRUE(dispatch.runMainUntil([&] {
        return heard.size() == queues * rounds &&
               std::ranges::all_of(heard, [](const auto& entry) { return entry.second.size() == 2; });
    }));
    for (const auto& [pid, notices] : heard) EXPECT_EQ(notices, "LT") << pid;
    EXPECT_EQ(late, 0);
    workspace.removeObserver(launches);
    workspace.removeObserver(quits);
}
