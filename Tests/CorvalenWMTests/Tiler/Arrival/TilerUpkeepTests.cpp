#include <algorithm>

#include "CorvalenWM/AX.h"
#include "Platform/Controls/ScreenCapture.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

// A 1440 x 900 display with the visible area (0, 25, 1440, 875), one column per
// Workspace, tiling past its first scan. Mail relaunches into spots its quit left; the
// Workspace keys are ⌃1 to ⌃3.
struct TilerUpkeep : TilerFixture {
    uint32_t display = addDisplay({0, 0, 1440, 900}, "Display", 875);
    int32_t editor = launch("com.example.editor");
    int32_t viewer = launch("com.example.viewer");
    int32_t mail = desktop.launch(
        {.bundleID = "com.apple.mail", .name = "Mail", .bundlePath = "/Applications/Mail.app"});
    uint32_t gone = 900;  // window numbers of the Mail that quit

    void run() {
        start();
        tiler->undoKeyName = [](int space) { return "⌃" + std::to_string(space + 1); };
    }
    std::string notice() const { return tiler->quietLine.label()->stringValue(); }
    void press(int space) { tiler->switchSpace(space, std::nullopt); }
    void focus(uint32_t id, int32_t pid) { tiler->focusChanged(id, tiler->apps.at(pid)); }
    // Out of sight at the parking spot, in no layout, hidden by the user now.
    void stash(uint32_t id) {
        show(2, {{id}});
        tiler->removeFromLayouts(id);
        tiler->stashed[id] = now();
    }
    // A window of the relaunched Mail, headed for the spot its predecessor left in
    // Workspace `space`; the user launched Mail when `byYou`.
    uint32_t reopen(int space, bool byYou, std::vector<uint32_t> before = {}) {
        CGRect frame{40.0 * (++gone - 900), 60, 500, 400};
        auto& record = tiler->quitMemory.quits["com.apple.mail"];
        record.at = now();
        before.push_back(gone);
        Layout layout;
        for (uint32_t id : before) layout.columns.push_back(Column({id}));
        record.spots.push_back({gone, space, uuid(), frame, layout});
        tiler->launchedByYou.erase(mail);
        if (byYou) tiler->launchedByYou[mail] = now();
        uint32_t id = open(mail, frame);
        tiler->scheduleScan(tiler->apps.at(mail), {0});
        settle(0);
        return id;
    }
};

}  // namespace

TEST_F(TilerUpkeep, SwitchingFocusesTheRightmostTopWindowOrNothing) {
    uint32_t a = open(editor, {}), b = open(editor, {}), c = open(editor, {}), d = open(editor, {});
    run();
    arrange(1, uuid(), {{b}, {c, d}});  // c and d end at the same right edge, c on top
    show(0, {{a}});
    tiler->activate(a);
    double before = now();
    press(0);  // the Workspace shown: only the badge
    EXPECT_TRUE(tiler->badge.panel()->isVisible() && calls(0, before).empty());
    press(1);
    settle();
    EXPECT_EQ(tiler->focusedID(), c);
    EXPECT_EQ(tiler->lastFocused[0], a);
    EXPECT_TRUE(isParked(a) && !isParked(c) && tiler->badge.dots()[1]->isActive);
    press(2);
    EXPECT_EQ(tiler->focusedID(), std::nullopt);
}

TEST_F(TilerUpkeep, WindowsGoBackToTheSpotsTheyLeftWhereThatStillMakesSense) {
    ScreenCapture capture;
    capture.setAllowed(true);
    uint32_t here = open(editor, {}), full = open(editor, {}), hid = open(editor, {}),
             focus = open(editor, {});
    run();
    auto away = [&](uint32_t id, int space, Layout layout, bool spotlight, AwayMemory::Why why) {
        tiler->removeFromLayouts(id);
        tiler->away.spots[id] = {space, uuid(), std::move(layout), spotlight, why, now()};
        return tiler->returnToSpot(*tiler->window(id));
    };
    show(0, {{here}});
    EXPECT_FALSE(away(full, 1, Layout({Column({full})}), false, AwayMemory::Why::fullScreen));
    scan(editor);  // back from full screen while the user is elsewhere: it joins them
    EXPECT_EQ(spaceOf(full), 0);
    away(hid, 1, Layout({Column({hid})}), false, AwayMemory::Why::appHidden);
    tiler->setFocusedID(hid);
    settle();  // it had the focus: the user follows it
    EXPECT_EQ(tiler->currentSpace, 1);
    EXPECT_FALSE(isParked(hid));

    away(focus, 1, Layout({Column({focus}), Column({hid})}), true, AwayMemory::Why::outOfView);
    settle();  // Focus mode comes back, with pictures for the Shelf
    EXPECT_EQ(tiler->layoutAt(1, uuid())->spotlight, focus);
    EXPECT_TRUE(tiler->shelf->snapshots().contains(hid));
    away(focus, 0, Layout({Column({focus}), Column({here})}), true, AwayMemory::Why::outOfView);
    settle(0);  // not focused: nobody follows it, and Focus mode waits for the current Workspace
    EXPECT_TRUE(tiler->currentSpace == 1 && !tiler->layoutAt(0, uuid())->spotlight);

    EXPECT_FALSE(away(focus, 3, Layout({Column({focus})}), false, AwayMemory::Why::outOfView));
    EXPECT_FALSE(tiler->away[focus]);  // Workspace 4 is gone, and so is the spot
    tiler->quitMemory.quits["com.example.editor"] = {now(), {{7, 3, uuid(), {}, Layout({Column({7})})}}};
    EXPECT_FALSE(tiler->restartSpot(*tiler->window(focus), false) ||
                 tiler->restartSpot(*tiler->window(focus), true));
    EXPECT_TRUE(tiler->quitMemory.quits["com.example.editor"].spots.empty());
}

TEST_F(TilerUpkeep, ARelaunchTakesTheUserAlongOnlyWhenTheyLaunchedIt) {
    uint32_t mine = open(editor, {});
    run();
    tiler->activate(mine);
    uint32_t followed = reopen(2, true);
    EXPECT_EQ(notice(), "Mail reopened in Workspace 3, where it was · ⌃1 takes it back");
    settle(3.4);
    EXPECT_EQ(tiler->currentSpace, 2);
    press(0);  // before 3.5 s the key takes it back
    EXPECT_EQ(spaceOf(followed), 0);
    EXPECT_EQ(tiler->focusedID(), followed);
    settle(1);
    uint32_t stays = reopen(2, true);
    settle(3.5);
    press(0);  // after 3.5 s the key only switches
    EXPECT_EQ(spaceOf(stays), 2);

    settle(1);
    uint32_t kept = reopen(1, false);
    // Planned before its scans: out of sight, since its tile is in another Workspace.
    EXPECT_EQ(desktop.writes(kept).at(0).point(), Display::hidingSpot(tiler->displays));
    tiler->setFocusedID(kept);  // its application took the focus
    settle(0.1);
    EXPECT_EQ(tiler->currentSpace, 0);
    EXPECT_EQ(tiler->focusedID(), mine);
    EXPECT_EQ(desktop.frontmost(), editor);
    EXPECT_EQ(notice(), "Mail reopened in Workspace 2, where it was · ⌃1 keeps it here");

    // Remembered here, beside a window still here: straight to that tile, no notice.
    settle(1);  // past Mail's burst
    uint32_t here = reopen(0, false, {mine});
    settle();
    EXPECT_EQ(tiler->layoutAt(0, uuid())->windows().back(), here);
    auto written = desktop.writes(here);
    EXPECT_EQ((CGRect{*written.at(0).point(), *written.at(1).size()}), frameOf(here));
    EXPECT_EQ(notice(), "Mail reopened in Workspace 2, where it was · ⌃1 keeps it here");

    tiler->launchedByYou[mail] = now();
    settle(29);
    EXPECT_TRUE(tiler->openedByYou(*tiler->window(kept)));
    settle(1);
    EXPECT_FALSE(tiler->openedByYou(*tiler->window(kept)));
}

TEST_F(TilerUpkeep, TheUsersWorkspaceKeyUndoesWhileTheOfferLasts) {
    uint32_t mine = open(editor, {});
    run();
    tiler->activate(mine);
    uint32_t first = reopen(2, false);
    settle(0.5);
    uint32_t second = reopen(1, false);  // joins the batch
    EXPECT_EQ(notice(), "2 windows went back to their Workspaces · ⌃1 keeps them here");
    settle(9.4);  // 9.9 s after the batch began
    press(0);
    EXPECT_EQ(tiler->layoutAt(0, uuid())->windows(), (std::vector<uint32_t>{mine, first, second}));
    EXPECT_EQ(tiler->focusedID(), second);  // the most recent goes first
    EXPECT_EQ(notice(), "Undone");

    reopen(2, false);
    settle(1);
    uint32_t late = reopen(2, false);  // a second later: a batch of its own
    EXPECT_EQ(tiler->automatic->actions.size(), 1u);
    settle(10);
    press(0);  // 10 s after: the key does not undo
    EXPECT_EQ(spaceOf(late), 2);
    EXPECT_TRUE(tiler->automatic);
    settle(0.11);
    EXPECT_FALSE(tiler->automatic);

    tiler->forget(reopen(2, false), false);
    press(0);  // nothing to move: the press is used all the same
    EXPECT_EQ(notice(), "Undone");
}

TEST_F(TilerUpkeep, AFloatedWindowGetsItsOpenedSizeWhereItsTileWas) {
    std::vector<uint32_t> ids{open(editor, {}), open(editor, {}), open(editor, {})};
    run();
    std::vector<CGSize> opened{{800, 500}, {2000, 1200}, {90, 400}};
    for (size_t i = 0; i < ids.size(); ++i) {
        tiler->window(ids[i])->openedSize = opened[i];
        tiler->window(ids[i])->target = CGRect{100, 100, 600, 400};
        CGRect before = frameOf(ids[i]);
        tiler->toggleFloating(ids[i]);
        settle();
        EXPECT_TRUE(!spaceOf(ids[i]) && tiler->ringWindow == ids[i]);
        EXPECT_EQ(frameOf(ids[i]), (std::vector<CGRect>{{0, 50, 800, 500}, {0, 25, 1440, 875}, before}[i]));
    }
    tiler->toggleFloating(ids[0]);
    settle();
    EXPECT_EQ(spaceOf(ids[0]), 0);
}

// A floated window that will not shrink to its opened size: once its move lands, the
// ring and the tiler's record stand around the frame it took.
TEST_F(TilerUpkeep, TheRingOfAFloatedWindowFollowsTheSizeItTook) {
    uint32_t other = open(editor, {});
    uint32_t stiff = open(editor, {}, {.quirks = {.minSize = CGSize{900, 700}}});
    run();
    tiler->window(stiff)->openedSize = {800, 500};
    tiler->setFocusedID(stiff);
    tiler->toggleFloating(stiff);
    settle(0.3);
    const CGRect took = frameOf(stiff);
    EXPECT_EQ(took.size, (CGSize{900, 700}));
    EXPECT_EQ(ringFrame(), took);
    EXPECT_EQ(tiler->window(stiff)->frame, took);
    EXPECT_TRUE(tiler->place(other));
}

TEST_F(TilerUpkeep, AHiddenWindowComesBackOnlyAfterInputMadeSinceItWasHidden) {
    uint32_t shown = open(editor, {}), hidden = open(editor, {});
    run();
    tiler->activate(shown);
    auto stays = [&](double keyAfter, double focusAfter, double quiet) {
        stash(hidden);
        settle(keyAfter);
        desktop.keyDown(0);
        settle(focusAfter - keyAfter);
        tiler->quietFocusUntil = now() + quiet;
        focus(hidden, editor);
        settle();
        return isParked(hidden) && tiler->focusedID() == shown;
    };
    EXPECT_TRUE(stays(0.03, 0.5, -1));
    EXPECT_TRUE(stays(0.5, 2.0, -1));
    EXPECT_TRUE(stays(0.5, 1.0, 0.1));
    EXPECT_FALSE(stays(0.5, 1.0, -1));
    EXPECT_EQ(spaceOf(hidden), 0);
    EXPECT_EQ(tiler->focusedID(), hidden);
    EXPECT_EQ(logged().back(), "unhid window " + std::to_string(hidden) + " into space 1");
}

TEST_F(TilerUpkeep, UnhidingTilesOnTheFocusedActiveDisplayWithItsColumns) {
    make();
    desktop.moveDisplay(display, {0, 0, 1700, 900});
    desktop.setVisibleFrame(display, CGRect{0, 0, 1700, 875});
    addDisplay({1700, 0, 700, 900});
    uint32_t a = open(editor, {}), b = open(editor, {}), c = open(viewer, {1800, 30, 400, 300});
    uint32_t wide = open(editor, {}), slim = open(viewer, {}), later = open(viewer, {});
    uint32_t last = open(viewer, {}), floating = open(viewer, {1750, 100, 300, 300});
    tiler->userFloating.insert(floating);
    start();
    arrange(0, uuid(1), {{c}});
    show(0, {{a}, {b}});
    for (uint32_t id : {wide, slim, later, last}) stash(id);
    tiler->activate(b);
    tiler->unhide(wide);
    tiler->activate(c);
    tiler->unhide(slim);
    EXPECT_EQ(tiler->layoutAt(0, uuid())->columns.size(), 2u);   // 1700 pt wide
    EXPECT_EQ(tiler->layoutAt(0, uuid(1))->columns.size(), 1u);  // 700 pt wide

    tiler->useAllDisplays = false;  // the focused window's display is not tiled: the main one takes it
    tiler->activate(floating);
    tiler->unhide(later);
    settle();
    EXPECT_EQ(tiler->place(later), (Placement{0, uuid()}));
    EXPECT_TRUE(!isParked(later) && tiler->focusedID() == later);
    tiler->activate(floating);  // in no layout: the window joins the layout's last one
    tiler->unhide(last);
    EXPECT_EQ(tiler->layoutAt(0, uuid())->columns.at(1).windows, (std::vector{b, wide, last}));
}

TEST_F(TilerUpkeep, FocusOnAnotherWorkspaceFollowsTheDockOrStaysHere) {
    uint32_t here = open(editor, {}), there = open(editor, {}), viewed = open(viewer, {}),
             last = open(viewer, {}), away = open(viewer, {}), inbox = open(mail, {});
    run();
    arrange(1, uuid(), {{there, away, inbox}});
    show(0, {{here, viewed, last}});
    tiler->activate(viewed);
    tiler->lastFocused[0] = last;
    tiler->dockClick = ActivationNote{viewer, now() + 1.5};
    focus(away, viewer);  // the Dock wants the viewer: its window here will do, the last focused first
    EXPECT_TRUE(tiler->focusedID() == last && !tiler->dockClick);
    tiler->quietFocusUntil = now() + 0.5;
    focus(away, viewer);  // no reason, while the tiler's own moves settle: the user stays
    EXPECT_EQ(tiler->currentSpace, 0);

    auto fromDockMenu = [&](double seconds) {
        std::set<uint32_t> existing;
        for (const auto& [id, managed] : tiler->windows)
            if (managed->app()->pid == editor) existing.insert(id);
        tiler->dockMenuActivation = WindowsNote{editor, existing, now() + 1.5};
        focus(there, editor);
        settle(seconds);
    };
    fromDockMenu(0.5);
    open(editor, {});  // a new window in time: no switch
    scan(editor);
    EXPECT_EQ(tiler->currentSpace, 0);
    fromDockMenu(0.3);
    focus(here, editor);  // a focus change here calls the switch off
    settle(1);
    EXPECT_EQ(tiler->currentSpace, 0);
    fromDockMenu(0.79);
    EXPECT_EQ(tiler->currentSpace, 0);
    settle(0.02);
    EXPECT_TRUE(tiler->currentSpace == 1 && tiler->focusedID() == there);

    press(0);
    tiler->dockClick = ActivationNote{mail, now() + 1.5};
    focus(inbox, mail);  // nothing of Mail here: the user goes to it
    EXPECT_TRUE(tiler->currentSpace == 1 && !tiler->dockClick);
}

TEST_F(TilerUpkeep, AWindowMovingItselfIsPutBackAtMostEveryTwoSeconds) {
    uint32_t id = open(editor, {});
    run();
    const CGRect tile = frameOf(id);
    desktop.moveWindow(id, tile.offsetBy(1.5, 0));
    settle();
    EXPECT_EQ(frameOf(id), tile.offsetBy(1.5, 0));  // a nudge is no move
    desktop.moveWindow(id, tile.offsetBy(200, 0));
    settle();
    EXPECT_EQ(frameOf(id), tile);  // put back
    desktop.moveWindow(id, tile.offsetBy(200, 0));
    settle();
    EXPECT_EQ(frameOf(id), tile.offsetBy(200, 0));  // within 2 s its application wins

    tiler->window(id)->target.reset();
    tiler->relayout(false);
    settle(2);
    tiler->limits[id] = SizeLimits{400.0, std::nullopt, std::nullopt, std::nullopt};
    CGRect grown{700, 100, tile.width() + 10, tile.height()};
    double before = now();
    for (int change = 0; change < 3; ++change) {
        desktop.moveWindow(id, grown);
        settle(0.1);
    }
    settle();
    EXPECT_EQ(callCount(id, "read AXFullScreen", before), 1);  // one check
    EXPECT_EQ(tiler->limits[id], (SizeLimits{std::nullopt, grown.width(), std::nullopt, grown.height()}));
    EXPECT_EQ(frameOf(id).origin, tile.origin);

    settle(2);
    CGRect narrower = frameOf(id).insetBy(30, 0);
    desktop.moveWindow(id, narrower);  // resized about its centre
    settle();
    EXPECT_EQ(frameOf(id), narrower);

    // Within 2 s of that answer the screens change and the window with them: carried along by
    // its display, which its application did not do, it goes back once the pause is over.
    desktop.setVisibleFrame(display, NSScreen::screens()[0].visibleFrame());
    desktop.moveWindow(id, narrower.offsetBy(300, 0));
    settle(0.5);
    EXPECT_EQ(frameOf(id), narrower.offsetBy(300, 0));
    settle(2);
    EXPECT_EQ(frameOf(id), narrower);
}

TEST_F(TilerUpkeep, StraysAreParkedAgainAndUntiledWindowsRescannedSparingly) {
    uint32_t edge = open(editor, {}), corner = open(editor, {}), loose = open(viewer, {500, 30, 400, 300});
    run();
    tiler->removeFromLayouts(loose);
    tiler->window(loose)->seenAt = now() - 180;  // no longer new: the ghost check leaves it be
    tiler->rechecked.clear();
    show(1, {{edge, corner}});
    desktop.moveWindow(edge, {1410, 100, 400, 300});    // 30 pt show
    desktop.moveWindow(corner, {1390, 850, 400, 300});  // 50 x 50 pt show
    tiler->reparkStrays(OnScreenList());
    settle(0);
    EXPECT_TRUE(frameOf(edge).origin == (CGPoint{1410, 100}) && isParked(corner));
    EXPECT_EQ(logged().back(),
              "window " + std::to_string(corner) + " came back into view while parked; parking it again");
    EXPECT_TRUE(tiler->isSettling(corner, now() + 0.6) && !tiler->isSettling(corner, now() + 0.61));

    EXPECT_TRUE(tiler->recheck(loose));
    settle(0.5);
    EXPECT_FALSE(tiler->recheck(loose));
    settle(0.5);
    for (uint32_t old = 10000; old < 10500; ++old) tiler->rechecked[old] = now() - (old % 2 ? 60 : 59);
    EXPECT_TRUE(tiler->recheck(loose));
    EXPECT_EQ(tiler->rechecked.size(), 251u);  // the 250 a minute old are gone

    settle(2);
    double before = now();
    tiler->rescanUntiled(onScreenWindowIDs());
    settle(0.1);
    EXPECT_TRUE(scans(viewer, before).empty());
    tiler->away.spots[loose] = {0, uuid(), Layout({Column({loose})})};
    tiler->rescanUntiled(onScreenWindowIDs());
    settle(0.1);
    EXPECT_EQ(spaceOf(loose), 0);
}

// A parked window its application keeps in view is parked again every 2 s at first, then
// after 4, 8, 16 ... up to 60 s; the log tells of it once, and once more when it holds.
TEST_F(TilerUpkeep, AParkedWindowKeptInViewIsParkedAgainLessAndLessOften) {
    uint32_t stubborn = open(editor, {});
    run();
    show(1, {{stubborn}});
    desktop.setQuirks(stubborn, {.originBounds = CGRect{0, 25, 800, 500}});
    desktop.moveWindow(stubborn, {300, 200, 600, 400});
    const CGPoint spot = Display::hidingSpot(Display::current());
    auto parks = [&](double since) {
        std::vector<AXCall> writes = desktop.writes(stubborn);
        return std::count_if(writes.begin(), writes.end(), [&](const AXCall& call) {
            return call.time >= since && call.name == "AXPosition" && call.point() == spot;
        });
    };
    const std::string cameBack =
        "window " + std::to_string(stubborn) + " came back into view while parked; parking it again";
    double start = now();
    settle(5);
    EXPECT_EQ(parks(start), 2);  // at two checks 2 s apart
    settle(6);
    EXPECT_EQ(parks(start), 3);  // 4 s later
    settle(120);
    // 8, 16 and 32 s after that, then after a minute (each at the first check due).
    EXPECT_GE(parks(start), 6);
    EXPECT_LE(parks(start), 7);
    EXPECT_EQ(timesLogged(cameBack), 1);

    desktop.setQuirks(stubborn, {});
    settle(62);
    EXPECT_TRUE(isParked(stubborn));
    EXPECT_EQ(timesLogged("window " + std::to_string(stubborn) + " stays parked again"), 1);
    EXPECT_TRUE(tiler->reparks.empty());
    // Back into view later, it is parked at the next check, and said so again.
    desktop.moveWindow(stubborn, {300, 200, 600, 400});
    settle(2.6);
    EXPECT_TRUE(isParked(stubborn));
    EXPECT_EQ(timesLogged(cameBack), 2);
}

TEST_F(TilerUpkeep, OnlyTheUserLeavesAWindowOnADisplayThatIsNotTiled) {
    store("useAllDisplays", false);
    addDisplay({1440, 0, 1440, 900}, "Second");
    uint32_t id = open(editor, {});
    run();
    const CGRect tile = frameOf(id), there = tile.offsetBy(1500, 0);
    desktop.moveWindow(id, there);
    settle();
    EXPECT_EQ(frameOf(id), tile);
    EXPECT_EQ(logged().back(), "window " + std::to_string(id) +
                                   " (com.example.editor) moved itself onto a display CorvalenWM "
                                   "doesn't tile; putting it back");
    desktop.moveWindow(id, there);  // again within 2 s: looked at once the pause is over
    settle();
    EXPECT_EQ(frameOf(id), there);
    settle(1.5);
    EXPECT_EQ(frameOf(id), tile);

    settle(2);
    auto drag = [&](CGPoint from, CGFloat by) {
        desktop.mouseDown(from);
        desktop.mouseDragged({from.x + by, from.y});
        desktop.mouseUp({from.x + by, from.y});
        settle();
    };
    drag({tile.midX(), tile.minY() + 10}, 1500);
    EXPECT_TRUE(frameOf(id) == there && !spaceOf(id));
    EXPECT_EQ(logged().back(), "window " + std::to_string(id) +
                                   " was moved onto an unmanaged display by hand; leaving it there");
    drag({there.midX(), there.minY() + 10}, -1500);
    EXPECT_EQ(spaceOf(id), 0);
    EXPECT_EQ(frameOf(id), tile);
}
