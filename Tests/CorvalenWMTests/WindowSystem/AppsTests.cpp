#include "CorvalenWM/Apps.h"

#include "CorvalenWM/AX.h"
#include "TestSupport.h"

using namespace corvalen;

namespace {
using Handles = testing_support::DesktopFixture;
}  // namespace

TEST_F(Handles, AGoneWindowKeepsItsQueueUntilNoWorkForItCanRun) {
    // Windows coming and going, enough for the cache to look for gone ones a few times.
    auto churn = [&] {
        for (int i = 0; i < 200; ++i) {
            uint32_t passing = open();
            WindowHandle::queueFor(passing);
            desktop.closeWindow(passing);
        }
    };
    uint32_t idle = open(), gone = open();
    const DispatchQueue idleQueue = WindowHandle::queueFor(idle).dispatchQueue();
    const DispatchQueue goneQueue = WindowHandle::queueFor(gone).dispatchQueue();
    bool ran = false;
    WindowHandle::queueFor(gone).asyncAfter(DispatchTime::now() + 1, [&] { ran = true; });
    desktop.closeWindow(gone);
    churn();
    EXPECT_EQ(WindowHandle::queueFor(idle).dispatchQueue(), idleQueue);  // nothing holds it, but it exists
    EXPECT_EQ(WindowHandle::queueFor(gone).dispatchQueue(), goneQueue);  // its work still waits

    advance(1);
    EXPECT_TRUE(ran);
    churn();
    EXPECT_FALSE(WindowHandle::queueFor(gone).dispatchQueue() == goneQueue);
    EXPECT_EQ(WindowHandle::queueFor(idle).dispatchQueue(), idleQueue);
}

TEST_F(Handles, EveryHeldElementGivesUpAfterHalfASecond) {
    auto window = handle(open());
    // A slower system-wide timeout does not reach elements with their own.
    AXUIElementSetMessagingTimeout(AXUIElementCreateSystemWide(), 1.0);
    desktop.setHung(app, true);
    for (auto [element, timeout] : {std::pair{editor->element, 0.5},
                                    {window->element, 0.5},
                                    {AXUIElementCreateApplication(app), 1.0}}) {
        double start = CACurrentMediaTime();
        EXPECT_EQ(ax::string(element, "AXTitle"), std::nullopt);
        EXPECT_DOUBLE_EQ(CACurrentMediaTime() - start, timeout);
    }
}

TEST(LatencyMeasure, TheAverageFollowsSamplesAndTheSlowestDecaysUnlessBeaten) {
    Latency quiet = updated({0.01, 0.1}, 0.0);
    EXPECT_DOUBLE_EQ(quiet.average, 0.007);
    EXPECT_DOUBLE_EQ(quiet.slowest, 0.085);
    EXPECT_DOUBLE_EQ(updated({0.01, 0.1}, 0.09).slowest, 0.09);  // above 0.85 x 0.1: taken at once
}
