#include "CorvalenCore/Placeholder.h"
#include "CorvalenWM/AX.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

// "Left" (visible area (0, 25, 1440, 875), where a lone window's tile is (293, 196, 854,
// 534)) comes first on the screen list, "Right" first in UUID order; a and b open on
// the left, c and d on the right.
struct TilerWorkspaces : TilerFixture {
    uint32_t left = desktop.addDisplay({.name = "Left",
                                        .frame = {0, 0, 1440, 900},
                                        .visibleFrame = CGRect{0, 0, 1440, 875},
                                        .uuid = "FFFFFFFF-0000-0000-0000-000000000001"});
    uint32_t right = desktop.addDisplay(
        {.name = "Right", .frame = {1440, 0, 1600, 900}, .uuid = "00000000-0000-0000-0000-000000000002"});
    int32_t app = launch("com.example.editor", "Editor");
    uint32_t a = open(app, {100, 100, 800, 600}), b = open(app, {200, 100, 800, 600});
    uint32_t c = open(app, {1500, 100, 800, 600}), d = open(app, {1600, 100, 800, 600});

    void relayout() {
        tiler->relayout(false);
        settle();
    }
    // Parks the window as the lone window of a Workspace, at `size`.
    void park(uint32_t id, int space, const std::string& display, CGSize size) {
        arrange(space, display, {{id}});
        tiler->windows.at(id)->target = CGRect{{}, size};
    }
    // A read of the window made as its application hangs for 0.4 s holds up its queue,
    // whether or not the tiler has taken the window in yet.
    void holdQueueInAHang(uint32_t id) {
        desktop.hangFor(app, 0.4);
        WindowHandle::queueFor(id).async([element = *desktop.windowElement(id)] { ax::frame(element); });
    }
    // As a pause ends tiling; the endings' tests end it by either road.
    virtual void endTiling() {
        tiler->stop();
        settle();
    }
    // Tiling ends 0.1 s on; when it ended.
    double endTilingSoon() {
        settle(0.1);
        const double ended = now();
        endTiling();
        return ended;
    }
    std::vector<AXCall> positionsSince(uint32_t id, double since) const {
        std::vector<AXCall> positions = desktop.writes(id);
        std::erase_if(positions, [&](const AXCall& call) { return call.time < since || !call.point(); });
        return positions;
    }
    // The positions written to the window once tiling stops 0.1 s on.
    std::vector<AXCall> positionsAfterStop(uint32_t id) { return positionsSince(id, endTilingSoon()); }
    // The reading of a window just opened, before its application's observer tells of it.
    WindowInfo unread(uint32_t id) const {
        return {.id = id,
                .element = *desktop.windowElement(id),
                .frame = frameOf(id),
                .tileable = true,
                .standard = true,
                .windowLike = true,
                .resizable = true};
    }
    static std::pair<int64_t, int64_t> restoredAndReturned() {
        TimeBack::Tally week = TimeBackLedger::shared().week();
        return {week[TimeBackAction::restored], week[TimeBackAction::displayReturned]};
    }
};

}  // namespace

TEST_F(TilerWorkspaces, FewerWorkspacesFoldIntoTheLastOneAndLoseNoWindow) {
    uint32_t e = open(app, {300, 100, 800, 600}), f = open(app, {400, 100, 800, 600});
    store("workspaceCount", 5);
    start();
    std::vector<int> reported;
    tiler->onSpaceCountChange = [&](int count) { reported.push_back(count); };
    arrange(2, uuid(0), {{a}});
    arrange(3, uuid(0), {{b}, {c}});
    arrange(4, uuid(0), {{d}});
    arrange(4, uuid(1), {{e}});
    arrange(0, uuid(0), {{f}});
    tiler->lastFocused = {{0, f}, {3, b}};
    tiler->currentSpace = 3;
    relayout();
    // A drag on Workspace 4, ended once it is gone; a window away from Workspace 5; a
    // saved place in Workspace 5.
    tiler->arrangementDrag(ArrangementDragEvent::began(b, {Layout::Handle::Side::high, std::nullopt}));
    tiler->arrangementDrag(ArrangementDragEvent::moved({900, 500}));
    tiler->removeFromLayouts(f);
    tiler->away.left(f, 4, uuid(0), Layout({Column({f})}), AwayMemory::Why::outOfView, now());
    tiler->savedPlacement[99] = {4, uuid(0)};
    tiler->currentSpace = 4;

    tiler->setSpaceCount(3);
    EXPECT_EQ(tiler->currentSpace, 2);
    EXPECT_EQ(tiler->spaces.size(), 3u);
    EXPECT_EQ(tiler->layoutAt(2, uuid(0))->windows(), (std::vector<uint32_t>{a, b, c, d}));
    EXPECT_EQ(tiler->layoutAt(2, uuid(1))->windows(), std::vector<uint32_t>{e});
    EXPECT_EQ(tiler->lastFocused, (std::map<int, uint32_t>{{0, f}}));
    EXPECT_EQ(tiler->savedPlacement.at(99).space, 2);
    EXPECT_EQ(logged().back(), "now 3 Workspaces");
    tiler->arrangementDrag(ArrangementDragEvent::ended({900, 500}));
    // A relaunched application whose windows were in Workspace 4.
    int32_t mail = launch("com.example.mail");
    tiler->quitMemory.quits["com.example.mail"] = {now(), {{.window = 1, .space = 3, .display = uuid(1)}}};
    uint32_t relaunched = open(mail, {1700, 100, 800, 600});
    if (!tiler->apps.contains(mail)) track(mail);
    scan(mail);
    scan(app);
    for (uint32_t id : {a, b, c, d, e, f, relaunched}) EXPECT_LT(tiler->place(id).value().space, 3) << id;
    for (const auto& [id, tile] : tiler->visibleFrames()) EXPECT_EQ(frameOf(id), tile) << id;

    // Within 3 to 9; the same count changes nothing; stopped, it still tells.
    int changes = 0;
    tiler->onChange = [&] { ++changes; };
    tiler->setSpaceCount(2);
    tiler->setSpaceCount(12);
    EXPECT_EQ(tiler->spaces.size(), 9u);
    tiler->enabled = false;
    tiler->setSpaceCount(4);
    EXPECT_EQ(reported, (std::vector<int>{3, 9, 4}));
    EXPECT_EQ(changes, 3);
}

// Tiling ends with a quit, which reveals the windows as the application terminates and
// keeps the tiler's state to the end, or with a pause, which stops the tiler: it reveals
// them and forgets. Either way every window comes back to the same place.
enum class Ending { quit, pause };

struct TilerEndings : TilerWorkspaces, ::testing::WithParamInterface<Ending> {
    void endTiling() override {
        if (GetParam() == Ending::pause) {
            tiler->stop();
        } else {
            tiler->enabled = false;  // as when quitting: the windows' own moves go unanswered
            tiler->revealHiddenWindows();
        }
        settle();
    }
};

INSTANTIATE_TEST_SUITE_P(QuitAndPause, TilerEndings, ::testing::Values(Ending::quit, Ending::pause),
                         [](const auto& ending) { return ending.param == Ending::quit ? "Quit" : "Pause"; });

// A tiled window stays on its tile; parked ones come back centred on their tiles, or on
// the display where a display went; one hidden by the user, and one parked as it arrived,
// in the middle of the main display.
TEST_P(TilerEndings, ParkedWindowsComeBackCentredOnTheirTilesOrTheirDisplay) {
    const uint32_t tiled = open(app, {300, 100, 800, 600});
    start();
    arrange(0, uuid(0), {{tiled}});
    park(a, 1, uuid(0), {1000, 700});
    park(b, 2, uuid(0), {1600, 1000});
    park(c, 1, "a display that went", {500, 300});
    arrange(1, uuid(1), {{d}});
    relayout();
    tiler->removeFromLayouts(d);  // hidden by the user
    tiler->stashed[d] = now();
    tiler->persist();
    for (uint32_t id : {a, b, c, d}) ASSERT_TRUE(isParked(id)) << id;
    const CGRect tile = frameOf(tiled);
    ASSERT_EQ(tile, (CGRect{293, 196, 854, 534}));
    CGPoint spot = Display::hidingSpot(Display::current());
    int32_t bursting = launch("com.example.bursts");
    uint32_t arriving = open(bursting, {spot.x, spot.y, 800, 600});
    auto handle = std::make_shared<WindowHandle>(arriving, *desktop.windowElement(arriving), track(bursting));
    tiler->parkedOnArrival[arriving] = {handle, {0, 0, 800, 600}};

    endTiling();
    EXPECT_EQ(frameOf(tiled), tile);
    EXPECT_EQ(frameOf(a).origin, (CGPoint{220, 113}));
    EXPECT_EQ(frameOf(b).origin, (CGPoint{0, 25}));
    EXPECT_EQ(frameOf(c).origin, (CGPoint{470, 313}));  // laid out on the first display
    CGSize size = frameOf(d).size;                      // stashed: the main display's middle
    EXPECT_EQ(frameOf(d).origin, (CGPoint{720 - size.width / 2, 462.5 - size.height / 2}));
    EXPECT_EQ(frameOf(arriving).origin, (CGPoint{320, 162.5}));
    EXPECT_TRUE(tiler->stashed.empty());
    EXPECT_FALSE(stored("hiddenWindows"));
    EXPECT_EQ(tiler->place(a).has_value(), GetParam() == Ending::quit);  // a pause forgets
}

// Windows the user hid while they floated come back where they floated; one whose place
// no display shows any more, in the middle of the main display.
TEST_P(TilerEndings, WindowsHiddenWhileFloatingComeBackWhereTheyFloated) {
    start();
    const CGRect stood{300, 200, 700, 500}, across{1700, 150, 600, 400};
    for (auto [id, frame] : {std::pair{a, stood}, std::pair{c, across}}) {
        tiler->toggleFloating(id);
        settle();
        desktop.moveWindow(id, frame);  // where the user put it
        settle();
        tiler->setFocusedID(id);
        tiler->hideFocused();
        settle();
        ASSERT_TRUE(isParked(id)) << id;
    }
    desktop.removeDisplay(right);
    endTiling();
    EXPECT_EQ(frameOf(a), stood);
    EXPECT_EQ(frameOf(c), (CGRect{420, 262.5, 600, 400}));
    for (uint32_t id : {a, c}) {
        auto managed = tiler->window(id);
        EXPECT_EQ(managed == nullptr, GetParam() == Ending::pause) << id;  // a pause forgets it
        EXPECT_FALSE(managed && managed->hidden) << id;
    }
}

// Work queued behind a hang when tiling ends writes nothing: a new window's first placing,
// a new window's placing again at the size it took, a move of a live drag. The reveal, when it moves
// the window at all, is the next write.
TEST_P(TilerEndings, WorkQueuedBehindAHangWritesNothingOnceTilingEnds) {
    start();
    const std::shared_ptr<AppHandle> editor = tiler->apps.at(app);
    const uint32_t arriving = open(app, {300, 200, 600, 400}), refitted = open(app, {400, 200, 600, 400});
    const CGRect asked = *tiler->plannedFrame(unread(refitted), editor), tile = tileOf(a);
    for (uint32_t id : {arriving, refitted, a}) holdQueueInAHang(id);
    tiler->prePlace(unread(arriving), editor, false);
    tiler->fittedOnArrival(unread(refitted), editor, asked,
                           {asked.midX() - 300, asked.midY() - 300, 600, 600});
    tiler->moveLive(a, {0, 25, 700, 400});
    const double ended = endTilingSoon();
    auto written = [&](uint32_t id) {
        Strings points;
        for (const AXCall& call : positionsSince(id, ended))
            points.push_back(NSStringFromPoint(*call.point()));
        return points;
    };
    EXPECT_EQ(written(arriving), Strings{});
    EXPECT_EQ(written(refitted), Strings{});
    EXPECT_EQ(written(a), Strings{NSStringFromPoint(tile.origin)});
}

// A parked window larger than the room its tile leaves comes back inside the visible area,
// pushed left or up from the display's right or bottom edge; one larger than the area
// keeps its top left corner in view.
TEST_F(TilerWorkspaces, RevealedWindowsStayInsideTheVisibleArea) {
    start();
    arrange(1, uuid(0), {{a, c}, {b}});
    park(d, 2, uuid(0), {1600, 1000});
    relayout();
    // Sizes the windows keep while parked: wider than the right column's room, taller
    // than the bottom row's.
    const CGPoint spot = Display::hidingSpot(Display::current());
    for (auto [id, size] : {std::pair{b, CGSize{1300, 500}}, std::pair{c, CGSize{300, 600}}}) {
        desktop.moveWindow(id, {spot, size});
        tiler->windows.at(id)->target = CGRect{spot, size};
    }
    tiler->enabled = false;
    tiler->revealHiddenWindows();
    settle();
    EXPECT_EQ(frameOf(b).origin.x, 140);  // its right edge on the display's
    EXPECT_EQ(frameOf(b).size, (CGSize{1300, 500}));
    EXPECT_EQ(frameOf(c).maxY(), 900);
    EXPECT_EQ(frameOf(d).origin, (CGPoint{0, 25}));
    for (uint32_t id : {a, b, c, d}) EXPECT_FALSE(tiler->window(id)->hidden) << id;
}

// The reveal follows every earlier move of the animator: a park still trying again
// must not put the window back out of sight.
TEST_F(TilerWorkspaces, ARevealOvertakesAParkThatIsStillTrying) {
    desktop.setQuirks(a, {.writeDelay = 0.2});
    start();
    park(a, 1, uuid(0), {1000, 700});
    tiler->relayout(false);
    settle(0.05);  // the park's first try missed; its retry is due at 0.1 s
    tiler->revealHiddenWindows();
    settle(2);
    EXPECT_EQ(frameOf(a).origin, (CGPoint{220, 113}));
}

// Before the debounced refresh hears of a display unplugged, a glide to a tile there goes
// on past where the system gathered the window. Carried to a Space not shown half way, the
// window is taken for the sibling of a new tab, its glide given up: it stays where its last
// frame landed, out of sight, and comes back in the middle of a display once tiling stops.
TEST_F(TilerWorkspaces, AWindowTakenBehindATabOnItsWayToADisplayThatWentComesBack) {
    start();
    arrange(0, uuid(0), {{a}, {b}});
    arrange(0, uuid(1), {{c}, {d}});
    relayout();
    arrange(0, uuid(1), {{d}, {c}});
    tiler->relayout(true);
    settle(0.05);
    desktop.removeDisplay(right);  // c gathered onto the left display, and read there
    tiler->scheduleScan(tiler->apps.at(app), {0});
    settle(0.02);
    desktop.moveToSpaces(c, {desktop.addSpace(left)});
    tiler->setFocusedID(c);
    uint32_t tab = open(app, {200, 300, 600, 400}, {.tabs = 2});
    tiler->scheduleScan(tiler->apps.at(app), {0});
    settle(0);
    ASSERT_TRUE(tiler->place(tab) && !tiler->place(c));
    settle(0.5);
    const CGRect stood = frameOf(c);
    ASSERT_GT(stood.minX(), 1440);
    tiler->enabled = false;
    tiler->revealHiddenWindows();
    settle();
    const CGRect visible = Display::current().front().visible;
    EXPECT_EQ(frameOf(c).size, stood.size);
    EXPECT_NEAR(frameOf(c).midX(), visible.midX(), 1);
    EXPECT_NEAR(frameOf(c).midY(), visible.midY(), 1);
}

// An application that applies its writes late keeps the placing of its window retrying.
// Minimized meanwhile, the window leaves its tile and is sent nowhere any more: carried
// along with its display, it is not put back where that display was.
TEST_F(TilerWorkspaces, AWindowThatLeavesItsTileIsMovedNoFurther) {
    desktop.setQuirks(c, {.writeDelay = 0.2});
    start();
    arrange(0, uuid(0), {{a}, {b}});
    arrange(0, uuid(1), {{c}, {d}});
    relayout();
    arrange(0, uuid(1), {{d}, {c}});
    tiler->relayout(false);
    settle(0.05);  // the first try missed, its write still to land; the next is due at 0.1 s
    desktop.setMinimized(c, true);
    tiler->scheduleScan(tiler->apps.at(app), {0});
    settle(0);
    ASSERT_FALSE(tiler->place(c));
    settle(0.35);  // the first write has landed; a retry would be written by now
    desktop.moveDisplay(right, {-1600, 0, 1600, 900});
    settle(2);
    const CGRect moved = Display::current().at(1).frame;
    EXPECT_TRUE(moved.contains(frameOf(c))) << NSStringFromRect(frameOf(c));
}

// A late application's window is placed, read back at its old size before it took the new
// one, and centred for that size: above the display. Its application hides before the
// put-back, the window goes to a Space not shown, and it left its tile unread since those
// writes landed. Tiling stops, and it comes back.
TEST_F(TilerWorkspaces, AWindowLeftOutOfSightAsItsApplicationHidComesBackWhenTilingStops) {
    desktop.setQuirks(c, {.writeDelay = 0.2, .staleReads = 1});
    start();
    arrange(0, uuid(0), {{c, a, b, d}});
    tiler->relayout(false);
    settle(0.05);
    desktop.hide(app);
    tiler->scheduleScan(tiler->apps.at(app), {0});
    settle(0.05);
    desktop.moveToSpaces(c, {desktop.addSpace(left)});  // where no list shows it
    settle(0.25);
    ASSERT_FALSE(tiler->place(c));
    ASSERT_LT(frameOf(c).maxY(), 0);
    tiler->enabled = false;
    tiler->revealHiddenWindows();
    settle();
    const CGRect seen = Display::current().front().frame.intersection(frameOf(c));
    EXPECT_TRUE(seen.width() > 40 && seen.height() > 40) << NSStringFromRect(frameOf(c));
}

// A read of a window made while its application hung holds up the window's queue until
// it answers again, and a glide's first frame waits behind it. Tiling stops meanwhile: the
// frame, not begun, is dropped, and the reveal is the next write, as the hang ends.
TEST_F(TilerWorkspaces, TheRevealIsTheNextWriteOnTheQueueOfAWindowStillGlidingWhenTilingStops) {
    start();
    show(0, {{a}, {b}});
    holdQueueInAHang(a);
    arrange(0, uuid(0), {{a, b}});
    tiler->relayout(true);
    const CGRect tile = tileOf(a);
    const double stopped = now() + 0.1;
    std::vector<AXCall> positions = positionsAfterStop(a);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].point(), tile.origin);
    EXPECT_NEAR(positions[0].time - stopped, 0.3, 1e-6);
    EXPECT_EQ(frameOf(a), tile);
}

// The same for a parked window its application brought back into view: parked again
// behind the read, the park, not begun as tiling stops, writes nothing.
TEST_F(TilerWorkspaces, AParkAgainNotBegunWhenTilingStopsLeavesTheRevealTheNextWrite) {
    start();
    show(1, {{c}});
    desktop.moveWindow(c, {300, 200, 600, 400});
    holdQueueInAHang(c);
    tiler->reparkStrays(OnScreenList());
    std::vector<AXCall> positions = positionsAfterStop(c);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].point(), frameOf(c).origin);
    EXPECT_FALSE(isParked(c));
}

// An application that applies its writes late refused its window's new, lower tile three
// times, as while it hung: the placing centred the old size on the tile, above the display,
// and took that for arrival. Tiling stops while the window still settles, the reveal's new
// size not yet applied when read back: centring the window for the old size once more would
// leave it above the display once the new size lands. It ends at its tile's corner.
TEST_F(TilerWorkspaces, AWindowStillTakingALowerTileWhenTilingStopsEndsInIt) {
    desktop.setQuirks(c, {.writeDelay = 0.2});
    start();
    desktop.failCalls({.window = c, .kind = AXCallKind::setAttribute, .name = "AXSize", .times = 3});
    arrange(0, uuid(0), {{c, a, b, d}});
    tiler->relayout(false);
    const CGRect tile = tileOf(c);
    settle(0.4);
    tiler->stop();
    settle();
    EXPECT_EQ(frameOf(c), tile);
}

// A floating window the user hid while it stood full screen floated nowhere: moved down
// since, its display no longer shows the window's own frame at the full screen's corner, and
// the window comes back in the middle of a display, as a window hidden in a layout does.
TEST_F(TilerWorkspaces, AWindowHiddenWhileFullScreenComesBackInTheMiddleOfADisplay) {
    start();
    tiler->toggleFloating(c);
    settle();
    const CGSize own = frameOf(c).size;
    desktop.setFullScreen(c, true);
    tiler->setFocusedID(c);
    tiler->hideFocused();
    settle(0.1);
    desktop.setFullScreen(c, false);
    desktop.moveDisplay(right, {1440, -700, 1600, 900});
    settle(2);
    tiler->stop();
    settle();
    const CGRect visible = Display::current().front().visible;
    EXPECT_EQ(frameOf(c),
              (CGRect{Tiler::centredOrigin({visible.midX(), visible.midY()}, own, visible), own}));
}

// Quitting waits, main thread blocked, for the windows back: the completion must not
// need the main queue, and waits no longer than `revealWait`.
TEST_F(TilerWorkspaces, QuittingWaitsForTheWindowsBackButNeverLongerThanTheLimit) {
    start();
    CGPoint spot = Display::hidingSpot(Display::current());
    int32_t bursting = launch("com.example.bursts");
    uint32_t arriving = open(bursting, {spot.x, spot.y, 800, 600});
    auto handle = std::make_shared<WindowHandle>(arriving, *desktop.windowElement(arriving), track(bursting));
    tiler->parkedOnArrival[arriving] = {handle, {0, 0, 800, 600}};
    double before = now();
    EXPECT_EQ(tiler->revealHiddenWindows().wait(DispatchTime::now() + Tiler::revealWait),
              DispatchTimeoutResult::success);
    EXPECT_EQ(frameOf(arriving).origin, (CGPoint{320, 162.5}));
    EXPECT_LT(now() - before, 0.1);

    tiler->parkedOnArrival[arriving] = {handle, {0, 0, 800, 600}};
    desktop.setHung(bursting, true);
    before = now();
    auto revealed = tiler->revealHiddenWindows();
    EXPECT_EQ(now(), before);
    EXPECT_EQ(revealed.wait(DispatchTime::now() + Tiler::revealWait), DispatchTimeoutResult::timedOut);
    EXPECT_NEAR(now() - before, Tiler::revealWait, 0.01);
}

TEST_F(TilerWorkspaces, AReturningDisplayTakesBackItsWindowsBesideTheirOldNeighbours) {
    start();
    arrange(0, uuid(0), {{a}});
    arrange(1, uuid(0), {{b}});  // out of the way, else the ghost check tiles it here
    arrange(0, uuid(1), {{c}, {d}});
    Layout saved = *tiler->layoutAt(0, uuid(1));
    std::string rightUUID = uuid(1);
    desktop.removeDisplay(right);
    settle(2);
    ASSERT_EQ(tiler->layoutAt(0, uuid(0))->windowCount(), 3);
    auto before = restoredAndReturned();
    desktop.addDisplay({.name = "Right", .frame = {1440, 0, 1600, 900}, .id = right, .uuid = rightUUID});
    settle(2);
    EXPECT_EQ(*tiler->layoutAt(0, uuid(1)), saved);
    EXPECT_EQ(tiler->layoutAt(0, uuid(0))->windows(), std::vector<uint32_t>{a});
    for (const auto& [id, tile] : tiler->visibleFrames()) EXPECT_EQ(frameOf(id), tile);
    EXPECT_EQ(logged().back(), "display Right is back; 2 windows returned");
    EXPECT_EQ(restoredAndReturned(), std::pair(before.first + 2, before.second + 1));

    // Turned off and on again by the user: the windows return, uncounted.
    before = restoredAndReturned();
    tiler->setUseAllDisplays(false);
    ASSERT_FALSE(tiler->layoutAt(0, uuid(1)));
    tiler->setUseAllDisplays(true);
    EXPECT_EQ(*tiler->layoutAt(0, uuid(1)), saved);
    // Closed windows and Workspaces no longer there are passed over; the entry is spent.
    std::vector<std::optional<Layout>> gone(5);
    gone[0] = Layout({Column({4242})});
    gone[4] = Layout({Column({a})});
    tiler->departed[uuid(1)] = gone;
    tiler->welcomeBackDisplays(true);
    EXPECT_EQ(logged().back(), "display Right is back; 0 windows returned");
    EXPECT_TRUE(tiler->departed.empty());
    EXPECT_EQ(restoredAndReturned(), before);
}

// An unplugged display's windows are gathered onto the one that stays, also those left
// untiled there minutes after they were first seen: one on a Space not shown, one on the
// display while the tiler did not tile it, last read before the display moved. Both tile
// where they now show; a window left untiled on the display that stays is left alone.
TEST_F(TilerWorkspaces, WindowsGatheredFromADisplayThatWentTileWhereTheyNowShow) {
    int32_t viewer = launch("com.example.viewer", "Viewer");
    uint32_t e = open(viewer, {300, 300, 500, 400});
    start();
    auto untile = [&](uint32_t id) {
        tiler->removeFromLayouts(id);
        tiler->windows.at(id)->target.reset();
        tiler->windows.at(id)->seenAt = now() - 180;
    };
    desktop.moveToSpaces(c, {desktop.addSpace(right)});
    untile(c);
    tiler->setUseAllDisplays(false);
    settle();
    desktop.moveWindow(d, {1600, 100, 800, 600});
    tiler->windows.at(d)->frame = frameOf(d);  // read there last
    untile(d);
    untile(e);
    desktop.moveDisplay(right, {-1600, 0, 1600, 900});
    settle(3);
    ASSERT_TRUE(!tiler->place(c) && !tiler->place(d) && frameOf(d).minX() == -1440);
    desktop.removeDisplay(right);
    settle(4);
    const auto tiles = tiler->visibleFrames();
    for (uint32_t id : {c, d}) {
        EXPECT_EQ(tiler->place(id), (Placement{0, uuid(0)})) << id;
        EXPECT_TRUE(tiles.contains(id) && frameOf(id) == tiles.at(id)) << id;
    }
    EXPECT_FALSE(tiler->place(e));
}

TEST_F(TilerWorkspaces, TheShelfAndTheSupportRows) {
    int32_t tool = desktop.launch({.name = "Tool"});
    uint32_t e = open(tool, {300, 300, 500, 400});
    start();
    uint32_t awaited = Placeholder::id(0), abandoned = Placeholder::id(1);
    tiler->expected.push_back(
        std::make_shared<Tiler::Expected>(Tiler::Expected{.id = awaited, .bundleID = "com.example.mail"}));
    arrange(0, uuid(0), {{a}, {b, awaited}});
    arrange(0, uuid(1), {{c}, {abandoned}});
    arrange(1, "gone", {{d}});
    tiler->removeFromLayouts(e);
    tiler->windows.at(e)->minimized = true;
    tiler->leftAloneApps.insert("");
    tiler->layoutAt(0, uuid(0))->spotlight = b;
    tiler->layoutAt(0, uuid(1))->spotlight = c;
    relayout();
    // Of two displays in Focus mode the first shows the Shelf.
    EXPECT_EQ(tiler->shelf->shownOn(), left);
    EXPECT_EQ(tiler->shelf->order(), std::vector<uint32_t>{a});
    EXPECT_EQ(tiler->shelfCard(a)->name, "Editor");
    tiler->shelfOrigins[a] = {0, 0, 300, 0.5};
    EXPECT_DOUBLE_EQ(tiler->shelfCard(a)->aspect, 2.5);

    Tiler::SupportRows rows = tiler->supportWindows();
    ASSERT_EQ(rows.workspaces.size(), 3u);
    const auto& first = rows.workspaces[0].tiles;
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].display, "Right");
    EXPECT_TRUE(first[0].columns.at(1).empty());  // the abandoned placeholder keeps its column
    EXPECT_EQ(first[1].columns.at(0).at(0).state, "on the shelf");
    EXPECT_EQ(first[1].columns.at(1).at(1).state, "placeholder, waiting for its window");
    EXPECT_EQ(rows.workspaces[1].tiles.at(0).display, "a display that isn't connected");
    ASSERT_EQ(rows.untiled.size(), 1u);
    EXPECT_EQ(rows.untiled[0].app, "no bundle ID");
    EXPECT_EQ(rows.untiled[0].state, "minimized");  // though its app is left alone

    // Shelf windows that are none of the tiler's leave the Shelf empty, not gone.
    tiler->storeLayout(0, uuid(0), Layout({Column({a}), Column({awaited})}));
    tiler->layoutAt(0, uuid(0))->spotlight = a;
    relayout();
    EXPECT_EQ(tiler->shelf->shownOn(), left);
    EXPECT_TRUE(tiler->shelf->order().empty());
    tiler->exitSpotlight();
    EXPECT_FALSE(tiler->focusModeIsOn());
    EXPECT_FALSE(tiler->shelf->shownOn());
}
