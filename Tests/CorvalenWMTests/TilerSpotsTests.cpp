/*
 * Exercises how the tiler moves windows between Workspaces on one simulated display. It covers
 * which window gets the focus on a switch, how windows that left (full screen, app hidden, out of
 * view) or whose application quit come back to their remembered spots, and the undo offer that
 * follows such a return. The TilerSpots fixture opens windows before run() starts the tiler. It
 * then seeds tiler state directly (away spots, quit memory, launchedByYou) and drives time with
 * settle(), so run() must come before any use of tiler. Each reopen() call adds one quit-memory
 * spot under a fresh window number.
 */
#include "Platform/Controls/ScreenCapture.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

// A 1440 x 900 display with the visible area (0, 25, 1440, 875): one column per
// Workspace. Mail relaunches into spots its quit left; the Workspace keys are ⌃1 to ⌃3.
struct TilerSpots : TilerFixture {
    uint32_t display = addDisplay({0, 0, 1440, 900});
    int32_t editor = launch("com.example.editor");
    int32_t mail = desktop.launch({.bundleID = "com.apple.mail", .name = "Mail", .bundlePath = "/Applications/Mail.app"});
    // Incremented before use in reopen, so the first reopened window gets number 901.
    uint32_t gone = 900;  // window numbers of the Mail that quit

    // The visible frame is set before start(). initialScanDone is marked directly instead of
    // waiting on the first scan, and undoKeyName turns space index n into ⌃(n+1), the key label
    // that appears in notices.
    void run() {
        desktop.setVisibleFrame(display, CGRect{0, 0, 1440, 875});
        start();
        tiler->initialScanDone = true;
        tiler->undoKeyName = [](int space) { return "⌃" + std::to_string(space + 1); };
    }
    std::string uuid() const { return tiler->displays.at(0).uuid; }
    std::optional<int> spaceOf(uint32_t id) const {
        auto where = tiler->place(id);
        // nullopt means the window is in no layout, as for a floating one.
        return where ? std::optional(where->space) : std::nullopt;
    }
    std::string notice() const { return tiler->quietLine.label()->stringValue(); }
    // Same path as a Workspace key press, with no window carried along.
    void press(int space) { tiler->switchSpace(space, std::nullopt); }
    // A window of the relaunched Mail, headed for the spot of Workspace `space`; the
    // user launched it when `byYou`.
    uint32_t reopen(int space, bool byYou) {
        ++gone;
        // Worked example: the first call gives gone 901 and frame x 40, the second gives 902 and
        // 80, so each reopened window opens at its own frame, matching the spot recorded for it.
        CGRect frame{40.0 * (gone - 900), 60, 500, 400};
        auto& record = tiler->quitMemory.quits["com.apple.mail"];
        record.at = now();
        // The quit record's time is refreshed. The spot ties the window number, Workspace, display
        // uuid and frame to a one-column layout holding that number.
        record.spots.push_back({gone, space, uuid(), frame, Layout({Column({gone})})});
        // This entry decides whether the relaunch counts as the user's own; erasing it makes the
        // relaunch automatic.
        if (byYou) tiler->launchedByYou[mail] = now();
        else tiler->launchedByYou.erase(mail);
        uint32_t id = open(mail, frame);
        // A scan with zero delay, then settle(0) lets it run, so the window has been matched to
        // its spot before reopen returns.
        tiler->scheduleScan(tiler->apps.at(mail), {0});
        settle(0);
        return id;
    }
};

}  // namespace

TEST_F(TilerSpots, SwitchingFocusesTheRightmostTopWindowOrNothing) {
    uint32_t a = open(editor, {0, 30, 400, 300}), b = open(editor, {0, 30, 400, 300}),
             c = open(editor, {0, 30, 400, 300}), d = open(editor, {0, 30, 400, 300});
    run();
    arrange(0, uuid(), {{a}});
    arrange(1, uuid(), {{b}, {c, d}});  // c and d end at the same right edge, c on top
    tiler->relayout(false);
    settle();
    tiler->activate(a);
    double before = now();
    // Pressing the key of the Workspace already current only shows the badge with its first dot
    // lit, and records no calls.
    press(0);
    EXPECT_TRUE(tiler->badge.panel()->isVisible() && tiler->badge.dots()[0]->isActive);
    EXPECT_TRUE(calls(0, before).empty());
    press(1);
    settle();
    // On Workspace 2, c is the one focused; Workspace 1's focus, a, is remembered and a is parked.
    EXPECT_EQ(tiler->focusedID(), c);
    EXPECT_EQ(tiler->lastFocused[0], a);
    EXPECT_TRUE(isParked(a) && !isParked(c) && tiler->badge.dots()[1]->isActive);
    press(2);
    // Workspace 3 holds no window, so nothing is focused.
    EXPECT_EQ(tiler->focusedID(), std::nullopt);
}

TEST_F(TilerSpots, WindowsGoBackToTheSpotsTheyLeftWhereThatStillMakesSense) {
    ScreenCapture capture;
    capture.setAllowed(true);
    uint32_t here = open(editor, {0, 30, 400, 300}), full = open(editor, {400, 30, 400, 300}),
             hid = open(editor, {800, 30, 400, 300}), focus = open(editor, {0, 400, 400, 300});
    run();
    arrange(0, uuid(), {{here}});
    // Only here stays tiled; the other three are taken out, so their return rests only on the away
    // spots seeded below.
    for (uint32_t id : {full, hid, focus}) tiler->removeFromLayouts(id);
    // Seeds an away spot: Workspace, display, the layout the window left, whether Focus mode
    // (spotlight) was on, why it left, and when.
    auto away = [&](uint32_t id, int space, std::vector<std::vector<uint32_t>> columns, bool spotlight,
                    AwayMemory::Why why) {
        Layout layout;
        for (auto& column : columns) layout.columns.emplace_back(column);
        tiler->away.spots[id] = {space, uuid(), layout, spotlight, why, now()};
    };
    away(full, 1, {{full}}, false, AwayMemory::Why::fullScreen);  // the user is elsewhere: joins them
    away(hid, 1, {{hid}}, false, AwayMemory::Why::appHidden);
    away(focus, 2, {{focus}}, false, AwayMemory::Why::outOfView);
    // hid holds the focus when the scan finds the windows again.
    tiler->setFocusedID(hid);
    scan(editor);
    // focus is pulled out again after the scan so the next block can seed a fresh spot for it.
    tiler->removeFromLayouts(focus);
    // full comes back into the Workspace current at scan time (index 0) rather than its remembered
    // 1, and its away entry is used up.
    EXPECT_EQ(spaceOf(full), 0);
    EXPECT_FALSE(tiler->away[full]);
    EXPECT_EQ(tiler->currentSpace, 1);  // it had the focus: the user follows it
    // hid rejoins its Workspace and is no longer parked.
    EXPECT_FALSE(isParked(hid));

    away(focus, 1, {{focus}, {hid}}, true, AwayMemory::Why::outOfView);  // Focus mode comes back
    tiler->returnToSpot(*tiler->window(focus));
    settle();
    // Returning into the current Workspace restores Focus mode on focus; hid, the other column, is
    // held on the shelf as a snapshot.
    EXPECT_EQ(tiler->layoutAt(1, uuid())->spotlight, focus);
    EXPECT_TRUE(tiler->shelf->snapshots().contains(hid));
    tiler->removeFromLayouts(focus);
    away(focus, 0, {{focus}, {here}}, true, AwayMemory::Why::outOfView);  // not in the current one
    tiler->returnToSpot(*tiler->window(focus));
    // Its remembered Workspace 0 is not current, so Focus mode is not restored there.
    EXPECT_EQ(tiler->layoutAt(0, uuid())->spotlight, std::nullopt);

    tiler->removeFromLayouts(focus);  // Workspace 4 is gone
    away(focus, 3, {{focus}}, false, AwayMemory::Why::outOfView);
    // With the spot's Workspace gone, returnToSpot fails and the away entry is dropped.
    EXPECT_FALSE(tiler->returnToSpot(*tiler->window(focus)) || tiler->away[focus]);
    // A quit record for the editor that points at Workspace index 3.
    tiler->quitMemory.quits["com.example.editor"] = {now(), {{7, 3, uuid(), {}, Layout({Column({7})})}}};
    EXPECT_FALSE(tiler->restartSpot(*tiler->window(focus), false));
    EXPECT_FALSE(tiler->restartSpot(*tiler->window(focus), true));
    // Neither restartSpot call succeeds, yet afterwards the record holds no spots.
    EXPECT_TRUE(tiler->quitMemory.quits["com.example.editor"].spots.empty());  // taken and lost
}

TEST_F(TilerSpots, ARelaunchTakesTheUserAlongOnlyWhenTheyLaunchedIt) {
    uint32_t mine = open(editor, {0, 30, 400, 300});
    run();
    tiler->activate(mine);
    // Launched by the user: the notice offers ⌃1 to take it back, and the user is taken to
    // Workspace 3 (index 2).
    uint32_t followed = reopen(2, true);
    EXPECT_EQ(notice(), "Mail reopened in Workspace 3, where it was · ⌃1 takes it back");
    // 3.4 s in, still before the 3.5 s limit named below.
    settle(3.4);
    EXPECT_EQ(tiler->currentSpace, 2);
    EXPECT_EQ(tiler->focusedID(), followed);
    press(0);  // before 3.5 s the key takes it back
    // The key brings the window to Workspace 1 and keeps the focus on it.
    EXPECT_EQ(spaceOf(followed), 0);
    EXPECT_EQ(tiler->focusedID(), followed);
    settle(1);
    // The second relaunch waits the full 3.5 s before the key is pressed.
    uint32_t stays = reopen(2, true);
    settle(3.5);
    press(0);  // after 3.5 s the key only switches
    EXPECT_EQ(spaceOf(stays), 2);
    EXPECT_EQ(tiler->currentSpace, 0);

    settle(1);
    // Not launched by the user: even when its application takes the focus, the user stays on
    // Workspace 1, the editor stays frontmost, and the window waits parked on Workspace 2 with an
    // offer to keep it here.
    uint32_t kept = reopen(1, false);
    tiler->setFocusedID(kept);  // its application took the focus
    settle(0.1);
    EXPECT_EQ(tiler->currentSpace, 0);
    EXPECT_EQ(tiler->focusedID(), mine);
    EXPECT_EQ(desktop.frontmost(), editor);
    EXPECT_EQ(notice(), "Mail reopened in Workspace 2, where it was · ⌃1 keeps it here");
    EXPECT_TRUE(isParked(kept));

    // openedByYou still holds 29 s after the launch mark and has lapsed by 30 s.
    tiler->launchedByYou[mail] = now();
    settle(29);
    EXPECT_TRUE(tiler->openedByYou(*tiler->window(kept)));
    settle(1);
    EXPECT_FALSE(tiler->openedByYou(*tiler->window(kept)));
}

TEST_F(TilerSpots, TheUserWorkspaceKeyUndoesWhileTheOfferLasts) {
    uint32_t mine = open(editor, {0, 30, 400, 300});
    run();
    tiler->activate(mine);
    uint32_t first = reopen(2, false);
    settle(0.5);
    // Returns 0.5 s apart form one batch, so a single notice counts both.
    uint32_t second = reopen(1, false);  // joins the batch
    EXPECT_EQ(notice(), "2 windows went back to their Workspaces · ⌃1 keeps them here");
    settle(9.4);  // 9.9 s after the batch began
    press(0);
    // Still inside the offer at 9.9 s: both windows come to Workspace 1 after mine.
    EXPECT_EQ(tiler->layoutAt(0, uuid())->windows(), (std::vector<uint32_t>{mine, first, second}));
    EXPECT_EQ(tiler->focusedID(), second);  // the most recent goes first
    EXPECT_EQ(notice(), "Undone");

    uint32_t late = reopen(2, false);
    settle(1);
    // late and later, 1 s apart, are separate batches; automatic holds only the latest, with one
    // action.
    uint32_t later = reopen(2, false);  // a second later: a batch of its own
    EXPECT_EQ(tiler->automatic->actions.size(), 1u);
    settle(10);
    press(0);  // 10 s after: the key only shows the badge
    EXPECT_EQ(spaceOf(later), 2);
    // automatic outlives the press itself but is gone 0.11 s later, and late also stays on
    // Workspace 3.
    EXPECT_TRUE(tiler->automatic);
    settle(0.11);
    EXPECT_FALSE(tiler->automatic);
    EXPECT_EQ(spaceOf(late), 2);

    uint32_t closed = reopen(2, false);
    // The window is forgotten before the press; the offer is spent even though nothing moves.
    tiler->forget(closed, false);
    press(0);  // nothing to move: still used up
    EXPECT_EQ(notice(), "Undone");
    EXPECT_FALSE(tiler->automatic);
}

TEST_F(TilerSpots, AFloatedWindowGetsItsOpenedSizeWhereItsTileWas) {
    std::vector<uint32_t> ids{open(editor, {0, 30, 400, 300}), open(editor, {0, 30, 400, 300}),
                              open(editor, {0, 30, 400, 300})};
    run();
    // Opened sizes: one that fits, one larger than the 1440 x 875 visible area, and one only 90
    // wide, whose frame is expected to stay unchanged.
    std::vector<CGSize> opened{{800, 500}, {2000, 1200}, {90, 400}};
    for (size_t i = 0; i < ids.size(); ++i) {
        tiler->window(ids[i])->openedSize = opened[i];
        tiler->window(ids[i])->target = CGRect{100, 100, 600, 400};
        CGRect before = frameOf(ids[i]);
        // Each float takes the window out of every layout and gives it the ring.
        tiler->toggleFloating(ids[i]);
        settle();
        EXPECT_FALSE(spaceOf(ids[i]));
        EXPECT_EQ(tiler->ringWindow, ids[i]);
        if (i == 2) {
            EXPECT_EQ(frameOf(ids[i]), before);
        }
    }
    // The first keeps its 800 x 500 opened size at {0, 50}; the oversized one is cut to the whole
    // visible area {0, 25, 1440, 875}.
    EXPECT_EQ(frameOf(ids[0]), (CGRect{0, 50, 800, 500}));
    EXPECT_EQ(frameOf(ids[1]), (CGRect{0, 25, 1440, 875}));
    // Toggling again tiles it back into Workspace 1.
    tiler->toggleFloating(ids[0]);
    settle();
    EXPECT_EQ(spaceOf(ids[0]), 0);
}
