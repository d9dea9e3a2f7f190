// The hotkey tap and the application delegate on real threads, under the real executor
// and once more under ThreadSanitizer (labelled "threads" in Tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "CorvalenWM/AppDelegate.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/Clock.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/Home.h"
#include "Platform/Controls/MemoryDefaults.h"
#include "Platform/Controls/RealDispatch.h"

using namespace corvalen;

namespace {

constexpr uint64_t command = 0x100000 | 0x8;

// Mail in front on one display, and a running tap whose actions and the keys it lets
// through to Mail are counted.
class HotkeyTapOnThreads : public ::testing::Test {
protected:
    HotkeyTapOnThreads() {
        desktop.addDisplay({.frame = {0, 0, 1440, 900}});
        desktop.activate(desktop.launch({.bundleID = "com.apple.mail", .name = "Mail"}));
    }
    ~HotkeyTapOnThreads() override { NSEvent::removeMonitor(*monitor); }
    void SetUp() override {
        ASSERT_TRUE(tap->start());
        tap->state.withLock([](HotkeyTap::State& state) { state.enabled = true; });
    }

    RealDispatch dispatch;
    Desktop desktop;
    std::vector<KeyAction> actions;
    std::atomic<int> passed{0};
    std::optional<EventMonitor> monitor =
        NSEvent::addGlobalMonitorForEvents(NSEventMask::keyDown, [this](const NSEvent&) { ++passed; });
    std::shared_ptr<HotkeyTap> tap =
        HotkeyTap::make([this](const KeyAction& action) { actions.push_back(action); });
};

}  // namespace

// The main thread keeps storing the key map and the window lists while the user types:
// every action arrives on the main queue in the order typed, and the keys no command
// takes reach Mail.
TEST_F(HotkeyTapOnThreads, KeysAreMatchedOnTheirThreadAndHandedOverInOrder) {
    constexpr int rounds = 200;
    const std::array<Direction, 4> directions{Direction::left, Direction::right, Direction::down,
                                              Direction::up};
    for (int i = 0; i < rounds; ++i) {
        const uint16_t arrow = static_cast<uint16_t>(123 + i % 4);  // left, right, down, up
        desktop.keyDown(arrow, command);
        desktop.keyUp(arrow, command);
        desktop.keyDown(0);
        tap->state.withLock([i](HotkeyTap::State& state) {
            state.keymap = Keymap{};
            state.arranged.assign(static_cast<size_t>(i % 8), ArrangedWindow{.id = 1});
        });
    }
    ASSERT_TRUE(dispatch.runMainUntil([&] { return actions.size() == rounds && passed == rounds; }));
    for (int i = 0; i < rounds; ++i) EXPECT_EQ(actions[i], KeyAction::focus(directions[i % 4])) << i;
}

// The main thread ends resize mode's time, as the tiler does when its own mode ends,
// while the tap's thread takes the arrows: an arrow taken before goes to the main queue
// as a push, the one typed after goes on to Mail, and the shortcut starts the mode anew.
TEST_F(HotkeyTapOnThreads, TheMainThreadEndsTheResizeTimeAndTheArrowsPassAgain) {
    auto type = [&](uint16_t code, uint64_t flags) {
        desktop.keyDown(code, flags);
        desktop.keyUp(code, flags);
    };

    constexpr int rounds = 50;
    constexpr uint16_t leftArrow = 123, resizeKey = 15;
    for (int i = 0; i < rounds; ++i) {
        type(resizeKey, command | 0x20000);
        type(leftArrow, 0);
        ASSERT_TRUE(dispatch.runMainUntil([&] { return actions.size() == 2u * (i + 1); })) << i;
        tap->endResizeTime();
        type(leftArrow, 0);
        ASSERT_TRUE(dispatch.runMainUntil([&] { return passed == i + 1; })) << i;
    }
    for (int i = 0; i < rounds; ++i) {
        EXPECT_EQ(actions[2 * i], KeyAction::resizeMode(true)) << i;
        EXPECT_EQ(actions[2 * i + 1], KeyAction::resizeAlong(Direction::left)) << i;
    }
    EXPECT_EQ(tap->state.withLock([](const HotkeyTap::State& state) { return state.resizeUntil; }), 0);
}

// Launched for real: the tap's thread starts and tiling runs; a real SIGTERM from
// another process ends the run through the delegate, with the parked window back on
// screen and the ledger written before `run` returns.
TEST(AppDelegateOnThreads, ARealSigtermEndsTheRunWithEveryWindowOnScreen) {
    RealDispatch dispatch;
    MemoryDefaults defaults;
    TemporaryHome home;
    TimeBackLedger::resetShared();
    Desktop desktop;
    desktop.addDisplay({.frame = {0, 0, 1440, 900}});
    int32_t mail = desktop.launch({.bundleID = "com.apple.mail", .name = "Mail"});
    uint32_t inbox = desktop.openWindow(mail, {.frame = {100, 100, 600, 500}});
    uint32_t draft = desktop.openWindow(mail, {.frame = {300, 200, 600, 500}});

    auto delegate = AppDelegate::make();
    std::shared_ptr<Tiler> tiler = delegate->tiler;
    NSApplication::shared().setDelegate(delegate);
    std::function<void()> parkThenQuit = [&] {
        if (!tiler->initialScanDone)
            return DispatchQueue::main().asyncAfter(DispatchTime::now() + 0.01, parkThenQuit);
        for (uint32_t id : {inbox, draft}) tiler->removeFromLayouts(id);
        const std::string uuid = tiler->displays.front().uuid;
        tiler->storeLayout(0, uuid, Layout({Column({inbox})}));
        tiler->storeLayout(1, uuid, Layout({Column({draft})}));
        tiler->currentSpace = 1;
        tiler->relayout(false);
        TimeBackLedger::shared().count(TimeBackAction::arranged, 1, currentDate());
        DispatchQueue::main().asyncAfter(DispatchTime::now() + 0.3,
                                         [] { std::thread([] { ::kill(::getpid(), SIGTERM); }).detach(); });
    };
    DispatchQueue::main().async(parkThenQuit);
    NSApplication::shared().run();  // returns once terminated

    EXPECT_EQ(desktop.eventTapCount(), 1u);
    EXPECT_TRUE(std::filesystem::exists(TimeBackLedger::shared().url()));
    const CGPoint parking = Display::hidingSpot(Display::current());
    EXPECT_NE(desktop.frame(inbox).origin, parking);
    EXPECT_NE(desktop.frame(draft).origin, parking);
    delegate.reset();
    dispatch.runMainUntil([] { return false; }, 0.2);
    TimeBackLedger::resetShared();
}
