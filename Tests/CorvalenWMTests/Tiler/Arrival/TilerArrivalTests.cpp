/*
 * Exercises the tiler's arrival path on one 1440 x 900 display. It covers how window readings
 * become tileable, dialog and window-like verdicts, how dialogs are centred, why windows leave
 * their tiles, and how new windows claim placeholders or saved places. Most tests open windows in
 * the fake desktop and call start. They then drive scans with scanNow, let time pass with settle
 * and read the tiler's tables. Placeholders come from expect, which both appends a column to the
 * Workspace's layout and registers an Expected entry.
 */
#include <algorithm>

#include "CorvalenCore/Placeholder.h"
#include "CorvalenWM/AX.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/Controls/Disks.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

// A 1440 x 900 display whose visible area is (0, 24, 1440, 876).
// The time-back ledger is the process's: counts are differences.
struct TilerArrival : TilerFixture {
    // Visible height 876 under a 24-point menu bar; the dialog centring numbers below derive from
    // it.
    uint32_t display = addDisplay({0, 0, 1440, 900}, "Display", 876);
    int32_t app = launch("com.example.editor");
    std::string editor = "com.example.editor";

    // A zero delay and settle(0) run the scan at once without moving the clock.
    void scanNow(int32_t pid) {  // one scan, the clock standing still
        tiler->scheduleScan(tiler->apps.at(pid), {0});
        settle(0);
    }
    bool placed(uint32_t id) const { return tiler->place(id).has_value(); }
    std::optional<AwayMemory::Why> why(uint32_t id) const {
        auto spot = tiler->away[id];
        return spot ? std::optional(spot->why) : std::nullopt;
    }
    static int64_t counted(TimeBackAction action) { return TimeBackLedger::shared().week()[action]; }
    // A placeholder for a window of the application, last in the Workspace's layout.
    std::shared_ptr<Tiler::Expected> expect(std::optional<int32_t> pid, int space,
                                            std::set<uint32_t> existing = {}, double waited = 0,
                                            std::string bundleID = "com.example.editor") {
        // The entry takes the next placeholder id and records the window ids the app already had.
        // It is dated waited seconds in the past, with its deadline 8 s from now.
        auto entry = std::make_shared<Tiler::Expected>(
            Tiler::Expected{Placeholder::id(tiler->placeholderCount++), std::move(bundleID), pid,
                            std::move(existing), now() - waited, now() + 8});
        // The layout is read, extended and stored back, so earlier placeholders keep their columns
        // ahead of this one.
        Layout layout = tiler->layoutOrEmpty(space, uuid());
        layout.columns.emplace_back(std::vector{entry->id});
        tiler->storeLayout(space, uuid(), std::move(layout));
        tiler->expected.push_back(entry);
        return entry;
    }
};

}  // namespace

TEST_F(TilerArrival, ReadsVerdictsAskingOnlyWhatCanChangeThem) {
    Disks disks;
    // The volume name matches a window title below, which is what sets the Finder window apart.
    disks.attachDiskImage("disk4s1", "Installer", "/Volumes/Installer");
    int32_t finder = launch("com.apple.finder", "Finder");
    std::vector<uint32_t> ids{open(app, {}, {.subrole = "AXDialog"}),
                              open(app, {}, {.subrole = "AXDialog", .buttons = {.zoom = false}}),
                              open(app, {}, {.buttons = {.minimizeEnabled = false}, .resizable = false}),
                              open(app, {}, {.resizable = false}),
                              open(app, {}, {.title = "Installer"}),
                              open(finder, {}, {.title = "Installer"})};
    // One window reports number 0 and one fails its AXSize read; neither appears in the readings.
    uint32_t zero = open(app, {}, {.reportedNumber = 0}), sizeless = open(app, {});
    desktop.failCalls({.window = sizeless, .name = "AXSize"});
    std::map<uint32_t, WindowInfo> read;
    for (int32_t pid : {app, finder}) {
        auto handle = std::make_shared<AppHandle>(
            pid, NSRunningApplication::withProcessIdentifier(pid)->bundleIdentifier());
        // readWindows runs on each application's own queue; runUntilIdle drains both.
        handle->queue.async([&read, handle] {
            std::vector<WindowInfo> readings =
                Tiler::readWindows(*handle).value_or(std::vector<WindowInfo>{});
            for (WindowInfo& info : readings) read.emplace(info.id, info);
        });
    }
    platform.dispatch.runUntilIdle();
    EXPECT_FALSE(read.contains(zero) || read.contains(sizeless));
    // Tileable, dialog, window-like: a window-like dialog, one without a zoom button, a
    // fixed window that cannot be minimized, one that can, a plain window, a disk image's.
    std::string verdicts;
    // Each window gives three characters, tileable, dialog and window-like, then a space.
    for (uint32_t id : ids) {
        for (bool verdict : {read.at(id).tileable, read.at(id).dialog, read.at(id).windowLike})
            verdicts += verdict ? '+' : '-';
        verdicts += ' ';
    }
    EXPECT_EQ(verdicts, "+-+ -+- -+- +-+ +-+ -+- ");
    // The plain window's verdict needs only its default and cancel buttons; it is not asked its
    // title.
    std::vector<std::string> asked;  // of the plain window: buttons and title
    for (const std::string& call : calls(ids[4]))
        if (call.find("Button") != std::string::npos || call == "read AXTitle") asked.push_back(call);
    EXPECT_EQ(asked, (std::vector<std::string>{"read AXDefaultButton", "read AXCancelButton"}));
}

TEST_F(TilerArrival, CentresDialogsOnceWhenTheyShowAndNeverTilesThem) {
    WindowSpec panel{.identifier = "save-panel"};
    uint32_t early = open(app, {10, 30, 400, 300}, panel);
    start();
    tiler->detach(*tiler->apps.at(app));  // no scans on creation notices: the tries alone find them
    uint32_t small = open(app, {0, 40, 400, 300}, panel), large = open(app, {0, 40, 1600, 1000}, panel);
    panel.appearsAfter = 0.3;
    uint32_t shows = open(app, {100, 500, 400, 300}, panel);
    panel.appearsAfter = 100;
    uint32_t never = open(app, {0, 40, 300, 200}, panel);
    scanNow(app);
    settle(0.3);
    EXPECT_EQ(frameOf(early), (CGRect{10, 30, 400, 300}));  // open before tiling began
    // Centred in the visible area (0, 24, 1440, 876): x (1440 - 400) / 2 = 520, y 24 + (876 - 300)
    // / 2 = 312.
    EXPECT_EQ(frameOf(small).origin, (CGPoint{520, 312}));
    // 1600 x 1000 exceeds the visible area, so it is pinned to its top-left corner (0, 24).
    EXPECT_EQ(frameOf(large).origin, (CGPoint{0, 24}));
    // (1440 - 300) / 2 = 570 and 24 + (876 - 200) / 2 = 362.
    EXPECT_EQ(frameOf(never).origin, (CGPoint{570, 362}));  // centred ahead of showing
    desktop.moveWindow(shows, {520, 312, 600, 400});        // shown, and grown
    settle(0.15);
    EXPECT_FALSE(tiler->centeredDialogs.contains(shows));
    settle(0.06);  // the 0.5 s try centres it as it is then
    // Centred at its grown 600 x 400: (1440 - 600) / 2 = 420, 24 + (876 - 400) / 2 = 262.
    EXPECT_EQ(frameOf(shows).origin, (CGPoint{420, 262}));
    settle(1.55);
    // About 2.1 s in, the never-shown dialog is still waiting for the screen; 0.1 s later it is
    // dropped from both tables.
    EXPECT_TRUE(tiler->dialogsAwaitingScreen.contains(never));
    settle(0.1);
    EXPECT_FALSE(tiler->dialogsAwaitingScreen.contains(never) || tiler->centeredDialogs.contains(never));
    // Dialogs, centred or not, never get a tile.
    for (uint32_t id : {early, small, large, shows, never}) EXPECT_FALSE(placed(id));
}

TEST_F(TilerArrival, WindowsLeaveTheirTilesWithTheReasonTheyWent) {
    int32_t other = launch("com.example.viewer"), floating = launch("com.apple.screencaptureui");
    uint32_t shrunk = open(app, {0, 30, 300, 400}), full = open(app, {300, 30, 300, 400});
    uint32_t hidden = open(other, {600, 30, 300, 400}), f = open(floating, {900, 30, 300, 400});
    uint32_t d = open(app, {0, 500, 300, 300}), u = open(app, {300, 500, 300, 300}),
             s = open(app, {600, 500, 300, 300});
    start();
    // All seven start tiled in two columns, and each then leaves in its own way.
    arrange(0, uuid(), {{shrunk, full, hidden, f}, {d, u, s}});
    tiler->offDisplay.insert(d);
    tiler->userFloating.insert(u);
    tiler->stashed[s] = now();
    desktop.setMinimized(shrunk, true);
    desktop.hide(other);
    for (int32_t pid : {app, other, floating}) scanNow(pid);
    desktop.setFullScreen(full, true);  // onto a Space of its own
    scanNow(app);
    for (uint32_t id : {shrunk, full, hidden, f, d, u, s}) EXPECT_FALSE(placed(id)) << id;
    // Minimising, a floating application, leaving the display, user floating and stashing record
    // no away reason; only full screen and hiding the application do.
    for (uint32_t id : {shrunk, f, d, u, s}) EXPECT_EQ(why(id), std::nullopt) << id;
    EXPECT_EQ(why(full), AwayMemory::Why::fullScreen);
    EXPECT_EQ(why(hidden), AwayMemory::Why::appHidden);
}

TEST_F(TilerArrival, TilesOffTheScreenStayForAMomentWhileCoveredOrOnAnotherSpace) {
    uint32_t a = open(app, {0, 30, 600, 400}), b = open(app, {600, 30, 500, 400}, {.resizable = false});
    start();
    EXPECT_EQ(tiler->limits.at(b), SizeLimits::fixed({500, 400}));
    desktop.setOrderedIn(a, false);
    scanNow(app);
    // After the first miss the window keeps its tile for 0.64 s; the rescan at 0.65 s removes it
    // as out of view.
    settle(0.64);
    EXPECT_TRUE(placed(a));
    settle(0.02);  // the rescan 0.65 s after the first miss
    EXPECT_EQ(why(a), AwayMemory::Why::outOfView);

    // Two at once are covered for 20 s; one alone never is.
    desktop.setOrderedIn(a, true);
    // Bringing a back and scanning clears its miss before both go out of sight together.
    scanNow(app);
    desktop.setOrderedIn(a, false);
    desktop.setOrderedIn(b, false);
    scanNow(app);
    // Two tiles lost in the same scan are read as the screen being covered, so both keep their
    // tiles.
    EXPECT_TRUE(placed(a) && placed(b));
    settle(19.9);
    EXPECT_TRUE(tiler->screenCovered(onScreenWindowIDs(), std::nullopt));
    // 20.1 s after the double loss the cover has lapsed.
    settle(0.2);
    EXPECT_FALSE(tiler->screenCovered(onScreenWindowIDs(), std::nullopt));
    EXPECT_EQ(timesLogged("2 tiles in view went out of sight at once: they keep their tiles"), 1);
    desktop.setOrderedIn(b, true);
    EXPECT_FALSE(tiler->screenCovered(onScreenWindowIDs(), std::nullopt));

    // On a Space that is not shown it keeps its tile, with no grace running.
    desktop.answerWindowServer("CGSCopySpacesForWindows", CFTypeRef(CFTypeRef::Array{CFTypeRef(987654)}));
    settle(1);
    scanNow(app);
    EXPECT_TRUE(placed(a) && !tiler->offScreenSince.contains(a));
}

TEST_F(TilerArrival, ANewTabTakesTheTileOfTheSiblingItReplaces) {
    start();
    std::string line;
    for (int rule = 0; rule < 3; ++rule) {  // an equal frame, the focused one, a last focused one
        int32_t pid = launch("com.example.tabs" + std::to_string(rule));
        uint32_t first = open(pid, {0, 30, 500, 400}), second = open(pid, {500, 30, 500, 400});
        track(pid);
        scanNow(pid);
        settle(0.1);
        scanNow(pid);  // the records take their tiles' frames
        // Both siblings are ordered out before the tab arrives, so the scan sees two windows gone
        // and one new.
        desktop.setOrderedIn(first, false);
        desktop.setOrderedIn(second, false);
        if (rule == 1) tiler->setFocusedID(second);
        if (rule == 2) tiler->lastFocused[2] = second;
        // Rule 0 opens a real tab sharing second's frame. Rules 1 and 2 open a two-tab window at a
        // different frame, so only focus can pick the sibling.
        uint32_t tab = rule == 0 ? desktop.openTab(second) : open(pid, {40, 60, 700, 500}, {.tabs = 2});
        auto before = tiler->place(second);
        scanNow(pid);
        // The tab lands exactly where second was, and second is no longer placed.
        EXPECT_TRUE(tiler->place(tab) == before && !placed(second)) << rule;
        tiler->setFocusedID(std::nullopt);
        if (rule == 0)
            line = "window " + std::to_string(tab) + " is a tab of " + std::to_string(second) +
                   ": took over its tile";
    }
    // Only rule 0 builds the expected line, and it appears once.
    EXPECT_EQ(timesLogged(line), 1);
}

TEST_F(TilerArrival, AWindowThatDoesNotTileAnswersThePlaceholdersOfItsApplication) {
    int32_t panels = launch("com.example.panels");
    start();
    double at = now();
    // otherInstance names a pid no window here has, so it goes unanswered; soon has no pid and
    // matches by bundle id alone.
    auto windowLike = expect(app, 0), otherInstance = expect(app + 1000, 0);
    auto soon = expect(std::nullopt, 0, {}, 0, "com.example.panels"),
         later = expect(panels, 0, {}, 0, "com.example.panels");
    soon->deadline = at + 0.2;
    open(app, {0, 30, 600, 400}, {.subrole = std::nullopt});  // window-like, never tiles
    open(panels, {0, 30, 400, 300}, {.identifier = "save-panel"});
    scanNow(app);
    scanNow(panels);
    EXPECT_TRUE(windowLike->answeredOtherwise && soon->answeredOtherwise && later->answeredOtherwise);
    EXPECT_FALSE(otherInstance->answeredOtherwise);
    // Answered placeholders get a shorter deadline: 1.5 s after a window-like window and 0.4 s
    // after a dialog. soon's earlier 0.2 s deadline is kept rather than pushed back.
    EXPECT_EQ(std::vector({windowLike->deadline, soon->deadline, later->deadline}),
              std::vector({at + 1.5, at + 0.2, at + 0.4}));
    // One line per answered placeholder of the panels application.
    EXPECT_EQ(timesLogged("com.example.panels answered with a window that doesn't tile; letting its tile go"),
              2);
}

TEST_F(TilerArrival, SavedPlacesComeBackBetweenTheirOldNeighboursAndCountOnlyAtTheFirstStart) {
    uint32_t a = open(app, {0, 30, 400, 400}), b = open(app, {400, 30, 400, 400}),
             c = open(app, {800, 30, 400, 400});
    uint32_t moved = open(app, {200, 500, 400, 300});
    // moved is saved on Workspace 2 of a display that is not present.
    CFTypeRef::Dictionary placement{{std::to_string(moved), "2|gone"}};
    for (uint32_t id : {a, b, c}) placement[std::to_string(id)] = "1|" + uuid();
    store("placement", placement);
    // The stored layout orders the windows c, a, b, unlike their on-screen order.
    store("layouts",
          nlohmann::json{{"1|" + uuid(), Layout({Column({c}), Column({a}), Column({b})}).toJSON()}}.dump());
    make().countsRestores = true;
    int64_t restored = counted(TimeBackAction::restored), tiled = counted(TimeBackAction::tiled);
    start();
    EXPECT_EQ(tiler->layoutAt(1, uuid())->windows(), (std::vector<uint32_t>{c, a, b}));
    EXPECT_EQ(tiler->place(moved), (Placement{2, uuid()}));  // its display is gone
    // a, b, c and moved count as four restores while countsRestores is on.
    EXPECT_EQ(counted(TimeBackAction::restored), restored + 4);

    tiler->countsRestores = false;
    uint32_t late = open(app, {0, 30, 600, 400});
    tiler->savedPlacement[late] = {2, uuid()};
    scanNow(app);
    // With Workspace 2 current and moved focused, new windows go in after the focused one.
    tiler->currentSpace = 2;
    tiler->setFocusedID(moved);
    tiler->detach(*tiler->apps.at(app));  // the new windows' focus stays unheard
    uint32_t document = open(app, {0, 30, 600, 400}),
             soon = open(app, {0, 30, 600, 400}, {.appearsAfter = 9.9});
    uint32_t slow = open(app, {0, 30, 600, 400}, {.appearsAfter = 10.1});
    scanNow(app);
    // document is inserted right after the focused moved, ahead of late, which came from its saved
    // place.
    EXPECT_EQ(tiler->layoutAt(2, uuid())->windows(), (std::vector<uint32_t>{moved, document, late}));
    settle(9.9);
    scanNow(app);
    settle(0.2);
    scanNow(app);
    // soon appears at 9.9 s and slow at 10.1 s; both get tiles once seen.
    EXPECT_TRUE(placed(soon) && placed(slow));
    // No restores count once countsRestores is off.
    EXPECT_EQ(counted(TimeBackAction::restored), restored + 4);
    EXPECT_EQ(counted(TimeBackAction::tiled), tiled + 2);  // the document and the one seen 9.9 s before
}

TEST_F(TilerArrival, NewWindowsFillTheirApplicationsPlaceholdersInTheCurrentWorkspace) {
    addDisplay({1540, 0, 1440, 900});
    start();
    EXPECT_EQ(tiler->arrivalDisplay({1340, 100, 300, 300})->uuid, uuid());  // centred between the displays
    // Three placeholders: another for a different pid, older dated 1.27 s back, and newer with no
    // pid.
    auto another = expect(app + 1000, 0), older = expect(app, 0, {}, 1.27), newer = expect(std::nullopt, 0);
    auto where = tiler->place(older->id);
    int64_t tiled = counted(TimeBackAction::tiled);
    uint32_t first = open(app, {0, 30, 600, 400});
    scanNow(app);
    // The first window takes the older of the two that match, so the log gives the 1.27 s wait.
    EXPECT_EQ(tiler->place(first), where);
    EXPECT_EQ(
        timesLogged("window " + std::to_string(first) + " (com.example.editor) took its tile after 1.27 s"),
        1);
    uint32_t second = open(app, {0, 30, 600, 400});
    scanNow(app);
    // Each window replaced its placeholder in place; another, for another pid, is the only entry
    // left.
    EXPECT_EQ(tiler->layoutAt(0, uuid())->windows(), (std::vector<uint32_t>{another->id, first, second}));
    EXPECT_EQ(tiler->expected, std::vector{another});
    EXPECT_EQ(counted(TimeBackAction::tiled), tiled + 2);

    auto elsewhere = expect(app, 2);
    uint32_t third = open(app, {0, 30, 600, 400});
    scanNow(app);
    // elsewhere waits on Workspace 2, while the new window goes to the current Workspace 0 and
    // that placeholder is let go.
    EXPECT_TRUE(tiler->place(third)->space == 0 && !placed(elsewhere->id));
    uint32_t known = open(app, {0, 30, 600, 400});
    auto again = expect(app, 0, {known});
    scanNow(app);
    // known was open before again was made, so it keeps its own place and again is let go
    // unfilled.
    EXPECT_TRUE(placed(known) && !placed(again->id));
    for (const char* why :
         {"its window opened in another Workspace", "it brought back a window it already had"})
        EXPECT_EQ(timesLogged("let go of the tile for com.example.editor: " + std::string(why)), 1);
}

TEST_F(TilerArrival, WithoutADisplayAWindowKeepsItsMemoriesForLater) {
    start();
    uint32_t window = open(app, {0, 30, 600, 400});
    tiler->savedPlacement[window] = {1, uuid()};
    tiler->quitMemory.closed(editor, {.window = 7, .display = uuid()}, now());
    tiler->quitMemory.quit(editor, now());
    tiler->away.left(window, 0, uuid(), Layout({Column({window})}), AwayMemory::Why::outOfView, now());
    // With no displays the scan has nowhere to put the window.
    std::vector<Display> displays = std::exchange(tiler->displays, {});
    scanNow(app);
    EXPECT_FALSE(placed(window));
    // The quit memory and away memory both survive the scan.
    EXPECT_TRUE(tiler->quitMemory.spot(editor, {}, now()) && tiler->away[window]);
    EXPECT_TRUE(stored("placement").dictionary()->contains(std::to_string(window)));  // saved after the scan
    tiler->displays = displays;
    scanNow(app);
    EXPECT_EQ(tiler->place(window), (Placement{0, uuid()}));  // the spot it left comes first
    // The saved placement is not consumed by this restore.
    EXPECT_TRUE(tiler->savedPlacement.contains(window));
}

TEST_F(TilerArrival, ANewTileIsWatchedAndPutBackOnceWhenItWandersOffOnItsOwn) {
    start();
    tiler->detach(*tiler->apps.at(app));  // the watch alone reads and moves the windows
    uint32_t steady = open(app, {0, 30, 600, 400}), window = open(app, {600, 30, 600, 400});
    double at = now();
    scanNow(app);
    // away keeps the tile's size at another position; elsewhere is 400 points lower in y.
    CGRect tile = frameOf(window), away{900, 500, tile.width(), tile.height()},
           elsewhere = away.offsetBy(0, -400);
    settle(0.3);
    desktop.moveWindow(window, away);
    settle(0.07);  // the first pass that finds it away only notes where it is
    EXPECT_EQ(frameOf(window), away);
    settle(0.05);
    // The next pass, 0.12 s after the move, puts it back.
    EXPECT_EQ(frameOf(window), tile);
    settle(0.2);
    desktop.mouseDown({5, 890});  // held, dragged or still moved by the tiler: left be
    desktop.moveWindow(window, elsewhere);
    settle(0.2);
    desktop.mouseUp({5, 890});
    settle(0);  // the release empties the dragged set
    // While the window is in draggedByUser it is left alone, however far off its tile.
    tiler->draggedByUser.insert(window);
    settle(0.2);
    tiler->draggedByUser.clear();
    // A settling deadline 0.2 s out holds the put-back until it passes: still away at 0.19 s, back
    // by 0.29 s.
    tiler->settlingUntil[window] = now() + 0.2;
    settle(0.19);
    EXPECT_EQ(frameOf(window), elsewhere);
    settle(0.1);
    EXPECT_EQ(frameOf(window), tile);
    settle(0.1);
    desktop.moveWindow(window, elsewhere.offsetBy(1.5, 1.5));  // back to the spot it fights for: left there
    settle(2);
    EXPECT_EQ(frameOf(window), elsewhere.offsetBy(1.5, 1.5));

    std::string queue = tiler->apps.at(app)->queue.label();
    auto trail = desktop.trail();
    // Counts AXPosition calls on steady made on the application's queue since the scan, reads and
    // writes alike.
    EXPECT_EQ(std::count_if(trail.begin(), trail.end(),
                            [&](const AXCall& call) {
                                return call.window == steady && call.time > at && call.queue == queue &&
                                       call.name == "AXPosition";
                            }),
              33);
    EXPECT_EQ(desktop.writes(steady).size(), 2U);  // the move into its tile alone
}

TEST_F(TilerArrival, ForgettingClearsEveryTableAndRemembersOnlyTiledWindowsOfNamedApps) {
    int32_t nameless = desktop.launch({.name = "Nameless"});
    uint32_t focused = open(app, {0, 30, 600, 400}), floating = open(app, {700, 30, 600, 400});
    uint32_t unnamed = open(nameless, {0, 500, 600, 300}), paused = open(app, {700, 500, 600, 300});
    start();
    // floating is off every layout before it is forgotten, so it is not remembered.
    tiler->removeFromLayouts(floating);
    tiler->setFocusedID(focused);
    tiler->lastFocused[0] = focused;
    auto placeholder = expect(app, 0);
    // unnamed's application was launched with no bundle id, so its window is not remembered
    // either.
    for (uint32_t id : {floating, unnamed}) tiler->forget(id, false);
    // Forgetting while the tiler is disabled records nothing.
    tiler->enabled = false;
    tiler->forget(paused, false);
    tiler->enabled = true;
    EXPECT_TRUE(tiler->quitMemory.closedWindows.empty());
    tiler->forget(focused, false);
    // Only the focused, tiled window of a named app is remembered, keyed by bundle id.
    auto& closed = tiler->quitMemory.closedWindows[editor];
    ASSERT_EQ(closed.size(), 1U);
    // The remembered layout leaves out the placeholder and notes the window was used last.
    EXPECT_TRUE(closed[0].spot.window == focused && closed[0].spot.usedLast &&
                !closed[0].spot.layout.contains(placeholder->id));
    // Forgetting clears the focus but keeps lastFocused[0].
    EXPECT_TRUE(!tiler->focusedID() && tiler->lastFocused[0] == focused);

    // One window in every table, and one the tiler has no record of.
    uint32_t everywhere = open(app, {0, 30, 600, 400}), unknown = 4242;
    scanNow(app);
    AXUIElement element = tiler->window(everywhere)->handle->element;
    // unknown is put in a layout only; the tiler holds no window record for it.
    arrange(1, uuid(), {{unknown}});
    Tiler& t = *tiler;
    std::vector<std::set<uint32_t>*> sets{&t.requested,       &t.adopted,     &t.offDisplay,
                                          &t.centeredDialogs, &t.preCentered, &t.dialogsAwaitingScreen};
    std::vector<std::map<uint32_t, double>*> stamps{&t.placedForYou, &t.unlistedSince, &t.offScreenSince,
                                                    &t.stashed,      &t.settlingUntil, &t.lastReassert,
                                                    &t.droppedAt};
    for (uint32_t id : {everywhere, unknown}) {
        t.away.left(id, 0, uuid(), Layout({Column({id})}), AwayMemory::Why::appHidden, now());
        t.setFocusedID(id);
        for (auto* ids : sets) ids->insert(id);
        for (auto* map : stamps) (*map)[id] = 1;
        // If forget leaves this put-back running, it fires at 1 s and fails the test; the
        // settle(2) below lets that time pass.
        t.pendingReassert[id].schedule(1, [] { ADD_FAILURE() << "a put-back outlived its window"; });
        t.limits[id] = {};
        t.prePlaced[id] = {};
        t.headedBack[id] = 1;
        t.hiddenFloating[id] = {};
        t.forget(id, false);
        // After forget the id is in no set, no timestamp map and not in recentlyFocused.
        EXPECT_TRUE(
            std::none_of(sets.begin(), sets.end(), [id](auto* ids) { return ids->contains(id); }) &&
            std::none_of(stamps.begin(), stamps.end(), [id](auto* map) { return map->contains(id); }) &&
            std::ranges::count(t.recentlyFocused, id) == 0)
            << id;
        EXPECT_FALSE(placed(id) || t.away[id] || t.windows.contains(id) || t.pendingReassert.contains(id) ||
                     t.limits.contains(id) || t.prePlaced.contains(id) || t.headedBack.contains(id) ||
                     t.hiddenFloating.contains(id))
            << id;
    }
    // The forgotten window's element is gone from its application's id map too.
    EXPECT_FALSE(t.apps.at(app)->windowIDs.contains(element));
    settle(2);

    // A window's notifications are asked for on its application's queue: a slow
    // application never holds the main queue. Detaching calls off the observer and the scan.
    auto tracked = tiler->apps.at(app);
    // A pending scan and an observer are installed so detach has both to clear.
    tracked->pendingScan = DispatchWorkItem([] {});
    AXObserverCreate(
        app, [](const AXObserver&, const AXUIElement&, const std::string&, void*) {}, &tracked->observer);
    // Calls to the application are made 0.5 s slow.
    desktop.setLatency(app, 0.5);
    uint32_t slow = open(app, {0, 30, 600, 400});
    double before = now();
    tiler->registerWindow({.id = slow, .element = *desktop.windowElement(slow)}, tracked);
    // Registering returns with the clock unchanged despite the latency, so the calls went to the
    // application's queue.
    EXPECT_EQ(now(), before);
    settle(3);
    EXPECT_EQ(calls(slow).size(), 5U);  // "AXUIElementDestroyed", "AXWindowMoved", ...
    tiler->detach(*tracked);
    // Detach cancels the pending scan and drops the observer.
    EXPECT_TRUE(tracked->pendingScan->isCancelled() && !tracked->observer);
}
