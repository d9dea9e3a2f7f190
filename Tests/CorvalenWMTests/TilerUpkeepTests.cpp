/*
 * Covers the tiler's upkeep when windows change without it. It checks unhiding windows the user
 * stashed, following or refusing a focus that lands on another Workspace, putting back windows
 * that move themselves, parking strays again and rescanning untiled windows. The TilerUpkeep
 * fixture opens windows first, then run() sets the visible frame and starts the tiler. Its helpers
 * call the tiler's own entry points (focusChanged, windowChangedOnItsOwn) the way its observers
 * would. settle() advances simulated time, so rate limits and deadlines can be checked to a tenth
 * of a second or finer.
 */
#include <algorithm>

#include "CorvalenWM/AX.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

// A 1440 x 900 display with the visible area (0, 25, 1440, 875); windows of two
// applications, tiled after the first scan.
struct TilerUpkeep : TilerFixture {
    uint32_t display = addDisplay({0, 0, 1440, 900});
    int32_t editor = launch("com.example.editor");
    int32_t viewer = launch("com.example.viewer");

    void run() {
        desktop.setVisibleFrame(display, CGRect{0, 0, 1440, 875});
        start();
        tiler->initialScanDone = true;
    }
    std::string uuid(size_t index = 0) const { return tiler->displays.at(index).uuid; }
    std::optional<int> spaceOf(uint32_t id) const {
        auto where = tiler->place(id);
        return where ? std::optional(where->space) : std::nullopt;
    }
    // Feeds a focus change through the entry point the tiler's observer uses.
    void focus(uint32_t id, int32_t pid) { tiler->focusChanged(id, tiler->apps.at(pid)); }
    // Out of sight at the parking spot, in no layout, hidden by the user now.
    void stash(uint32_t id) {
        // Tiling the window on Workspace 3 and settling parks it. Taking it out of the layouts
        // then leaves it parked, and stashed records the hide time that later input is measured
        // against.
        arrange(2, uuid(), {{id}});
        tiler->relayout(false);
        settle();
        tiler->removeFromLayouts(id);
        tiler->stashed[id] = now();
    }
    // Its application moves it; the tiler hears of it as its observer would tell it.
    void appMoves(uint32_t id, CGRect frame) {
        desktop.moveWindow(id, frame);
        tiler->windowChangedOnItsOwn(id);
    }
    long count(const std::vector<std::string>& names, const std::string& name) const {
        return std::count(names.begin(), names.end(), name);
    }
};

}  // namespace

TEST_F(TilerUpkeep, AHiddenWindowComesBackOnlyAfterInputMadeSinceItWasHidden) {
    uint32_t shown = open(editor, {0, 30, 400, 300}), hidden = open(editor, {400, 30, 400, 300});
    run();
    tiler->activate(shown);
    // Stashes hidden again, presses a key keyAfter s later, then at focusAfter s in total tries to
    // focus it while a quiet period of `quiet` s runs. The result is true when the window stayed
    // parked and the focus stayed on shown.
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
    // Read across the four cases: a key only 0.03 s after the stash, or a focus 1.5 s after the
    // key, keeps it hidden; a key at 0.5 s with the focus at 1.0 s unhides it, unless the quiet
    // period is still running.
    EXPECT_TRUE(stays(0.03, 0.5, -1));
    EXPECT_TRUE(stays(0.5, 2.0, -1));
    EXPECT_TRUE(stays(0.5, 1.0, 0.1));
    EXPECT_FALSE(stays(0.5, 1.0, -1));
    EXPECT_EQ(spaceOf(hidden), 0);
    EXPECT_EQ(tiler->focusedID(), hidden);
    // The log names the space one-based.
    EXPECT_EQ(logged().back(), "unhid window " + std::to_string(hidden) + " into space 1");
}

TEST_F(TilerUpkeep, UnhidingTilesOnTheFocusedActiveDisplayWithItsColumns) {
    // make() builds the tiler without starting it, so the displays can be reshaped first: the main
    // one widened to 1700 and a 700-wide one added to its right.
    make();
    desktop.moveDisplay(display, {0, 0, 1700, 900});
    desktop.setVisibleFrame(display, CGRect{0, 0, 1700, 875});
    addDisplay({1700, 0, 700, 900});
    uint32_t a = open(editor, {0, 30, 400, 300}), b = open(editor, {400, 30, 400, 300}),
             c = open(viewer, {1800, 30, 400, 300}), wide = open(editor, {0, 400, 400, 300}),
             slim = open(viewer, {1800, 400, 400, 300}), later = open(viewer, {0, 500, 400, 300});
    uint32_t floating = open(viewer, {1750, 100, 300, 300});
    // Marked as user floating, so it stays out of the layouts.
    tiler->userFloating.insert(floating);
    start();
    arrange(0, uuid(), {{a}, {b}});
    arrange(0, uuid(1), {{c}});
    for (uint32_t id : {wide, slim, later}) stash(id);
    tiler->activate(b);
    // With b focused, wide joins the main display's layout; with c focused, slim joins the narrow
    // one's. The column counts stay 2 and 1, so each joined an existing column.
    tiler->unhide(wide);
    tiler->activate(c);
    tiler->unhide(slim);
    EXPECT_EQ(tiler->layoutAt(0, uuid())->columns.size(), 2u);
    EXPECT_EQ(tiler->layoutAt(0, uuid(1))->columns.size(), 1u);

    tiler->useAllDisplays = false;  // the narrow display is not tiled: the main one takes it
    tiler->relayout(false);
    // With the floating window on the untiled display focused, later lands in the main display's
    // Workspace 1, shown and focused.
    tiler->activate(floating);
    tiler->unhide(later);
    settle();
    EXPECT_EQ(tiler->place(later), (Placement{0, uuid()}));
    EXPECT_FALSE(isParked(later));
    EXPECT_EQ(tiler->focusedID(), later);
}

TEST_F(TilerUpkeep, FocusOnAnotherWorkspaceFollowsTheDockOrStaysHere) {
    int32_t mail = launch("com.example.mail");
    uint32_t here = open(editor, {0, 30, 400, 300}), there = open(editor, {400, 30, 400, 300});
    uint32_t viewed = open(viewer, {0, 400, 400, 300}), last = open(viewer, {400, 400, 400, 300}),
             away = open(viewer, {800, 400, 400, 300}), inbox = open(mail, {800, 30, 400, 300});
    run();
    arrange(0, uuid(), {{here, viewed, last}});
    arrange(1, uuid(), {{there, away, inbox}});
    tiler->relayout(false);
    settle();
    tiler->activate(last);
    tiler->activate(viewed);
    tiler->lastFocused[0] = last;
    // A Dock click on the viewer, noted with an expiry 1.5 s ahead.
    tiler->dockClick = ActivationNote{viewer, now() + 1.5};
    focus(away, viewer);  // the Dock wants the viewer: its window here will do, the last focused first
    // The note is used up and the focus goes to last, Workspace 1's last-focused viewer window,
    // instead of to away.
    EXPECT_EQ(tiler->focusedID(), last);
    EXPECT_FALSE(tiler->dockClick);
    tiler->quietFocusUntil = now() + 0.5;
    focus(away, viewer);  // no reason, and the tiler's own moves settling: the focus comes back
    EXPECT_EQ(tiler->currentSpace, 0);
    EXPECT_EQ(tiler->focusedID(), last);

    // Records the editor's current windows as the note's known set, then focuses its window on
    // Workspace 2, as a choice from its Dock menu would.
    auto fromDockMenu = [&] {
        std::set<uint32_t> existing;
        for (const auto& [id, managed] : tiler->windows)
            if (managed->app()->pid == editor) existing.insert(id);
        tiler->dockMenuActivation = WindowsNote{editor, existing, now() + 1.5};
        focus(there, editor);
    };
    fromDockMenu();
    settle(0.5);
    // A window outside the note's set appears, so no switch follows.
    open(editor, {0, 500, 400, 300});  // a new window: no switch
    scan(editor);
    EXPECT_EQ(tiler->currentSpace, 0);
    fromDockMenu();
    settle(0.3);
    focus(here, editor);  // a focus change here calls the switch off
    settle(1);
    EXPECT_EQ(tiler->currentSpace, 0);
    fromDockMenu();
    // Left alone, the switch comes between 0.79 s and 0.81 s after the focus change and lands on
    // there.
    settle(0.79);
    EXPECT_EQ(tiler->currentSpace, 0);
    settle(0.02);
    EXPECT_EQ(tiler->currentSpace, 1);
    EXPECT_EQ(tiler->focusedID(), there);

    tiler->switchSpace(0, std::nullopt);
    tiler->dockClick = ActivationNote{mail, now() + 1.5};
    focus(inbox, mail);  // nothing of it here: the user goes to it
    // With no mail window on Workspace 1, the tiler switches to Workspace 2 and uses up the note.
    EXPECT_EQ(tiler->currentSpace, 1);
    EXPECT_FALSE(tiler->dockClick);
}

TEST_F(TilerUpkeep, AWindowMovingItselfIsPutBackAtMostEveryTwoSeconds) {
    uint32_t id = open(editor, {0, 30, 400, 300});
    run();
    const CGRect tile = frameOf(id);
    appMoves(id, tile.offsetBy(1.5, 0));
    settle();
    EXPECT_EQ(frameOf(id), tile.offsetBy(1.5, 0));  // a nudge is no move

    // The first 200 pt move is undone; a second one within 2 s stands.
    appMoves(id, tile.offsetBy(200, 0));
    settle();
    EXPECT_EQ(frameOf(id), tile);  // put back
    appMoves(id, tile.offsetBy(200, 0));
    settle();
    EXPECT_EQ(frameOf(id), tile.offsetBy(200, 0));  // within 2 s its app wins

    // Clearing the target, relaying out and waiting 2 s start the next part past the two-second
    // limit.
    tiler->window(id)->target.reset();
    tiler->relayout(false);
    settle(2);
    // A 400 minimum and a settled size equal to the tile set up the growth check.
    tiler->limits[id] = SizeLimits{400.0, std::nullopt, std::nullopt, std::nullopt};
    tiler->window(id)->settledSize = tile.size;
    CGRect grown{700, 100, tile.width() + 10, tile.height()};
    double before = now();
    // Three growths 0.1 s apart lead to one full-screen read. The stored limits are replaced by
    // ones built from the grown width and height, with the 400 dropped, while the origin goes back
    // to the tile's.
    for (int change = 0; change < 3; ++change) {
        appMoves(id, grown);
        settle(0.1);
    }
    settle();
    EXPECT_EQ(count(calls(id, before), "read AXFullScreen"), 1);  // one check
    EXPECT_EQ(tiler->limits[id], (SizeLimits{std::nullopt, grown.width(), std::nullopt, grown.height()}));
    EXPECT_EQ(frameOf(id).origin, tile.origin);

    settle(2);
    CGRect narrower = frameOf(id).insetBy(30, 0);
    // A narrower frame centred on the old one is accepted as it is.
    appMoves(id, narrower);  // resized about its centre
    settle();
    EXPECT_EQ(frameOf(id), narrower);
}

TEST_F(TilerUpkeep, StraysAreParkedAgainAndUntiledWindowsRescannedSparingly) {
    uint32_t edge = open(editor, {0, 30, 400, 300}), corner = open(editor, {0, 30, 400, 300}),
             loose = open(viewer, {500, 30, 400, 300});
    run();
    arrange(1, uuid(), {{edge, corner}});
    tiler->removeFromLayouts(loose);
    tiler->relayout(false);
    settle();
    desktop.moveWindow(edge, {1410, 100, 400, 300});    // 30 pt show
    desktop.moveWindow(corner, {1390, 850, 400, 300});  // 50 x 50 pt show
    // After reparkStrays, the 30 pt sliver is left alone while the 50 x 50 corner is parked again
    // and logged.
    tiler->reparkStrays();
    settle(0);
    EXPECT_EQ(frameOf(edge).origin, (CGPoint{1410, 100}));
    EXPECT_TRUE(isParked(corner));
    EXPECT_EQ(logged().back(), "window " + std::to_string(corner) + " came back into view while parked; parking it again");
    // Parking it again marks it as settling for 0.6 s: true at +0.6, false at +0.61.
    EXPECT_TRUE(tiler->isSettling(corner, now() + 0.6) && !tiler->isSettling(corner, now() + 0.61));

    // One recheck is allowed, then refused 0.5 s later.
    EXPECT_TRUE(tiler->recheck(loose));
    settle(0.5);
    EXPECT_FALSE(tiler->recheck(loose));
    settle(0.5);
    // 500 old entries, the odd ones 60 s old and the even ones 59 s. The recheck passes and the
    // map shrinks to 251: the 250 even entries plus loose.
    for (uint32_t old = 10000; old < 10500; ++old) tiler->rechecked[old] = now() - (old % 2 ? 60 : 59);
    EXPECT_TRUE(tiler->recheck(loose));
    EXPECT_EQ(tiler->rechecked.size(), 251u);

    settle(2);
    // loose was last seen 180 s ago and has no away spot, so the rescan reads no window list.
    tiler->window(loose)->seenAt = now() - 180;
    double before = now();
    tiler->rescanUntiled(onScreenWindowIDs());
    settle(0.1);
    EXPECT_EQ(count(calls(0, before), "read AXWindows"), 0);
    // Given an away spot on Workspace 1, the rescan reads the window list once and puts loose back
    // there.
    tiler->away.spots[loose] = {0, uuid(), Layout({Column({edge}), Column({loose})})};
    tiler->rescanUntiled(onScreenWindowIDs());
    settle(0.1);
    EXPECT_EQ(count(calls(0, before), "read AXWindows"), 1);
    EXPECT_EQ(spaceOf(loose), 0);
}
