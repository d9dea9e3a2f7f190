#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

using Times = std::vector<double>;

// One application with two tiled windows on a 1920 x 1080 display.
struct TilerApps : TilerFixture {
    uint32_t display = addDisplay({0, 0, 1920, 1080});
    int32_t app = launch("com.example.editor");
    uint32_t a = open(app, {100, 100, 800, 600});
    uint32_t b = open(app, {300, 200, 800, 600});

    // When the application's observers were made, and its window list read, after `since`.
    Times callsOf(int32_t pid, AXCallKind kind, double since) const {
        Times times;
        for (const AXCall& call : desktop.trail())
            if (call.pid == pid && call.kind == kind && call.time >= since &&
                (kind != AXCallKind::copyAttribute || call.name == "AXWindows"))
                times.push_back(call.time - since);
        return times;
    }
};

}  // namespace

TEST_F(TilerApps, TracksOnlyOtherRegularApplications) {
    int32_t menuExtra =
        desktop.launch({.bundleID = "com.example.extra", .policy = NSApplicationActivationPolicy::accessory});
    int32_t own = launch("com.example.own");
    desktop.setOwnProcess(own);
    start();
    int32_t later = desktop.launch(
        {.bundleID = "com.example.helper", .policy = NSApplicationActivationPolicy::prohibited});
    int32_t regular = launch("com.example.viewer");
    settle(2);
    EXPECT_TRUE(tiler->apps.contains(app) && tiler->apps.contains(regular));
    EXPECT_FALSE(tiler->apps.contains(menuExtra) || tiler->apps.contains(own) || tiler->apps.contains(later));
}

// An application that keeps answering "cannot complete" is retried 40 times, quickly
// first, and then attached with what registered, followed by a scan at once.
TEST_F(TilerApps, RetriesAStartingApplicationOnItsOwnScheduleUntilItIsReplaced) {
    desktop.refuseNotifications(app, 164);
    double at = now();
    start();
    settle(12);
    Times tries = callsOf(app, AXCallKind::createObserver, at);
    ASSERT_EQ(tries.size(), 41u);
    for (size_t i = 1; i < tries.size(); ++i)
        EXPECT_NEAR(tries[i] - tries[i - 1], i < 20 ? 0.05 : 0.5, 1e-6) << i;
    EXPECT_NEAR(tries.back() - tries.front(), 11.45, 1e-6);
    EXPECT_TRUE(tiler->apps.at(app)->observer);
    Times reads = callsOf(app, AXCallKind::copyAttribute, at + tries.back());
    ASSERT_FALSE(reads.empty());
    EXPECT_NEAR(reads.front(), 0, 1e-9);

    // The retries end once the application is tracked under another handle.
    int32_t other = launch("com.example.viewer");
    desktop.refuseNotifications(other, 1000);
    settle(1);
    at = now();
    tiler->apps[other] = std::make_shared<AppHandle>(other, "com.example.viewer");
    settle(3);
    EXPECT_TRUE(callsOf(other, AXCallKind::createObserver, at).empty());
}

// Registrations reach the application, and a hung one answers each only after its
// messaging timeout: they must never hold up the main queue.
TEST_F(TilerApps, AHungApplicationNeverHoldsUpTheKeys) {
    start();
    int32_t hung = launch("com.example.hung");
    desktop.setHung(hung, true);
    std::vector<double> late;
    const double at = now();
    for (int i = 1; i <= 30; ++i) {
        double due = at + 0.1 * i;
        DispatchQueue::main().asyncAfter(DispatchTime(nanosecondsFromSeconds(due)), [this, &late, due] {
            late.push_back(CACurrentMediaTime() - due);
            tiler->perform(KeyAction::switchSpace(0));
        });
    }
    settle(3.05);
    ASSERT_EQ(late.size(), 30u);
    for (double lateness : late) EXPECT_LT(lateness, 1e-6);
    EXPECT_GE(callsOf(hung, AXCallKind::createObserver, at).size(), 2u);
    EXPECT_FALSE(tiler->apps.at(hung)->observer);
}

TEST_F(TilerApps, AClosedFocusedWindowHandsTheFocusOnAndAQuitWithoutWindowsChangesNothing) {
    start();
    tiler->activate(a);
    settle(0.1);
    double at = now();
    desktop.closeWindow(a);
    settle(0.1);
    EXPECT_FALSE(tiler->window(a));
    EXPECT_EQ(tiler->focusedID(), b);
    Times raised;
    for (const AXCall& call : desktop.trail())
        if (call.window == b && call.name == "AXRaise" && call.time >= at) raised.push_back(call.time - at);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_NEAR(raised[0], 0.06, 1e-6);

    int32_t empty = launch("com.example.empty");
    settle(2);
    ASSERT_TRUE(tiler->apps.contains(empty));
    int changes = 0;
    tiler->onChange = [&changes] { ++changes; };
    store("currentSpace", 2);  // a save would write 0 over it
    desktop.quit(empty);
    settle(1);
    EXPECT_FALSE(tiler->apps.contains(empty));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(stored("currentSpace"), CFTypeRef(2));
}
