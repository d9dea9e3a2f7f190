/*
 * Tests how the tiler takes in the desktop: starting and stopping, rescans after Space changes,
 * following a relaunched Dock, refreshing displays after a burst of screen notices, telling Dock
 * clicks from drags, and reading a drop. The fixture sets up one display, the Dock and two
 * applications with one window each before `SetUp` starts tiling. Tests advance simulated time
 * with `settle`, then read the desktop's recorded accessibility calls through `callsTo`. Call
 * times are offsets from a chosen `since`, compared within 1e-6 s.
 */
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

using Times = std::vector<double>;

// Two applications on one 1440 x 900 display with the Dock at the bottom, tiling.
struct TilerIntake : TilerFixture {
    uint32_t display = addDisplay({0, 0, 1440, 900});
    int32_t dock = desktop.launchDock({});
    int32_t app = launch("com.example.editor");
    int32_t other = launch("com.example.viewer");
    uint32_t a = open(app, {100, 100, 600, 400});
    uint32_t b = open(other, {500, 200, 600, 400});

    void SetUp() override { start(); }

    // When each application's window list was read (a scan), in seconds after `since`.
    Times scans(int32_t pid, double since) const {
        // A scan shows up as a copyAttribute call for "AXWindows" made by that process.
        return callsTo(pid, AXCallKind::copyAttribute, "AXWindows", since);
    }
    // An empty `name` matches calls of any name; a call made 0.8 s after `since` is returned as
    // 0.8.
    Times callsTo(int32_t pid, AXCallKind kind, const std::string& name, double since) const {
        Times times;
        for (const AXCall& call : desktop.trail())
            if (call.pid == pid && call.kind == kind && call.time >= since &&
                (name.empty() || call.name == name))
                times.push_back(call.time - since);
        return times;
    }
    // A press and release with the given modifier keys, `seconds` apart.
    void click(CGPoint down, CGPoint up, double seconds, uint64_t flags = 0) {
        desktop.mouseDown(down, MouseButton::left, flags);
        // The button is held for `seconds` of simulated time; the last short settle lets the
        // release be handled before the caller checks anything.
        settle(seconds);
        desktop.mouseUp(up, MouseButton::left, flags);
        settle(0.01);
    }
    // Dock hit tests (asking the system which element lies under a point) made since `since`.
    size_t hitTests(double since) const {
        // Hit tests are recorded under pid 0 and counted whatever their name.
        return callsTo(0, AXCallKind::elementAtPosition, "", since).size();
    }
};

void expectNear(const Times& got, const Times& wanted) {
    // ASSERT_EQ returns from the helper before indexing when the counts differ.
    ASSERT_EQ(got.size(), wanted.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], wanted[i], 1e-6) << "at " << i;
}

}  // namespace

TEST_F(TilerIntake, StartsOnceStopsWholeAndStartsAgainWithoutCountingRestores) {
    EXPECT_TRUE(tiler->countsRestores);
    EXPECT_TRUE(tiler->initialScanDone);
    size_t tokens = tiler->notificationTokens.size();
    // A second start while running adds no notification tokens.
    tiler->start();
    EXPECT_EQ(tiler->notificationTokens.size(), tokens);
    EXPECT_EQ(tiler->mouseMonitors.size(), 3u);
    EXPECT_EQ(logged().back(), "started with 1 displays, space 1");
    // Notices that should name an application but do not change nothing.
    desktop.postWorkspaceNotice(NSWorkspaceDidTerminateApplicationNotification, {});
    desktop.postWorkspaceNotice(NSWorkspaceDidTerminateApplicationNotification, {{NSWorkspaceApplicationKey, app}});
    settle(0.1);
    EXPECT_EQ(tiler->apps.size(), 2u);

    const std::string uuid = displayAt(0).uuid;
    // With b on Space 1, a relayout parks it; stopping must bring it back and must clear apps,
    // windows and the ghost timer.
    arrange(1, uuid, {{b}});
    tiler->relayout(false);
    settle();
    ASSERT_TRUE(isParked(b));
    tiler->stop();
    EXPECT_FALSE(isParked(b));
    EXPECT_TRUE(tiler->apps.empty() && tiler->windows.empty() && !tiler->ghostTimer);
    EXPECT_EQ(storedJSON("layouts").size(), 2u);

    // Nothing heard while stopped.
    int32_t late = launch("com.example.late");
    // While stopped, a new application, its window and an activation all go unseen.
    open(late, {0, 0, 300, 300});
    desktop.activate(app);
    settle(3);
    EXPECT_TRUE(tiler->apps.empty() && tiler->windows.empty());

    // The restart takes in all three applications, "late" included, and restores are no longer
    // counted.
    tiler->start();
    settle();
    EXPECT_FALSE(tiler->countsRestores);
    EXPECT_EQ(tiler->apps.size(), 3u);
}

// A window missed by one scan before a pause gets its whole grace again after the next start.
TEST_F(TilerIntake, AWindowMissedBeforeAPauseKeepsItsGraceAfterResuming) {
    desktop.setListed(a, false);
    scan(app);
    // One scan that misses the window starts its grace.
    ASSERT_TRUE(tiler->unlistedSince.contains(a));
    tiler->stop();
    // Stopping drops the grace record, so the 5 s pause below cannot use it up.
    EXPECT_TRUE(tiler->unlistedSince.empty());
    settle(5);
    desktop.setListed(a, true);
    start();
    ASSERT_TRUE(tiler->place(a));

    desktop.setListed(a, false);
    // A scan with delay 0 starts a new grace: the window is still placed at 1.5 s and gone at 1.7
    // s, leaving b alone in the layout.
    tiler->scheduleScan(tiler->apps.at(app), {0});
    settle(1.5);
    EXPECT_TRUE(tiler->place(a));
    settle(0.2);
    EXPECT_FALSE(tiler->place(a));
    EXPECT_EQ(tiler->layoutAt(0, displayAt(0).uuid)->windows(), std::vector<uint32_t>{b});
}

TEST_F(TilerIntake, RescansOnSpaceChangesFollowsTheDockAndRefreshesDisplaysOnceABurstIsOver) {
    double at = now();
    // Moving to a new Space rescans each application three times: at 0.03, 0.8 and 1.6 s.
    desktop.switchSpace(display, desktop.addSpace(display));
    settle(2);
    expectNear(scans(app, at), {0.03, 0.8, 1.6});
    expectNear(scans(other, at), {0.03, 0.8, 1.6});

    // The watcher attaches to a relaunched Dock after 1.0 s, and only while tiling.
    at = now();
    int32_t dock2 = desktop.relaunchDock();
    settle(2);
    expectNear(callsTo(dock2, AXCallKind::createObserver, "", at), {1.0});
    at = now();
    int32_t dock3 = desktop.relaunchDock();
    settle(0.5);
    // Stopping 0.5 s after the relaunch, before the 1.0 s delay has passed, means the observer is
    // never created.
    tiler->stop();
    settle(1);
    EXPECT_TRUE(callsTo(dock3, AXCallKind::createObserver, "", at).empty());

    start();
    int changes = 0;
    tiler->onChange = [&changes] { ++changes; };
    // Five screen notices 0.2 s apart: the display list is still unchanged at 1.79 s and refreshed
    // by 1.81 s, with a single onChange for the whole burst.
    desktop.setScreenNoticeRepeats(5, 0.2);
    at = now();
    desktop.addDisplay({.frame = {1440, 0, 1280, 800}});
    settle(1.79);
    EXPECT_EQ(tiler->displays.size(), 1u);
    settle(0.02);
    EXPECT_EQ(tiler->displays.size(), 2u);
    settle(2);
    EXPECT_EQ(changes, 1);
}

TEST_F(TilerIntake, KnowsTheDockBandOnTheDisplayUnderThePoint) {
    // The Dock band is 110 pt deep on each edge: at the bottom it starts past y 790 (900 - 110),
    // on the left it ends before x 110, and on the right it starts past x 1330 (1440 - 110).
    EXPECT_FALSE(tiler->isDockClick({700, 790}));
    EXPECT_TRUE(tiler->isDockClick({700, 790.5}));
    EXPECT_FALSE(tiler->isDockClick({700, 900}));  // below every display
    desktop.setDockOrientation("left");
    EXPECT_TRUE(tiler->isDockClick({109, 500}));
    EXPECT_FALSE(tiler->isDockClick({110, 500}));
    desktop.setDockOrientation("right");
    EXPECT_TRUE(tiler->isDockClick({1331, 500}));
    EXPECT_FALSE(tiler->isDockClick({1330, 500}));
}

TEST_F(TilerIntake, TellsDockClicksFromDragsAndModifiedPresses) {
    struct Case {
        CGPoint up;
        double seconds;
        uint64_t flags;
        size_t clicks;
    };
    const CGPoint down{700, 860};
    // A 4 pt move in 0.5 s counts as a click, with or without shift. Command, a 7 pt move or a 0.7
    // s hold each stop it from being a click. Each click shows up as one hit test.
    for (const Case& c :
         {Case{{704, 860}, 0.5, 0, 1}, Case{{704, 860}, 0.5, NSEventModifierFlags::command, 0},
          Case{{707, 860}, 0.5, 0, 0}, Case{{704, 860}, 0.7, 0, 0},
          Case{{704, 860}, 0.5, NSEventModifierFlags::shift, 1}}) {
        double at = now();
        click(down, c.up, c.seconds, c.flags);
        settle(0.1);
        EXPECT_EQ(hitTests(at), c.clicks) << c.up.x << " after " << c.seconds << " s, flags " << c.flags;
    }
}

TEST_F(TilerIntake, AControlClickOnTheDockClaimsTheActivationOfTheNext20Seconds) {
    const CGPoint band{700, 860};
    click(band, band, 0.1, NSEventModifierFlags::control);
    // The press came before the 0.1 s hold and the 0.01 s settle.
    double pressed = now() - 0.11;
    settle(19 - 0.11);
    desktop.activate(other);
    settle(0.01);
    ASSERT_TRUE(tiler->dockMenuActivation);
    EXPECT_EQ(tiler->dockMenuActivation->pid, other);
    // The claim records the activated process and the windows it already had (b); it lasts until
    // 20.5 s after the press.
    EXPECT_EQ(tiler->dockMenuActivation->existing, std::set<uint32_t>{b});
    EXPECT_NEAR(tiler->dockMenuActivation->until, pressed + 20.5, 1e-6);
    EXPECT_FALSE(tiler->dockMenuOpenedAt);

    tiler->dockMenuActivation.reset();
    click(band, band, 0.1, NSEventModifierFlags::control);
    // At 21 s the claim has expired: the activation is not claimed and all Dock click and menu
    // state is gone.
    settle(21);
    desktop.activate(app);
    settle(0.01);
    EXPECT_FALSE(tiler->dockMenuOpenedAt || tiler->dockMenuActivation || tiler->dockClick);
}

TEST_F(TilerIntake, ADragThatBeganAtAWindowsTileIsReadBackAsItsDrop) {
    const CGRect tile = *tiler->windows.at(a)->target;
    // A press 10 pt outside the tile's left edge counts as a drag begun at the tile, and the drop
    // is read off the main queue as position then size; at 13 pt nothing is read.
    for (CGFloat outside : {10.0, 13.0}) {
        tiler->droppedAt.clear();
        double at = now();
        CGPoint press{tile.minX() - outside, tile.midY()};
        desktop.mouseDown(press);
        settle(0.01);
        // The drag is marked between the press and the release, so the release handler finds it.
        tiler->draggedByUser = {a};
        desktop.mouseUp({press.x + 40, press.y});
        settle(0.01);
        std::vector<std::string> reads;
        for (const AXCall& call : desktop.trail())
            if (call.window == a && call.time >= at && call.kind == AXCallKind::copyAttribute &&
                call.queue != DispatchQueue::main().label())
                reads.push_back(call.name);
        if (outside == 10.0) {
            EXPECT_TRUE(tiler->droppedAt.contains(a));
            EXPECT_EQ(reads, (std::vector<std::string>{"AXPosition", "AXSize"}));
        } else {
            EXPECT_TRUE(tiler->droppedAt.empty());
            EXPECT_TRUE(reads.empty());
        }
    }
}
