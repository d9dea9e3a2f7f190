#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

struct TilerFocus : TwoTiledWindows {
    Latency latency() const {
        return tiler->apps.at(app)->latencyLock.withLock([](const Latency& measure) { return measure; });
    }
};

using TilerFrontDoor = TilerFocus;

}  // namespace

TEST_F(TilerFocus, ActivatesThroughTheWindowServerElseBringsTheApplicationForward) {
    tiler->activate(999);
    EXPECT_EQ(tiler->lastActivation, 0);
    EXPECT_EQ(tiler->focusedID(), std::nullopt);

    double at = now();
    tiler->activate(a);
    settle(0.1);
    EXPECT_EQ(tiler->focusedID(), a);
    EXPECT_EQ(tiler->lastFocused.at(0), a);
    EXPECT_DOUBLE_EQ(tiler->lastActivation, at);
    EXPECT_EQ(calls(a, at), (Strings{"AXRaise", "write AXMain"}));
    EXPECT_FALSE(callCount(0, "write AXFrontmost", at));

    desktop.refuseFrontProcess(-1);
    at = now();
    tiler->activate(b);
    settle(0.1);
    EXPECT_EQ(calls(b, at), (Strings{"AXRaise", "write AXMain"}));
    EXPECT_TRUE(callCount(0, "write AXFrontmost", at));
}

TEST_F(TilerFocus, FocusesTheNearestShownWindowElseTheDesktop) {
    tiler->focusNearest(tileOf(a), a, std::nullopt);
    EXPECT_EQ(tiler->focusedID(), b);

    arrange(1, uuid(), {{b}});
    tiler->relayout(false);
    tiler->focusNearest({5000, 5000, 10, 10}, std::nullopt, b);  // b is not shown: the nearest wins
    EXPECT_EQ(tiler->focusedID(), a);
    tiler->focusNearest(tileOf(a), a, b);
    EXPECT_EQ(tiler->focusedID(), std::nullopt);
}

TEST_F(TilerFocus, RingGoesWhereAMovingWindowGoesAndFollowsOneThatMovedBy) {
    std::vector<uint32_t> order = tiler->layoutAt(0, uuid())->windows();
    arrange(0, uuid(), {{order.at(1)}, {order.at(0)}});  // the two change places
    CGRect before = frameOf(a);
    tiler->relayout(true);
    tiler->showRing(a);
    EXPECT_NE(tileOf(a), before);
    EXPECT_EQ(ringFrame(), tileOf(a));
    settle(0.3);
    EXPECT_EQ(ringFrame(), tileOf(a));

    settle(1);
    CGRect tile = tileOf(a);
    desktop.moveWindow(a, tile.offsetBy(1.5, 0));
    tiler->showRing(a);
    settle(0.1);
    EXPECT_EQ(ringFrame(), tile);
    CGRect moved{tile.minX(), tile.minY(), tile.width() - 2.5, tile.height()};
    desktop.moveWindow(a, moved);
    tiler->showRing(a);
    settle(0.1);
    EXPECT_EQ(ringFrame(), moved);
    EXPECT_EQ(tiler->windows.at(a)->frame, moved);
}

TEST_F(TilerFocus, SettledRecordsTheFrameOfShownWindowsAndRescansWhenUnconfirmed) {
    CGRect tile = tileOf(a);
    tiler->showRing(a);
    settle(0.05);
    CGRect off{tile.minX() + 1.5, tile.minY(), tile.width() - 1.5, tile.height()};
    double before = now();
    tiler->settled(a, off);
    EXPECT_EQ(ringFrame(), tile);
    EXPECT_EQ(tiler->windows.at(a)->frame, off);
    EXPECT_EQ(tiler->windows.at(a)->settledSize, off.size);
    // Short of its size, it is read only for what it learns; with its size beside its tile, as
    // a placing whose writes went unanswered to its last try leaves it, it is looked at again
    // as a window that moved on its own.
    settle(0.5);
    EXPECT_EQ(callCount(a, "read AXFullScreen", before), 0);
    tiler->settled(a, tile.offsetBy(-35, 35));
    settle(0.5);
    EXPECT_EQ(callCount(a, "read AXFullScreen", before), 1);

    show(1, {{b}});
    CGRect parked = tiler->windows.at(b)->frame;
    tiler->settled(b, CGRect{1, 2, 3, 4});
    EXPECT_EQ(tiler->windows.at(b)->frame, parked);

    double at = now();
    tiler->settled(a, std::nullopt);
    settle(0.5);
    ASSERT_EQ(scans(app, at).size(), 1u);
    EXPECT_NEAR(scans(app, at)[0], 0.03, 1e-9);
}

TEST_F(TilerFrontDoor, AsksTheFrontmostApplicationUnlessItJustSetTheFocusItself) {
    desktop.activate(app);
    tiler->detach(*tiler->apps.at(app));  // only the front door learns of focus changes
    tiler->activate(a);
    settle(0.01);
    desktop.focus(b);  // the user clicks the other window
    double at = now();
    tiler->perform(KeyAction::switchSpace(0));  // the Workspace shown: focus stays
    settle(0.29);
    tiler->perform(KeyAction::help());
    settle(0.01);
    EXPECT_FALSE(callCount(0, "read AXFocusedWindow", at));
    EXPECT_EQ(tiler->focusedID(), a);

    settle(0.05);
    tiler->perform(KeyAction::help());
    settle(0.01);
    EXPECT_EQ(tiler->focusedID(), b);
    EXPECT_EQ(logged().end()[-2],
              "resolve com.example.editor: " + std::to_string(b) + ", CorvalenWM had " + std::to_string(a));

    // An application the tiler does not track is not asked, and changes nothing.
    int32_t other =
        desktop.launch({.bundleID = "com.example.other", .policy = NSApplicationActivationPolicy::accessory});
    open(other, {50, 50, 400, 300});
    desktop.activate(other);
    at = now();
    tiler->perform(KeyAction::help());
    settle(0.01);
    EXPECT_FALSE(callCount(0, "read AXFocusedWindow", at));
    EXPECT_EQ(tiler->focusedID(), b);

    // A tracked application without a focused window leaves no window focused.
    int32_t empty = launch("com.example.empty");
    track(empty);
    desktop.activate(empty);
    tiler->perform(KeyAction::help());
    settle(0.01);
    EXPECT_EQ(tiler->focusedID(), std::nullopt);
}

TEST_F(TilerFrontDoor, MeasuresHowLongTheApplicationTakesToAnswer) {
    desktop.activate(app);
    desktop.setLatency(app, 0.01);
    tiler->apps.at(app)->latencyLock.withLock([](Latency& measure) { measure = {0.008, 0}; });
    tiler->perform(KeyAction::help());
    settle(0.1);
    EXPECT_NEAR(latency().average, 0.0086, 1e-12);
    EXPECT_NEAR(latency().slowest, 0.01, 1e-12);
}
