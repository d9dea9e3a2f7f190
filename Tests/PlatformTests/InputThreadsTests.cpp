#include <signal.h>
#include <unistd.h>

#include "TapSupport.h"
#include "TestSupport.h"

using namespace corvalen;
using namespace corvalen::platform_testing;

// The hotkey tap's arrangement on real threads: the main thread types and changes the
// state the tap reads under a lock, while the tap's thread swallows the even keys and
// hands them to the main queue; the odd ones reach the front application. Both arrive
// in the order typed.
TEST(InputThreads, ATapOnItsThreadHandsKeysToTheMainQueueInOrder) {
    RealDispatch dispatch;
    Desktop desktop;
    desktop.addDisplay({});
    desktop.activate(desktop.launch({.name = "Mail"}));
    struct Shared {
        int64_t generation = 0;
    };
    OSAllocatedUnfairLock<Shared> state;
    std::vector<int64_t> handed, passed;
    std::atomic<int64_t> generationsSeen{0};
    auto monitor = NSEvent::addGlobalMonitorForEvents(
        NSEventMask::keyDown, [&](const NSEvent& event) { passed.push_back(event.keyCode()); });
    ThreadTap tap([&](CGEventType type, CGEventRef event) -> CGEventRef {
        const int64_t code = CGEventGetIntegerValueField(event, kCGKeyboardEventKeycode);
        generationsSeen = state.withLock([](const Shared& copy) { return copy.generation; });
        if (code % 2 == 1) return event;
        if (type == kCGEventKeyDown) DispatchQueue::main().async([&handed, code] { handed.push_back(code); });
        return nullptr;
    });
    ASSERT_TRUE(tap.start());

    constexpr int keys = 100;
    for (uint16_t code = 0; code < keys; ++code) {
        desktop.keyDown(code);
        desktop.keyUp(code);
        state.withLock([](Shared& shared) { ++shared.generation; });
    }
    EXPECT_TRUE(
        dispatch.runMainUntil([&] { return handed.size() == keys / 2 && passed.size() == keys / 2; }));
    for (int i = 0; i < keys / 2; ++i) {
        EXPECT_EQ(handed[i], 2 * i);
        EXPECT_EQ(passed[i], 2 * i + 1);
    }
    EXPECT_EQ(desktop.tappedEvents().size(), 2u * keys);
    EXPECT_GT(generationsSeen.load(), 0);
    NSEvent::removeMonitor(*monitor);
}

// A real SIGTERM from another thread ends the run loop through the delegate.
TEST(InputThreads, ARealSigtermEndsTheApplicationsRunThroughItsDelegate) {
    RealDispatch dispatch;
    Desktop desktop;
    struct Delegate : NSApplicationDelegate {
        std::atomic<int> launched{0}, terminating{0};
        void applicationDidFinishLaunching(const NSNotification&) override {
            ++launched;
            // Once running, someone sends the signal, as `kill` does.
            std::thread([] { ::kill(::getpid(), SIGTERM); }).detach();
        }
        void applicationWillTerminate(const NSNotification&) override { ++terminating; }
    };
    auto delegate = std::make_shared<Delegate>();
    NSApplication::shared().setDelegate(delegate);
    corvalen::signal(SIGTERM, SIG_IGN);
    DispatchSourceSignal source = DispatchSource::makeSignalSource(SIGTERM, DispatchQueue::main());
    source.setEventHandler([] { NSApplication::shared().terminate(nullptr); });
    source.resume();

    NSApplication::shared().run();  // returns once terminated
    EXPECT_EQ(delegate->launched, 1);
    EXPECT_EQ(delegate->terminating, 1);
    EXPECT_FALSE(NSApplication::shared().isRunning());
    source.cancel();
    corvalen::signal(SIGTERM, SIG_DFL);
}

// The window server knows where the application's windows take the mouse: a press that
// the user makes on another thread than the main one reaches the panel under it there.
TEST(InputThreads, APressFromAnotherThreadReachesTheApplicationsPanelOnTheMainQueue) {
    RealDispatch dispatch;
    Desktop desktop;
    desktop.addDisplay({});
    const int32_t mail = desktop.launch({.name = "Mail"});
    desktop.openWindow(mail, {.frame = {0, 25, 1440, 805}});
    desktop.activate(mail);
    struct Card : NSView {
        using NSView::NSView;
        bool acceptsFirstMouse(const NSEvent*) const override { return true; }
        void mouseDown(const NSEvent&) override { ++presses; }
        void mouseUp(const NSEvent&) override { ++releases; }
        int presses = 0;
        int releases = 0;
    };
    auto card = std::make_shared<Card>(CGRect{0, 0, 300, 805});
    auto shelf = NSPanel::make({0, 70, 300, 805}, NSWindowStyleMask::nonactivatingPanel);
    shelf->setLevel(NSWindowLevel::floating);
    shelf->setContentView(card);
    shelf->orderFrontRegardless();

    std::thread user([&] {
        desktop.mouseDown({100, 400});
        desktop.mouseUp({100, 400});
        desktop.mouseDown({700, 400});  // Mail's window, beside the panel
        desktop.mouseUp({700, 400});
    });
    user.join();
    EXPECT_TRUE(dispatch.runMainUntil([&] { return card->releases == 1; }));
    EXPECT_EQ(card->presses, 1);
    EXPECT_EQ(desktop.frontmost(), mail);
}
