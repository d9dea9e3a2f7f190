/*
 * Tests for DockOverview, which subscribes to the Dock's four Mission Control accessibility
 * notifications and reports through since() when an overview began and through isShowing() whether
 * it is showing. It calls onEnd 0.4 s after an exit unless another overview or exit comes first.
 * The fixture launches a fake Dock, attaches the watcher in SetUp and drives time through the test
 * platform's dispatch clock. The tiler log lines and the accessibility call trail show what attach
 * and each notification did.
 */
#include "CorvalenWM/Overview.h"

#include <gtest/gtest.h>

#include "CorvalenWM/TilerServices.h"
#include "Platform/Clock.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;

namespace {

struct DockOverviewTest : ::testing::Test {
    TestPlatform platform;
    Desktop desktop;
    int32_t dock = desktop.launch({.bundleID = "com.apple.dock", .name = "Dock"});
    std::shared_ptr<DockOverview> overview = DockOverview::make();
    int ends = 0;

    void SetUp() override {
        // onEnd is set before attach, so an end caused by any later notification is counted.
        overview->onEnd = [this] { ++ends; };
        overview->attach();
    }
    // The Dock posts, and the main run loop delivers at once.
    void post(std::string_view notification) {
        desktop.post(dock, std::string(notification));
        // advance(0) runs whatever is due now without moving the clock, so an end timer that a
        // notification schedules stays pending.
        platform.dispatch.advance(0);
    }
    void advance(double seconds) { platform.dispatch.advance(seconds); }
    std::vector<std::string> tilerLines() const { return platform.log.messages("tiler"); }
    std::vector<std::string> subscriptions() const {
        std::vector<std::string> names;
        // The names stay in call order, so each attach that subscribes again adds four more names.
        for (const AXCall& call : desktop.trail())
            if (call.kind == AXCallKind::addNotification) names.push_back(call.name);
        return names;
    }
};

}  // namespace

TEST_F(DockOverviewTest, AttachSubscribesToTheRunningDockOnce) {
    EXPECT_EQ(subscriptions(), (std::vector<std::string>{"AXExposeShowAllWindows", "AXExposeShowFrontWindows",
                                                         "AXExposeShowDesktop", "AXExposeExit"}));
    EXPECT_EQ(tilerLines(), std::vector<std::string>{"watching the Dock for Mission Control: 0 0 0 0"});
    overview->attach();
    EXPECT_EQ(subscriptions().size(), 4u);
    EXPECT_EQ(tilerLines().size(), 1u);

    // A relaunched Dock that refuses the first two: the codes are logged, the rest works.
    desktop.quitUnnoticed(dock);
    // The watcher is not told of this quit, so the next attach finds a new Dock process and
    // subscribes again: 4 + 4 = 8 calls.
    dock = desktop.launch({.bundleID = "com.apple.dock", .name = "Dock"});
    desktop.refuseNotifications(dock, 2);
    overview->attach();
    EXPECT_EQ(subscriptions().size(), 8u);
    EXPECT_EQ(tilerLines().back(), "watching the Dock for Mission Control: -25204 -25204 0 0");
    post("AXExposeShowDesktop");
    EXPECT_TRUE(overview->isShowing());

    // No Dock, or no observer to be had: the watcher stays as it was.
    desktop.quit(dock);
    platform.dispatch.runUntilIdle();
    // With no Dock running, attach keeps the overview that AXExposeShowDesktop began.
    overview->attach();
    EXPECT_TRUE(overview->since());
    dock = desktop.launch({.bundleID = "com.apple.dock", .name = "Dock"});
    desktop.failObserverCreation(dock, true);
    // When no observer can be made, attach still drops the old Dock, subscribes to nothing and
    // logs nothing, so the log keeps three lines.
    overview->attach();
    EXPECT_FALSE(overview->since());  // detached from the old Dock
    post("AXExposeShowAllWindows");
    EXPECT_FALSE(overview->isShowing());
    EXPECT_EQ(tilerLines().size(), 3u);
}

TEST_F(DockOverviewTest, EndsTheOverviewFourTenthsOfASecondAfterItsExit) {
    post("AXExposeExit");  // no overview: nothing to end
    advance(1);
    EXPECT_EQ(ends, 0);

    const double shownAt = platform.dispatch.now();
    post("AXExposeShowAllWindows");
    // since() holds the clock time of the notification that began the overview.
    EXPECT_EQ(overview->since(), shownAt);
    EXPECT_TRUE(overview->isShowing());
    post("AXExposeExit");
    // The end fires 0.4 s after the exit: still pending at 0.399 s, done by 0.401 s, and it clears
    // both since() and isShowing().
    advance(0.399);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(overview->since());
    advance(0.002);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(overview->since());
    EXPECT_FALSE(overview->isShowing());
    EXPECT_EQ(tilerLines(), (std::vector<std::string>{"watching the Dock for Mission Control: 0 0 0 0",
                                                      "AXExposeShowAllWindows: windows out of sight keep their tiles",
                                                      "Mission Control is over"}));
}

TEST_F(DockOverviewTest, AnotherOverviewOrExitWithinTheDelayPutsTheEndOff) {
    post("AXExposeShowFrontWindows");
    post("AXExposeExit");
    advance(0.2);
    post("AXExposeShowDesktop");  // straight into another overview
    // The new overview restarts since() at this post, and the end scheduled by the earlier exit
    // never fires.
    EXPECT_EQ(overview->since(), platform.dispatch.now());
    advance(2);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(tilerLines().size(), 2u);  // only the first overview is logged as beginning

    post("AXExposeExit");
    advance(0.3);
    // A second exit restarts the delay: no end 0.3 + 0.399 s after the first exit, one end 0.401 s
    // after the second, and no other.
    post("AXExposeExit");
    advance(0.399);
    EXPECT_EQ(ends, 0);
    advance(0.002);
    EXPECT_EQ(ends, 1);
    advance(2);
    EXPECT_EQ(ends, 1);
}

TEST_F(DockOverviewTest, AnOverviewWithoutAnExitCountsForThreeMinutes) {
    post("AXExposeShowAllWindows");
    advance(179.99);
    // isShowing() turns false 180 s after a show without an exit, while since() keeps its time; a
    // new show makes it true again.
    EXPECT_TRUE(overview->isShowing());
    advance(0.01);
    EXPECT_FALSE(overview->isShowing());
    EXPECT_TRUE(overview->since());
    post("AXExposeShowAllWindows");
    EXPECT_TRUE(overview->isShowing());
    post("AXExposeExit");
    advance(0.4);
    EXPECT_EQ(ends, 1);
}

TEST_F(DockOverviewTest, DetachedOrGoneItHearsNothingMore) {
    post("AXExposeShowAllWindows");
    post("AXExposeExit");
    // detach clears since() and drops the pending end, so neither the clock nor later posts reach
    // onEnd.
    overview->detach();
    EXPECT_FALSE(overview->since());
    advance(1);
    EXPECT_EQ(ends, 0);
    post("AXExposeShowAllWindows");
    EXPECT_FALSE(overview->since());

    // Gone with an end pending and a notification on its way.
    overview->attach();
    post("AXExposeShowAllWindows");
    post("AXExposeExit");
    desktop.post(dock, "AXExposeShowDesktop");
    // With its only owner gone, neither the pending end nor the queued ShowDesktop reaches onEnd.
    overview.reset();
    advance(1);
    EXPECT_EQ(ends, 0);
}

TEST_F(DockOverviewTest, ItsEndHasTheTilerRescanEveryApplication) {
    struct Tiler : TilerServices {
        std::vector<double> delays;
        void settled(uint32_t, std::optional<CGRect>) override {}
        void scanAll(const std::vector<double>& after) override { delays = after; }
        void activate(uint32_t) override {}
        void showRing(uint32_t) override {}
        void exitSpotlight() override {}
    };
    auto tiler = std::make_shared<Tiler>();
    // overviewEndHandler turns an end into one scanAll call on the tiler; the stub only records
    // the delays it is given.
    overview->onEnd = overviewEndHandler(tiler);
    post("AXExposeShowDesktop");
    post("AXExposeExit");
    advance(0.4);
    EXPECT_EQ(tiler->delays, (std::vector{0.05, 0.4, 1.0}));
}
