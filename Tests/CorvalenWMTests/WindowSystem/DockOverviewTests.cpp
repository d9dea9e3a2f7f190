#include "CorvalenWM/Overview.h"

#include "TestSupport.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

struct DockOverviewTest : DesktopFixture {
    int32_t dock = desktop.launch({.bundleID = "com.apple.dock", .name = "Dock"});
    std::shared_ptr<DockOverview> overview = DockOverview::make();
    int ends = 0;

    void SetUp() override {
        overview->onEnd = [this] { ++ends; };
        overview->attach();
    }
    // The Dock posts; the main run loop hands it over at once.
    void post(const char* notification) {
        desktop.post(dock, notification);
        advance(0);
    }
    void relaunchDock() {
        desktop.quitUnnoticed(dock);
        dock = desktop.launch({.bundleID = "com.apple.dock", .name = "Dock"});
    }
};

}  // namespace

TEST_F(DockOverviewTest, AttachSubscribesToTheRunningDockOnce) {
    overview->attach();  // the same Dock: nothing to do
    Strings subscribed;
    for (const AXCall& call : desktop.trail())
        if (call.kind == AXCallKind::addNotification) subscribed.push_back(call.name);
    EXPECT_EQ(subscribed, (Strings{"AXExposeShowAllWindows", "AXExposeShowFrontWindows",
                                   "AXExposeShowDesktop", "AXExposeExit"}));
    EXPECT_EQ(logged(), Strings{"watching the Dock for Mission Control: 0 0 0 0"});

    // A relaunched Dock that refuses two subscriptions: the codes are logged, the rest work.
    relaunchDock();
    desktop.refuseNotifications(dock, 2);
    overview->attach();
    EXPECT_EQ(logged().back(), "watching the Dock for Mission Control: -25204 -25204 0 0");
    post("AXExposeShowDesktop");
    EXPECT_TRUE(overview->isShowing());

    // A new Dock without an observer to be had: detached from the old one, and silent.
    relaunchDock();
    desktop.failObserverCreation(dock, true);
    overview->attach();
    EXPECT_FALSE(overview->since());
    post("AXExposeShowAllWindows");
    EXPECT_FALSE(overview->since());
    EXPECT_EQ(logged().size(), 3u);
}

TEST_F(DockOverviewTest, EndsFourTenthsOfASecondAfterTheExitUnlessAnotherOverviewBegins) {
    post("AXExposeExit");  // no overview: nothing to end
    post("AXExposeShowAllWindows");
    EXPECT_EQ(overview->since(), platform.dispatch.now());
    post("AXExposeExit");
    advance(0.2);
    post("AXExposeShowDesktop");  // straight into another overview
    EXPECT_EQ(overview->since(), platform.dispatch.now());
    advance(2);
    EXPECT_EQ(ends, 0);

    post("AXExposeExit");
    advance(0.3);
    post("AXExposeExit");
    advance(0.399);
    EXPECT_EQ(ends, 0);
    advance(0.002);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(overview->since());
    EXPECT_EQ(logged(), (Strings{"watching the Dock for Mission Control: 0 0 0 0",
                                 "AXExposeShowAllWindows: windows out of sight keep their tiles",
                                 "Mission Control is over"}));
}

TEST_F(DockOverviewTest, AnOverviewWithoutAnExitCountsForThreeMinutesAndItsEndHasTheTilerRescan) {
    auto tiler = std::make_shared<RecordingTiler>();
    overview->onEnd = overviewEndHandler(tiler);
    post("AXExposeShowAllWindows");
    advance(179.99);
    EXPECT_TRUE(overview->isShowing());
    advance(0.01);
    EXPECT_FALSE(overview->isShowing());
    EXPECT_TRUE(overview->since());
    post("AXExposeExit");
    advance(0.4);
    EXPECT_EQ(tiler->calls, Strings{"scanAll"});
    EXPECT_EQ(tiler->scanDelays, (std::vector{0.05, 0.4, 1.0}));
}

TEST_F(DockOverviewTest, DetachedOrGoneItHearsNothingMore) {
    post("AXExposeShowAllWindows");
    post("AXExposeExit");
    overview->detach();
    EXPECT_FALSE(overview->since());
    post("AXExposeShowAllWindows");
    advance(1);
    EXPECT_FALSE(overview->since());
    EXPECT_EQ(ends, 0);

    // Gone with an end pending and a notification on its way: nothing reaches it.
    overview->attach();
    post("AXExposeShowAllWindows");
    post("AXExposeExit");
    desktop.post(dock, "AXExposeShowDesktop");
    overview.reset();
    advance(1);
    EXPECT_EQ(ends, 0);
}
