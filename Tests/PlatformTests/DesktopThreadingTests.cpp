/*
 * Runs the Desktop under RealDispatch, the real executor, with real threads. The first test has
 * per-application readers and per-window writers running on queues while the main thread opens and
 * closes windows and receives accessibility notifications. The second test checks that a messaging
 * timeout against a hung application waits in real time.
 */
#include "TestSupport.h"

using namespace corvalen;

namespace {

// Shared by every observer's callback and read by the runMainUntil condition.
std::atomic<int> notifications{0};

void count(const AXObserver&, const AXUIElement&, const std::string&, void*) { ++notifications; }

}  // namespace

// Application queues read, window queues write and the main thread changes the desktop
// and hears notifications, all at once, as under the real executor on a Mac.
TEST(DesktopThreading, QueuesReadAndWriteWhileTheMainThreadChangesIt) {
    RealDispatch dispatch;
    Desktop desktop;
    desktop.addDisplay({});
    std::vector<int32_t> apps;
    std::vector<std::optional<AXObserver>> observers(4);
    for (int i = 0; i < 4; ++i) {
        apps.push_back(desktop.launch({.name = "App " + std::to_string(i)}));
        for (int w = 0; w < 5; ++w) desktop.openWindow(apps.back(), {});
        // One observer per application, added to the main run loop, so AXWindowCreated callbacks
        // run while runMainUntil turns it.
        ASSERT_EQ(AXObserverCreate(apps.back(), count, &observers[i]), AXError::success);
        AXObserverAddNotification(*observers[i], AXUIElementCreateApplication(apps.back()), "AXWindowCreated",
                                  nullptr);
        RunLoop::main().add(AXObserverGetRunLoopSource(*observers[i]), RunLoopMode::default_);
    }
    std::atomic<int> finished{0};
    constexpr int rounds = 100;
    // One reader per application and one writer per window: 4 + 4 × 5 = 24 tasks, the count
    // expected below.
    for (int32_t pid : apps) {
        DispatchQueue("reader." + std::to_string(pid)).async([&, pid] {
            AXUIElement app = AXUIElementCreateApplication(pid);
            for (int i = 0; i < rounds; ++i) {
                CFTypeRef windows;
                if (AXUIElementCopyAttributeValue(app, "AXWindows", &windows) != AXError::success) continue;
                for (const CFTypeRef& window : *windows.array()) {
                    CFTypeRef position;
                    AXUIElementCopyAttributeValue(*AXUIElement::from(window), "AXPosition", &position);
                }
                CGWindowListCopyWindowInfo(kCGWindowListOptionOnScreenOnly, kCGNullWindowID);
            }
            ++finished;
        });
        for (uint32_t window : desktop.windowNumbers(pid)) {
            DispatchQueue("writer." + std::to_string(window)).async([&, window] {
                AXUIElement element = *desktop.windowElement(window);
                for (int i = 0; i < rounds; ++i)
                    AXUIElementSetAttributeValue(element, "AXPosition",
                                                 AXValueCreate(CGPoint{double(i), 30}));
                ++finished;
            });
        }
    }
    // 100 windows are opened and closed, spread over the four applications, and each opening
    // should produce one AXWindowCreated, so notifications should reach rounds.
    for (int i = 0; i < rounds; ++i) {
        uint32_t extra = desktop.openWindow(apps[i % 4], {});
        desktop.closeWindow(extra);
    }
    const int expected = 4 + 20;
    EXPECT_TRUE(dispatch.runMainUntil([&] { return finished == expected && notifications == rounds; }));
    // Each writer's last write sets x to i = 99, so every original window ends at rounds − 1.
    for (int32_t pid : apps)
        for (uint32_t window : desktop.windowNumbers(pid))
            EXPECT_EQ(desktop.frame(window).origin.x, rounds - 1);
}

// Under the real executor a call to a hung application waits in real time for the hang's
// end when that comes before the call's timeout, and fails at the timeout otherwise.
TEST(DesktopThreading, ACallToAHungApplicationWaitsForTheHangsEndInRealTime) {
    RealDispatch dispatch;
    Desktop desktop;
    desktop.addDisplay({});
    const int32_t app = desktop.launch({.name = "Sleepy"});
    AXUIElement element = *desktop.windowElement(desktop.openWindow(app, {}));
    // The first hang, 0.1 s, ends inside the 0.5 s timeout; the second, 60 s, outlasts it.
    AXUIElementSetMessagingTimeout(element, 0.5);
    // Written only by the reader task and read after `done` is set.
    std::vector<AXError> answers;
    std::atomic<bool> done{false};
    desktop.hangFor(app, 0.1);
    const double start = CACurrentMediaTime();
    DispatchQueue("reader").async([&] {
        CFTypeRef value;
        answers.push_back(AXUIElementCopyAttributeValue(element, "AXTitle", &value));
        desktop.hangFor(app, 60);
        answers.push_back(AXUIElementCopyAttributeValue(element, "AXTitle", &value));
        done = true;
    });
    ASSERT_TRUE(dispatch.runMainUntil([&] { return done.load(); }));
    EXPECT_EQ(answers, (std::vector<AXError>{AXError::success, AXError::cannotComplete}));
    // The first call waited out the 0.1 s hang and the second the full 0.5 s timeout, so at least
    // 0.6 s of real time has passed.
    EXPECT_GE(CACurrentMediaTime() - start, 0.1 + 0.5);
}
