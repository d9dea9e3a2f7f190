/*
 * Tests the handles for applications and windows. Each window number is tied to one dispatch queue
 * for its whole life, whichever handle asks for it. An application handle gets its own
 * user-interactive queue and accessibility element. Every held element times out after half a
 * second, whatever the system-wide timeout. The tests also cover the latency estimate and how a
 * sample is recorded under its lock.
 */
#include "CorvalenWM/AX.h"
#include "CorvalenWM/Apps.h"
#include "DesktopFixture.h"
#include "Platform/Clock.h"

using namespace corvalen;

namespace {
using Handles = testing_support::DesktopFixture;
}  // namespace

TEST_F(Handles, AWindowNumberKeepsOneQueueForLife) {
    uint32_t window = open();
    // The queue is fetched before any handle exists, and handles made later get that same queue.
    DispatchQueue early = WindowHandle::queueFor(window);
    auto app = std::make_shared<AppHandle>(this->app, "com.example.editor");
    WindowHandle first(window, elementOf(window), app), second(window, elementOf(window), app);
    EXPECT_EQ(first.queue, early);
    EXPECT_EQ(second.queue, early);
    EXPECT_EQ(early.label(), "com.quarnevillet.corvalen.window." + std::to_string(window));
    EXPECT_FALSE(WindowHandle::queueFor(window + 1) == early);
    EXPECT_EQ(app->queue.label(), "com.quarnevillet.corvalen.app." + std::to_string(this->app));
    EXPECT_EQ(app->queue.qos(), DispatchQoS::userInteractive);
    EXPECT_EQ(app->element, AXUIElementCreateApplication(this->app));
}

// The handles' elements return after 0.5 s from a hung app, while a freshly made element waits the
// full 1.0 s system-wide timeout.
TEST_F(Handles, EveryHeldElementGivesUpAfterHalfASecond) {
    uint32_t window = open();
    auto app = std::make_shared<AppHandle>(this->app, std::nullopt);
    WindowHandle handle(window, elementOf(window), app);
    // A slower system-wide timeout does not reach elements with their own.
    AXUIElementSetMessagingTimeout(AXUIElementCreateSystemWide(), 1.0);
    desktop.setHung(this->app, true);
    for (const AXUIElement& element : {app->element, handle.element}) {
        double start = CACurrentMediaTime();
        EXPECT_EQ(string(element, "AXTitle"), std::nullopt);
        EXPECT_DOUBLE_EQ(CACurrentMediaTime() - start, 0.5);
    }
    double start = CACurrentMediaTime();
    EXPECT_EQ(string(AXUIElementCreateApplication(this->app), "AXTitle"), std::nullopt);
    EXPECT_DOUBLE_EQ(CACurrentMediaTime() - start, 1.0);
}

TEST(LatencyMeasure, StartsFastEnoughToAnimateAndFollowsSamples) {
    Latency fresh;
    EXPECT_EQ(fresh.average, 0.008);
    EXPECT_EQ(fresh.slowest, 0.0);
    // Animated (not above 0.03 or 0.02) but not resized every frame (not below 0.006).
    EXPECT_TRUE(fresh.average <= 0.03 && fresh.slowest <= 0.02 && !(fresh.average < 0.006));

    // The expected values fit average = 0.7 × old + 0.3 × sample and slowest = the larger of 0.85
    // × old and sample: 0.7 × 0.01 = 0.007 and 0.85 × 0.1 = 0.085.
    Latency slow = updated({0.01, 0.1}, 0.0);
    EXPECT_DOUBLE_EQ(slow.average, 0.007);
    EXPECT_DOUBLE_EQ(slow.slowest, 0.085);
    // 0.007 + 0.3 × 0.09 = 0.034.
    Latency spike = updated({0.01, 0.1}, 0.09);
    EXPECT_DOUBLE_EQ(spike.average, 0.034);
    EXPECT_DOUBLE_EQ(spike.slowest, 0.09);  // above 0.85 x 0.1: taken at once
    EXPECT_DOUBLE_EQ(updated({0.01, 0.1}, 0.085).slowest, 0.085);
}

// From the fresh 0.008, a 0.02 sample gives 0.0056 + 0.006 = 0.0116, and slowest rises from 0 to
// 0.02.
TEST_F(Handles, RecordsLatencyUnderItsLock) {
    AppHandle handle(app, "com.example.editor");
    handle.recordLatency(0.02);
    Latency after = handle.latencyLock.withLock([](const Latency& latency) { return latency; });
    EXPECT_DOUBLE_EQ(after.average, 0.0116);
    EXPECT_DOUBLE_EQ(after.slowest, 0.02);
}
