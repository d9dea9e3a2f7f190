#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

struct TilerRelayout : TwoTiledWindows {
    double settleTime(uint32_t id, double since) const { return tiler->settlingUntil.at(id) - since; }
    // The two windows change places.
    void swap() {
        std::vector<uint32_t> order = tiler->layoutAt(0, uuid())->windows();
        arrange(0, uuid(), {{order.at(1)}, {order.at(0)}});
    }
    // Lays out and lets the moves finish; answers when.
    double relayout(bool animated) {
        double at = now();
        tiler->relayout(animated);
        settle();
        return at;
    }
    // An application this fast has its windows resized on every frame of an animation.
    void makeFast() {
        tiler->apps.at(app)->latencyLock.withLock([](Latency& latency) { latency = {0.001, 0.001}; });
    }
};

}  // namespace

TEST_F(TilerRelayout, ParksOtherWorkspacesAndRevealsThemAtTheirTiles) {
    CGSize size = frameOf(b).size;
    arrange(1, uuid(), {{b}});
    double parkedAt = relayout(false);
    EXPECT_TRUE(isParked(b));
    EXPECT_EQ(frameOf(b).size, size);  // parked windows keep their size
    EXPECT_NEAR(settleTime(b, parkedAt), 0.4, 1e-9);
    EXPECT_EQ(calls(b, parkedAt),
              (std::vector<std::string>{"write AXPosition", "read AXPosition", "read AXSize"}));

    // A parked window shows up in its tile, size first, without travelling there.
    tiler->currentSpace = 1;
    double revealedAt = relayout(true);
    EXPECT_EQ(frameOf(b), tileOf(b));
    EXPECT_EQ(calls(b, revealedAt).front(), "write AXSize");
    EXPECT_EQ(callCount(b, "write AXPosition", revealedAt), 1);
    EXPECT_NEAR(settleTime(b, revealedAt), 0.5, 1e-9);
    EXPECT_TRUE(isParked(a));

    // Just arrived, it settles sooner; and arriving lasts one relayout only.
    tiler->currentSpace = 0;
    tiler->arriving.insert(a);
    revealedAt = relayout(true);
    EXPECT_EQ(frameOf(a), tileOf(a));
    EXPECT_NEAR(settleTime(a, revealedAt), 0.15, 1e-9);
    EXPECT_TRUE(tiler->arriving.empty());

    // A window at its tile is not moved again and keeps its deadline.
    double deadline = tiler->settlingUntil.at(a);
    double againAt = relayout(true);
    EXPECT_TRUE(calls(a, againAt).empty());
    EXPECT_EQ(tiler->settlingUntil.at(a), deadline);
}

TEST_F(TilerRelayout, AnimatesOnlyWindowsThatTookTheirSizeAndSnapsTheRest) {
    makeFast();
    swap();
    double at = relayout(true);
    EXPECT_EQ(frameOf(a), tileOf(a));
    EXPECT_GT(callCount(a, "write AXPosition", at), 5);
    EXPECT_EQ(callCount(a, "write AXSize", at),
              callCount(a, "write AXPosition", at));  // resized on every frame

    // Learned limits slide: the size is written once.
    makeFast();
    tiler->limits[a] = SizeLimits{};
    swap();
    at = relayout(true);
    EXPECT_GT(callCount(a, "write AXPosition", at), 5);
    EXPECT_EQ(callCount(a, "write AXSize", at), 1);

    // A window that did not take the size it was asked for snaps, from where it really is.
    makeFast();
    tiler->limits.clear();
    tiler->windows.at(a)->settledSize = CGSize{tileOf(a).width() - 3, tileOf(a).height()};
    swap();
    at = relayout(true);
    EXPECT_EQ(calls(a, at).front(), "write AXPosition");
    EXPECT_EQ(callCount(a, "write AXPosition", at), 1);
    EXPECT_NEAR(settleTime(a, at), 0.5, 1e-9);
    EXPECT_EQ(frameOf(a), tileOf(a));

    // Under Reduce Motion every shown window snaps.
    makeFast();
    AccessibilityDisplay::setShouldReduceMotion(true);
    swap();
    at = relayout(true);
    EXPECT_EQ(callCount(a, "write AXPosition", at), 1);
    EXPECT_EQ(callCount(b, "write AXPosition", at), 1);
}

TEST_F(TilerRelayout, ParksTheCurrentLayoutOfAnInactiveDisplayRightOfEveryDisplay) {
    addDisplay({1920, 0, 1440, 900});
    int32_t other = launch("com.example.viewer");
    uint32_t c = open(other, {2000, 100, 600, 400});
    tiler->displays = Display::current();
    track(other);
    scan(other);
    ASSERT_EQ(tiler->place(c), (Placement{0, uuid(1)}));

    int changes = 0;
    tiler->onChange = [&changes] { ++changes; };
    tiler->useAllDisplays = false;
    double at = relayout(true);
    EXPECT_EQ(frameOf(c).origin, (CGPoint{3359, 899}));
    EXPECT_NEAR(settleTime(c, at), 0.4, 1e-9);
    EXPECT_EQ(frameOf(a), tileOf(a));
    EXPECT_EQ(changes, 1);
}

TEST_F(TilerRelayout, FollowsAMovedDisplayAtOnceAndLeavesAnAddedOneToTheDisplayRefresh) {
    uint32_t side = addDisplay({1920, 0, 1440, 900});
    tiler->relayout(false);
    EXPECT_EQ(tiler->displays.size(), 1u);
    settle();
    EXPECT_EQ(tiler->displays.size(), 2u);  // the display refresh, 1.0 s after the notice

    tiler->displays = Display::current();
    arrange(0, uuid(1), {{b}});
    relayout(false);
    CGRect before = frameOf(b);
    desktop.moveDisplay(side, {1920, -20, 1440, 900});  // 200 points lower
    relayout(false);
    EXPECT_EQ(frameOf(b), before.offsetBy(0, 200));
}
