#include "TapSupport.h"
#include "TestSupport.h"

using namespace corvalen;
using namespace corvalen::platform_testing;

namespace {

constexpr uint64_t command = kCGEventFlagMaskCommand, option = kCGEventFlagMaskAlternate,
                   shift = kCGEventFlagMaskShift;

std::string describe(CGEventType type, CGEventRef event) {
    switch (type) {
        case kCGEventKeyDown:
            return "down " + std::to_string(CGEventGetIntegerValueField(event, kCGKeyboardEventKeycode));
        case kCGEventKeyUp:
            return "up " + std::to_string(CGEventGetIntegerValueField(event, kCGKeyboardEventKeycode));
        case kCGEventFlagsChanged: return "flags";
        case kCGEventLeftMouseDown: return "press";
        case kCGEventLeftMouseUp: return "release";
        case kCGEventTapDisabledByTimeout: return "timed out";
        default: return "other";
    }
}

struct EventTapTest : ::testing::Test {
    TestPlatform platform;
    Desktop desktop;
    uint32_t display = desktop.addDisplay({.frame = {0, 0, 1440, 900}});
    int32_t mail = desktop.launch({.bundleID = "com.apple.mail", .name = "Mail"});
    Strings monitored;
    std::vector<EventMonitor> monitors;

    void SetUp() override {
        desktop.activate(mail);
        for (uint64_t mask : {NSEventMask::keyDown, NSEventMask::keyUp, NSEventMask::leftMouseDown})
            monitors.push_back(*NSEvent::addGlobalMonitorForEvents(mask, [this](const NSEvent& event) {
                monitored.push_back(std::to_string(int(event.type())) + " " +
                                    std::to_string(event.keyCode()) +
                                    ((event.modifierFlags() & option) ? " option" : ""));
            }));
    }
    void TearDown() override {
        for (const EventMonitor& monitor : monitors) NSEvent::removeMonitor(monitor);
    }
};

}  // namespace

// As the hotkey tap does: Command-A and its key-up are swallowed, Option is added to a
// press. The taps see each event first, on their thread; only what they pass reaches
// Mail, with the flags they left.
TEST_F(EventTapTest, TapsSeeEveryEventFirstOnTheirThreadAndOnlyWhatTheyPassGoesOn) {
    Strings swallower, listener;
    bool offMain = true;
    std::set<int64_t> swallowed;
    ThreadTap hotkeys([&](CGEventType type, CGEventRef event) -> CGEventRef {
        offMain = offMain && !Thread::isMainThread();
        swallower.push_back(describe(type, event));
        const int64_t code = CGEventGetIntegerValueField(event, kCGKeyboardEventKeycode);
        if (type == kCGEventKeyDown && code == 0 && (CGEventGetFlags(event) & command)) {
            swallowed.insert(code);
            return nullptr;
        }
        if (type == kCGEventKeyUp && swallowed.erase(code)) return nullptr;
        if (type == kCGEventLeftMouseDown) CGEventSetFlags(event, CGEventGetFlags(event) | option);
        return event;
    });
    ThreadTap watcher(
        [&](CGEventType type, CGEventRef event) -> CGEventRef {
            listener.push_back(describe(type, event) + ((CGEventGetFlags(event) & option) ? " option" : ""));
            return nullptr;  // a listening tap cannot swallow
        },
        kCGTailAppendEventTap, kCGEventTapOptionListenOnly);
    ASSERT_TRUE(watcher.start());
    ASSERT_TRUE(hotkeys.start());  // a head insert: it comes first
    ASSERT_EQ(desktop.eventTapCount(), 2u);

    desktop.keyDown(0, command);
    desktop.keyUp(0, command);
    desktop.flagsChanged(shift);
    desktop.keyDown(1, shift);
    desktop.keyUp(1, shift);
    desktop.mouseDown({300, 400});
    desktop.mouseUp({300, 400});
    EXPECT_EQ(NSEvent::currentModifierFlags(), 0u);  // the hardware's state changed at once...
    EXPECT_TRUE(swallower.empty());                  // ...the taps' thread has not run yet
    platform.dispatch.runUntilIdle();

    EXPECT_TRUE(offMain);
    EXPECT_EQ(swallower, (Strings{"down 0", "up 0", "flags", "down 1", "up 1", "press", "release"}));
    EXPECT_EQ(listener, (Strings{"flags", "down 1", "up 1", "press option", "release"}));
    EXPECT_EQ(monitored, (Strings{"10 1", "11 1", "1 0 option"}));
    auto tapped = desktop.tappedEvents();
    ASSERT_EQ(tapped.size(), 7u);
    EXPECT_EQ(tapped[0],
              (TappedEvent{.type = kCGEventKeyDown, .keyCode = 0, .flags = command, .passed = false}));
    EXPECT_FALSE(tapped[1].passed);
    EXPECT_EQ(tapped[5],
              (TappedEvent{.type = kCGEventLeftMouseDown, .flags = option, .location = {300, 400}}));
}

// Without Accessibility access there is no tap (a refusal by the system is the
// application delegate's test). A tap the window server turns off lets events by until its callback turns it on again, which
// it does from its own thread while the main thread is busy.
TEST_F(EventTapTest, TapsAreRefusedOrTimedOutAndComeBackWithoutTheMainThread) {
    Strings heard;
    std::shared_ptr<ThreadTap> tap;
    auto make = [&] {
        tap = std::make_shared<ThreadTap>([&](CGEventType type, CGEventRef event) -> CGEventRef {
            heard.push_back(describe(type, event));
            if (type == kCGEventTapDisabledByTimeout) CGEventTapEnable(tap->port(), true);
            return type == kCGEventKeyDown ? nullptr : event;
        });
        return tap->start();
    };
    desktop.setTrusted(false);
    EXPECT_FALSE(make());
    desktop.setTrusted(true);
    ASSERT_TRUE(make());
    ASSERT_EQ(desktop.eventTapCount(), 1u);

    DispatchQueue::main().async([] { spendTime(10); });
    platform.dispatch.advance(0.1);
    desktop.disableEventTap(0);
    EXPECT_FALSE(desktop.isEventTapEnabled(0));
    EXPECT_FALSE(CGEventTapIsEnabled(tap->port()));
    desktop.keyDown(2);  // goes around the tap that is off
    platform.dispatch.advance(0.1);
    desktop.keyDown(3);
    platform.dispatch.advance(0.1);
    EXPECT_TRUE(desktop.isEventTapEnabled(0));
    EXPECT_EQ(heard, (Strings{"timed out", "down 3"}));
    EXPECT_GT(platform.dispatch.freeAt(DispatchQueue::main()), platform.dispatch.now() + 9);
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(monitored, Strings{"10 2"});
}
