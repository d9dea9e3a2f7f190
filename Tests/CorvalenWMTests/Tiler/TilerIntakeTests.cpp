#include <algorithm>

#include "Platform/Views/Window.h"
#include "Shared/TableSizes.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

using Ids = std::vector<uint32_t>;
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

    Ids tiled() const { return tiler->layoutAt(0, uuid())->windows(); }
    void scanNow(int32_t pid) { tiler->scheduleScan(tiler->apps.at(pid), {0}); }

    // A press and a release `seconds` apart: whether the Dock was asked what lies there.
    bool clicksTheDock(CGPoint down, CGPoint up, double seconds, uint64_t flags = 0) {
        double at = now();
        desktop.mouseDown(down, MouseButton::left, flags);
        settle(seconds);
        desktop.mouseUp(up, MouseButton::left, flags);
        settle(0.1);
        return !callTimes(0, AXCallKind::elementAtPosition, "", at).empty();
    }
};

void expectNear(const Times& got, const Times& wanted) {
    ASSERT_EQ(got.size(), wanted.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], wanted[i], 1e-6) << "at " << i;
}

}  // namespace

TEST_F(TilerIntake, StartsOnceStopsWholeAndResumesWithTheGraceOfWindowsMissedBefore) {
    EXPECT_TRUE(tiler->countsRestores);
    size_t tokens = tiler->notificationTokens.size();
    tiler->start();
    EXPECT_EQ(tiler->notificationTokens.size(), tokens);
    EXPECT_EQ(timesLogged("started with 1 displays, space 1"), 1);
    desktop.postWorkspaceNotice(NSWorkspaceDidTerminateApplicationNotification, {});  // names no application
    arrange(1, uuid(), {{b}});
    tiler->relayout(false);
    desktop.setListed(a, false);
    scan(app);  // misses `a` once
    ASSERT_TRUE(isParked(b));

    tiler->stop();
    settle(0.1);  // the animator brings the parked windows back
    EXPECT_FALSE(isParked(b));
    EXPECT_TRUE(tiler->apps.empty() && tiler->windows.empty() && tiler->unlistedSince.empty());
    open(launch("com.example.late"), {0, 0, 300, 300});
    settle(3);
    EXPECT_TRUE(tiler->apps.empty() && tiler->windows.empty());

    desktop.setListed(a, true);
    start();
    EXPECT_FALSE(tiler->countsRestores);
    EXPECT_EQ(tiler->apps.size(), 3u);
    desktop.setListed(a, false);
    scanNow(app);
    settle(1.5);
    EXPECT_TRUE(tiler->place(a));
    settle(0.2);
    EXPECT_FALSE(tiler->place(a));
}

TEST_F(TilerIntake, RescansOnSpaceChangesFollowsTheDockAndRefreshesDisplaysOnceABurstIsOver) {
    double at = now();
    desktop.switchSpace(display, desktop.addSpace(display));
    settle(2);
    expectNear(scans(app, at), {0.03, 0.8, 1.6});
    expectNear(scans(other, at), {0.03, 0.8, 1.6});

    at = now();
    int32_t dock2 = desktop.relaunchDock();
    settle(2);
    expectNear(callTimes(dock2, AXCallKind::createObserver, "", at), {1.0});
    at = now();
    int32_t dock3 = desktop.relaunchDock();
    settle(0.5);
    tiler->stop();
    settle(1);
    EXPECT_TRUE(callTimes(dock3, AXCallKind::createObserver, "", at).empty());

    start();
    int changes = 0;
    tiler->onChange = [&changes] { ++changes; };
    desktop.setScreenNoticeRepeats(5, 0.2);
    desktop.addDisplay({.frame = {1440, 0, 1280, 800}});
    settle(1.79);
    EXPECT_EQ(tiler->displays.size(), 1u);
    settle(2);
    EXPECT_EQ(tiler->displays.size(), 2u);
    EXPECT_EQ(changes, 1);
}

TEST_F(TilerIntake, TellsDockClicksDockMenusAndDropsFromOtherPresses) {
    EXPECT_FALSE(tiler->isDockClick({700, 790}));
    EXPECT_TRUE(tiler->isDockClick({700, 790.5}));
    const CGPoint band{700, 860};
    EXPECT_TRUE(clicksTheDock(band, {704, 860}, 0.5));
    EXPECT_TRUE(clicksTheDock(band, {704, 860}, 0.5, NSEventModifierFlags::shift));
    EXPECT_FALSE(clicksTheDock(band, {704, 860}, 0.5, NSEventModifierFlags::command));
    EXPECT_FALSE(clicksTheDock(band, {707, 860}, 0.5));
    EXPECT_FALSE(clicksTheDock(band, {704, 860}, 0.7));

    // A Control-click opens a Dock menu, which claims the activation of the next 20 s.
    clicksTheDock(band, band, 0.1, NSEventModifierFlags::control);
    double pressed = now() - 0.2;
    settle(19 - 0.2);
    desktop.activate(other);
    settle(0.01);
    ASSERT_TRUE(tiler->dockMenuActivation);
    EXPECT_EQ(tiler->dockMenuActivation->existing, std::set<uint32_t>{b});
    EXPECT_NEAR(tiler->dockMenuActivation->until, pressed + 20.5, 1e-6);
    tiler->dockMenuActivation.reset();
    clicksTheDock(band, band, 0.1, NSEventModifierFlags::control);
    settle(21);
    desktop.activate(app);
    settle(0.01);
    EXPECT_FALSE(tiler->dockMenuOpenedAt || tiler->dockMenuActivation || tiler->dockClick);

    // A drag pressed near a window's tile is that window's drop, read back on its queue.
    const CGRect tile = *tiler->windows.at(a)->target;
    for (CGFloat outside : {13.0, 10.0}) {
        double at = now();
        desktop.mouseDown({tile.minX() - outside, tile.midY()});
        settle(0.01);
        tiler->draggedByUser = {a};
        desktop.mouseUp({tile.minX() + 40, tile.midY()});
        settle(0.01);
        EXPECT_EQ(tiler->droppedAt.contains(a), outside == 10.0);
        std::vector<std::string> reads;
        for (const AXCall& call : desktop.trail())
            if (call.window == a && call.time >= at && call.queue != DispatchQueue::main().label())
                reads.push_back(call.name);
        // The frame read back, before the drop's own relayout moves the window.
        std::vector<std::string> readBack(reads.begin(), reads.begin() + std::min<size_t>(reads.size(), 2));
        std::vector<std::string> wanted;
        if (outside == 10.0) wanted = {"AXPosition", "AXSize"};
        EXPECT_EQ(readBack, wanted);
    }
    desktop.setDockOrientation("left");
    EXPECT_TRUE(tiler->isDockClick({109, 500}));
    EXPECT_FALSE(tiler->isDockClick({110, 500}));
}

// The user's press and release: the window pressed is dropped where it is let go of even when
// its application told nothing of the drag (its notices not in place yet); a press let go of
// where it began is a click, and drops nothing.
TEST_F(TilerIntake, AWindowDraggedUnheardIsDroppedAndAClickDropsNothing) {
    tiler->detach(*tiler->apps.at(app));
    const CGRect tile = tileOf(a);
    const CGPoint grip{tile.minX() + 60, tile.minY() + 10};
    desktop.mouseDown(grip);
    settle(0.05);
    desktop.mouseUp(grip);
    settle(0.5);
    EXPECT_FALSE(tiler->droppedAt.contains(a));

    const CGPoint to{grip.x + 40, grip.y + 300};
    desktop.mouseDown(grip);
    settle(0.05);
    desktop.mouseDragged(to);
    settle(0.05);
    ASSERT_NE(frameOf(a), tile);
    desktop.mouseUp(to);
    settle();
    EXPECT_TRUE(tiler->droppedAt.contains(a));
    EXPECT_EQ(frameOf(a), tile);  // let go of over its own tile: back into it
}

// A window grabbed by its bottom edge, its press heard only once the pointer has left it
// and the tiler sending it to another tile meanwhile: the resize that follows is the
// user's, not the move's echo, and the release drops it, so that it ends on a tile.
TEST_F(TilerIntake, AWindowGrabbedByAnEdgeTheTilerIsMovingIsDropped) {
    show(0, {{b}, {a}});
    const CGRect was = tileOf(a);
    const CGPoint edge{was.midX(), was.maxY() - 2}, away{was.maxX() + 4, was.maxY() + 40};
    desktop.mouseDown(edge);
    desktop.mouseDragged({away.x, edge.y + 20});
    settle(0.02);
    arrange(0, uuid(), {{a}, {b}});
    tiler->relayout(false);
    settle(0.02);
    desktop.mouseDragged(away);
    settle(0.02);
    ASSERT_EQ(frameOf(a).minX(), was.minX());  // the drag, not the tiler, has it
    desktop.mouseUp(away);
    settle();
    EXPECT_TRUE(tiler->droppedAt.contains(a));
    EXPECT_EQ(frameOf(a), tileOf(a));
    EXPECT_EQ(frameOf(b), tileOf(b));
}

// A press on a window's tile let go of without a drop: the tiler's own move of the window
// begun after it (at once, or while an earlier move still settled) is no late-told drag,
// and leaves the size the window was given alone.
TEST_F(TilerIntake, AMoveBegunAfterAReleaseIsNoDrag) {
    const CGRect tile = tileOf(a);
    const CGPoint inside{tile.midX(), tile.midY()};
    tiler->lastRelease = Tiler::Release{{inside, std::nullopt}, inside, now()};
    tiler->layoutAt(0, uuid())->columns = {Column({a}, {{1}}, 2), Column({b})};
    tiler->relayout(true);
    settle(0.05);
    tiler->lastRelease =
        Tiler::Release{{inside, std::nullopt}, inside, now(), false, {{a, tiler->settlingUntil.at(a)}}};
    tiler->layoutAt(0, uuid())->columns = {Column({a}, {{1}}, 3), Column({b})};
    tiler->relayout(true);
    settle();
    EXPECT_FALSE(tiler->droppedAt.contains(a));
    EXPECT_EQ(frameOf(a), tileOf(a));
    EXPECT_NE(tileOf(a), tile);
}

// A window goes beside its tile while the user presses on another window, or on one of
// CorvalenWM's own (whose press and release go to it, not to the tiler's monitors): centred
// for a size it had not taken yet and read back, or moved by its application. Whatever the
// user holds is theirs, so the put-back waits for the button, and comes once it is up.
TEST_F(TilerIntake, AWindowOffItsTileWhileTheButtonIsDownGoesBackOnceItIsUp) {
    const CGRect tile = tileOf(a);
    auto offTileDuringPress = [&](CGPoint point, bool readBack) {
        desktop.mouseDown(point);
        settle(0.05);
        desktop.moveWindow(a, tile.offsetBy(24, 15));
        if (readBack) tiler->learnLimits(a, tile);
        settle(2.5);
        EXPECT_EQ(frameOf(a), tile.offsetBy(24, 15));
        desktop.mouseUp(point);
        settle();
        EXPECT_EQ(frameOf(a), tile);
        EXPECT_TRUE(tiler->offTileUnderPress.empty());
        settle(3);  // the next answer to the window's own changes may come
    };
    const CGPoint onB{tileOf(b).midX(), tileOf(b).minY() + 10};
    auto own = NSWindow::make({900, 100, 300, 200}, NSWindowStyleMask::titled);  // bottom-left origin
    own->orderFront();
    const CGPoint onOwn{1000, 650};
    for (bool readBack : {true, false}) {
        SCOPED_TRACE(readBack ? "read back" : "moved by its application");
        offTileDuringPress(onB, readBack);
        offTileDuringPress(onOwn, readBack);
    }
    EXPECT_FALSE(tiler->droppedAt.contains(b));  // a click on a window drops nothing
}

// The window queues of an application's many windows go once it quits, without waiting
// for a new window to be made.
TEST_F(TilerIntake, WindowQueuesGoWithTheWindowsOfAnApplicationThatQuit) {
    int32_t many = launch("com.example.many");
    for (int i = 0; i < 90; ++i) open(many, {CGFloat(10 * i), 100, 400, 300});
    settle(3);
    ASSERT_GE(TableSizes::windowQueues(), 90u);
    desktop.quit(many);
    settle(7);
    // The two windows left, and the queues made or let go since the last sweep.
    EXPECT_LE(TableSizes::windowQueues(), 2u + 80u);
}

TEST_F(TilerIntake, TracksRegularApplicationsAndRetriesOnesStartingUpOnTheirOwnScheduleUntilReplaced) {
    int32_t extra =
        desktop.launch({.bundleID = "com.example.extra", .policy = NSApplicationActivationPolicy::accessory});
    int32_t own = launch("com.example.own");
    desktop.setOwnProcess(own);
    int32_t starting = launch("com.example.starting");
    desktop.refuseNotifications(starting, 164);  // every registration of 41 tries
    double at = now();
    settle(12);
    EXPECT_FALSE(tiler->apps.contains(extra) || tiler->apps.contains(own));
    Times tries = callTimes(starting, AXCallKind::createObserver, "", at);
    ASSERT_EQ(tries.size(), 41u);
    for (size_t i = 1; i < tries.size(); ++i)
        EXPECT_NEAR(tries[i] - tries[i - 1], i < 20 ? 0.05 : 0.5, 1e-6) << i;
    EXPECT_NEAR(tries.back() - tries.front(), 11.45, 1e-6);
    EXPECT_TRUE(tiler->apps.at(starting)->observer);
    EXPECT_NEAR(scans(starting, at + tries.back()).at(0), 0, 1e-9);

    int32_t replaced = launch("com.example.replaced");
    desktop.refuseNotifications(replaced, 1000);
    settle(1);
    tiler->apps[replaced] = std::make_shared<AppHandle>(replaced, "com.example.replaced");
    at = now();
    settle(3);
    EXPECT_TRUE(callTimes(replaced, AXCallKind::createObserver, "", at).empty());
}

TEST_F(TilerIntake, AClosedFocusedWindowHandsTheFocusOnAndAQuitWithoutWindowsChangesNothing) {
    tiler->activate(a);
    settle(0.1);
    double at = now();
    desktop.closeWindow(a);
    settle(0.1);
    EXPECT_FALSE(tiler->window(a));
    EXPECT_EQ(tiler->focusedID(), b);
    Times raised = callTimes(other, AXCallKind::performAction, "AXRaise", at);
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

TEST_F(TilerIntake, ForgetsMissingTilesAfterTheirGraceAndMissingFloatersAtOnce) {
    desktop.setListed(a, false);
    double at = now();
    scanNow(app);
    settle(1.59);
    EXPECT_EQ(tiled(), (Ids{a, b}));
    settle(0.02);
    EXPECT_EQ(tiled(), Ids{b});
    EXPECT_EQ(scans(app, at).size(), 2u);

    tiler->away.left(b, 0, uuid(), Layout({Column({b})}), AwayMemory::Why::fullScreen, now());
    desktop.setListed(b, false);
    scanNow(other);
    settle(6.09);
    EXPECT_TRUE(tiler->window(b));
    settle(0.02);
    EXPECT_FALSE(tiler->window(b));

    uint32_t minimized = open(app, {0, 0, 300, 200}, {.minimized = true});
    scan(app);
    ASSERT_TRUE(tiler->window(minimized));
    desktop.setListed(minimized, false);
    scanNow(app);
    settle(0.01);
    EXPECT_FALSE(tiler->window(minimized));
}

// A reading the application did not answer proves nothing gone: its windows, a parked one
// among them, outlast a hang longer than their grace, and come back when the user goes to
// them. One that went meanwhile is forgotten once a reading it answers leaves it out.
TEST_F(TilerIntake, KeepsTheWindowsOfAnApplicationThatStopsAnsweringForLongerThanTheirGrace) {
    uint32_t c = open(app, {200, 300, 600, 400});
    scan(app);
    settle(1);
    tiler->activate(c);
    settle(0.1);
    tiler->send(1, std::nullopt, false);
    settle(1);
    ASSERT_TRUE(isParked(c));

    desktop.setHung(app, true);
    scanNow(app);
    settle(6);
    EXPECT_TRUE(tiler->window(a) && tiler->window(c));
    EXPECT_TRUE(std::ranges::count(tiled(), a));
    desktop.setHung(app, false);
    settle(2);
    tiler->switchSpace(1, std::nullopt);
    settle(2);
    EXPECT_FALSE(isParked(c));
    EXPECT_EQ(frameOf(c), tileOf(c));

    desktop.setHung(app, true);
    scanNow(app);
    settle(2);
    desktop.setListed(c, false);
    desktop.setHung(app, false);
    settle(4);
    EXPECT_FALSE(tiler->window(c));
    EXPECT_TRUE(tiler->window(a));
}

TEST_F(TilerIntake, KeepsWindowsElsewhereOrUnderMissionControlSavesOnlyChangesAndAdoptsSummonsWindow) {
    int changes = 0;
    tiler->onChange = [&changes] { ++changes; };
    store("currentSpace", 2);  // a save would write 0 over it
    desktop.moveToSpaces(a, {desktop.addSpace(display)});
    desktop.setListed(a, false);
    double at = now();
    scan(app);
    settle(3);
    EXPECT_EQ(scans(app, at).size(), 1u);
    desktop.moveToSpaces(a, {desktop.currentSpace(display)});
    desktop.showOverview(OverviewKind::allWindows, {a, b});
    scan(app);
    scan(other);
    settle(3);
    EXPECT_EQ(tiled(), (Ids{a, b}));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(stored("currentSpace"), CFTypeRef(2));

    desktop.endOverview();
    uint32_t panel = open(app, {600, 300, 500, 400});
    tiler->summonedArrival = SummonedArrival{"com.example.editor", {a}, now() + 5};
    WindowInfo reading{
        .id = panel, .element = *desktop.windowElement(panel), .frame = frameOf(panel), .windowLike = true};
    tiler->apply({reading}, tiler->apps.at(app));
    EXPECT_FALSE(tiler->summonedArrival);
    EXPECT_TRUE(tiler->adopted.contains(panel) && tiler->requested.contains(panel));
}

TEST_F(TilerIntake, RescansAGhostsApplicationOnceUnlessItIsParkedSettlingElsewhereOrCovered) {
    uint32_t c = open(app, {200, 300, 600, 400});
    scan(app);
    auto rescans = [&](auto change) {
        double at = now();
        change();
        tiler->checkForGhosts();
        settle(0.05);
        return scans(app, at);
    };
    desktop.setOrderedIn(a, false);
    desktop.setOrderedIn(c, false);
    tiler->cover.since = now() - 21;  // out of sight too long to be only covered
    Times once = rescans([] {});
    ASSERT_EQ(once.size(), 1u);
    EXPECT_NEAR(once[0], 0.03, 1e-9);
    desktop.setOrderedIn(c, true);
    EXPECT_TRUE(rescans([&] { tiler->windows.at(a)->hidden = true; }).empty());
    tiler->windows.at(a)->hidden = false;
    EXPECT_TRUE(rescans([&] { tiler->settlingUntil[a] = now() + 1; }).empty());
    tiler->settlingUntil.erase(a);
    EXPECT_TRUE(rescans([&] { desktop.moveToSpaces(a, {desktop.addSpace(display)}); }).empty());
    desktop.moveToSpaces(a, {desktop.currentSpace(display)});
    EXPECT_TRUE(rescans([&] {
                    desktop.showOverview(OverviewKind::allWindows);
                    settle(0.01);
                }).empty());
}

// Requests that come while a slow application's read still waits for its queue share that
// read: the queue never falls behind the requests, and a window opened meanwhile is seen.
// A read that found nothing (the application did not answer) is not shared: each request
// waiting for it tries again on its own.
TEST_F(TilerIntake, WaitingRequestsShareAReadUnlessItFoundNothing) {
    desktop.setLatency(app, 0.05);
    settle(5);
    const double at = now();
    tiler->scheduleScan(tiler->apps.at(app), {0, 0.01, 0.02, 0.03});
    settle(0.05);
    uint32_t c = open(app, {200, 200, 500, 300});
    settle(5);
    // The first read, then one for the four requests, then one the ghost check asks for
    // the new window it sees on screen, which the window's own two requests join.
    expectNear(scans(app, at), {0, 0.85, 3.35});
    Ids windows = tiled();
    EXPECT_TRUE(std::ranges::find(windows, c) != windows.end());

    desktop.setLatency(app, 0);
    settle(1);
    desktop.setHung(app, true);
    const double hung = now();
    tiler->scheduleScan(tiler->apps.at(app), {0, 0.01, 0.02});
    settle(2.2);
    // Each call now waits out its 0.5 s: the first read, one for the two requests that
    // waited for it, and, as that one found nothing too, one more (after a frame read).
    expectNear(scans(app, hung), {0, 0.5, 2.0});
}
