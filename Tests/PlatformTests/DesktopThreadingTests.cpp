#include "TestSupport.h"

using namespace corvalen;

namespace {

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
        ASSERT_EQ(AXObserverCreate(apps.back(), count, &observers[i]), AXError::success);
        AXObserverAddNotification(*observers[i], AXUIElementCreateApplication(apps.back()), "AXWindowCreated",
                                  nullptr);
        RunLoop::main().add(AXObserverGetRunLoopSource(*observers[i]), RunLoopMode::default_);
    }
    std::atomic<int> finished{0};
    constexpr int rounds = 100;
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
    for (int i = 0; i < rounds; ++i) {
        uint32_t extra = desktop.openWindow(apps[i % 4], {});
        desktop.closeWindow(extra);
    }
    const int expected = 4 + 20;
    EXPECT_TRUE(dispatch.runMainUntil([&] { return finished == expected && notifications == rounds; }));
    for (int32_t pid : apps)
        for (uint32_t window : desktop.windowNumbers(pid))
            EXPECT_EQ(desktop.frame(window).origin.x, rounds - 1);
}
