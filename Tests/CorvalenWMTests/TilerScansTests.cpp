/*
 * Tests what scans decide: the order of the first tiling, finishing at once when there is nothing
 * to scan, how long missing windows are kept, which windows survive a scan, adopting a summoned
 * window, ghost rescans, and folding unused displays into the main one. `TilerScans` gives a 2560
 * x 1440 display with the Dock and reads scan times from the recorded calls. `TilerApply` adds two
 * tiled windows of one application and counts onChange calls that come after the first start.
 */
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

using Ids = std::vector<uint32_t>;
using Times = std::vector<double>;

// Scans and what comes of them on a 2560 x 1440 display with the Dock running.
struct TilerScans : TilerFixture {
    uint32_t display = addDisplay({0, 0, 2560, 1440});
    int32_t dock = desktop.launchDock({});

    const std::string& uuid() const { return displayAt(0).uuid; }
    Ids tiled() const {
        const Layout* layout = tiler->layoutAt(0, uuid());
        // With no layout for the display, the list is empty.
        return layout ? layout->windows() : Ids{};
    }
    // When the application's window list was read after `since`.
    Times scans(int32_t pid, double since) const {
        Times times;
        // Any "AXWindows" call by the process counts, whatever its kind.
        for (const AXCall& call : desktop.trail())
            if (call.pid == pid && call.name == "AXWindows" && call.time >= since)
                times.push_back(call.time - since);
        return times;
    }
    void scanNow(int32_t pid) { tiler->scheduleScan(tiler->apps.at(pid), {0}); }
};

// Two windows of one application tiled and settled.
struct TilerApply : TilerScans {
    int32_t app = launch("com.example.editor");
    uint32_t a = open(app, {100, 100, 800, 600});
    uint32_t b = open(app, {300, 200, 800, 600});
    int changes = 0;

    void SetUp() override {
        start();
        // The hook is set after start, so changes made while starting are not counted.
        tiler->onChange = [this] { ++changes; };
    }
};

}  // namespace

TEST_F(TilerScans, DecidesLeftToRightThenTopDownAndSkipsApplicationsThatQuitMeanwhile) {
    int32_t first = launch("com.example.first");
    int32_t second = launch("com.example.second");
    uint32_t lower = open(first, {100, 50, 600, 400});
    uint32_t left = open(first, {50, 300, 600, 400});
    uint32_t upper = open(second, {100, 10, 600, 400});
    // A slow application is read while a fast one quits.
    int32_t slow = launch("com.example.slow");
    int32_t quitting = launch("com.example.quitting");
    uint32_t slowWindow = open(slow, {900, 500, 600, 400});
    uint32_t gone = open(quitting, {1500, 500, 600, 400});
    // The slow application answers after 0.2 s and the quitting one after 0.02 s; the quit lands
    // while the first scan is still running.
    desktop.setLatency(slow, 0.2);
    desktop.setLatency(quitting, 0.02);
    make();
    tiler->start();
    settle(0.3);
    ASSERT_FALSE(tiler->initialScanDone);
    desktop.quit(quitting);
    settle(3);
    ASSERT_TRUE(tiler->initialScanDone);
    // Left to right, then top down: left (x 50), then upper (y 10) before lower (y 50), both at x
    // 100, then the slow window at x 900; the window of the application that quit is dropped.
    EXPECT_EQ(tiled(), (Ids{left, upper, lower, slowWindow}));
    EXPECT_FALSE(tiler->window(gone));
}

TEST_F(TilerScans, FinishesAtOnceWithoutApplicationsAndPrunesSavedWindowsOnlyByAList) {
    // Saved placement and the hidden list name window 999, which no application has.
    store("placement", CFTypeRef::Dictionary{{"999", "0|U"}});
    store("hiddenWindows", CFTypeRef::Array{999});
    int32_t helper = desktop.launch(
        {.bundleID = "com.example.helper", .policy = NSApplicationActivationPolicy::accessory});
    open(helper, {0, 0, 300, 200});  // a window the tiler does not manage
    make();
    int changes = 0;
    tiler->onChange = [&changes] { ++changes; };
    // With this window-server answer, saved entries for 999 are kept; after the restart below with
    // the std::nullopt answer, they are pruned.
    desktop.answerWindowServer("CGWindowListCopyWindowInfo", CFTypeRef());
    start();
    // With no managed application, the first scan ends during start, with a single change, and the
    // current Space is saved.
    EXPECT_TRUE(tiler->initialScanDone);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(stored("currentSpace"));
    EXPECT_TRUE(tiler->savedPlacement.contains(999) && tiler->stashed.contains(999));

    tiler->stop();
    desktop.answerWindowServer("CGWindowListCopyWindowInfo", std::nullopt);
    start();
    EXPECT_FALSE(tiler->savedPlacement.contains(999) || tiler->stashed.contains(999));
}

TEST_F(TilerApply, ForgetsAMissingTileAfterItsGraceAndAMissingFloaterAtOnce) {
    desktop.setListed(a, false);
    double at = now();
    scanNow(app);
    // A missing tile is kept for 1.6 s: still tiled at 1.59 s, gone at 1.61 s, after a second scan
    // at 1.6 s.
    settle(1.59);
    EXPECT_EQ(tiled(), (Ids{a, b}));
    settle(0.02);
    EXPECT_EQ(tiled(), Ids{b});
    EXPECT_FALSE(tiler->window(a));
    EXPECT_EQ(scans(app, at).size(), 2u);
    EXPECT_NEAR(scans(app, at).back(), 1.6, 1e-6);
    settle();
    EXPECT_EQ(frameOf(b), tiler->visibleFrames().at(b));

    // Remembered elsewhere: 6.0 s of grace.
    tiler->away.left(b, 0, uuid(), *tiler->layoutAt(0, uuid()), AwayMemory::Why::fullScreen, now());
    desktop.setListed(b, false);
    at = now();
    scanNow(app);
    settle(6.09);
    EXPECT_TRUE(tiler->window(b));
    settle(0.02);
    EXPECT_FALSE(tiler->window(b));

    uint32_t minimized = open(app, {0, 0, 300, 200}, {.minimized = true});
    scan(app);
    ASSERT_TRUE(tiler->window(minimized));
    // A missing minimized window is forgotten within 0.01 s, with no grace.
    desktop.setListed(minimized, false);
    scanNow(app);
    settle(0.01);
    EXPECT_FALSE(tiler->window(minimized));
}

TEST_F(TilerApply, KeepsWindowsOnOtherSpacesOrUnderMissionControlAndDoesNothingWithoutAChange) {
    store("currentSpace", 2);  // a save would write 0 over it
    // A scan that finds nothing new calls no onChange and writes no Space.
    scan(app);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(stored("currentSpace"), CFTypeRef(2));

    desktop.moveToSpaces(a, {desktop.addSpace(display)});
    desktop.setListed(a, false);
    double at = now();
    scan(app);
    // A window unlisted because it is on another Space is kept, and no rescan follows in 3 s.
    settle(3);
    EXPECT_TRUE(tiler->place(a));
    EXPECT_EQ(scans(app, at).size(), 1u);

    desktop.moveToSpaces(a, {desktop.currentSpace(display)});
    // While every window is shown in the overview, a scan keeps both windows tiled.
    desktop.showOverview(OverviewKind::allWindows, {a, b});
    settle(0.1);
    scan(app);
    settle(3);
    EXPECT_EQ(tiled(), (Ids{a, b}));
}

TEST_F(TilerApply, AdoptsTheWindowSummonWasWaitingFor) {
    uint32_t panel = open(app, {600, 300, 500, 400});
    // The summon waits up to 5 s for an editor window other than a and b; applying a reading with
    // the new panel ends the wait and adopts the panel.
    tiler->summonedArrival = SummonedArrival{"com.example.editor", {a, b}, now() + 5};
    WindowInfo reading{.id = panel,
                       .element = *desktop.windowElement(panel),
                       .frame = frameOf(panel),
                       .windowLike = true,
                       .resizable = true};
    tiler->apply({reading}, tiler->apps.at(app));
    EXPECT_FALSE(tiler->summonedArrival);
    EXPECT_TRUE(tiler->adopted.contains(panel));
    EXPECT_TRUE(tiler->requested.contains(panel));
}

TEST_F(TilerApply, AGhostIsRescannedOnceUnlessParkedSettlingElsewhereOrCovered) {
    // Makes one change, runs the ghost check, then returns the scans seen over the next 0.05 s.
    auto rescans = [&](auto change) {
        double at = now();
        change();
        tiler->checkForGhosts();
        settle(0.05);
        return scans(app, at);
    };
    desktop.setOrderedIn(a, false);
    Times once = rescans([] {});
    ASSERT_EQ(once.size(), 1u);
    EXPECT_NEAR(once[0], 0.03, 1e-9);
    // A second ghost in the same application still gives only one rescan.
    desktop.setOrderedIn(b, false);
    EXPECT_EQ(rescans([] {}).size(), 1u);
    desktop.setOrderedIn(b, true);

    // Each of these makes the ghost check skip the window: hidden, settling, on another Space, or
    // under the overview.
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

// Layouts of displays no longer used go into the main display's, as many columns as its width allows.
TEST_F(TilerScans, FoldsInactiveDisplaysIntoTheMainOneAndRemembersTheirLayouts) {
    addDisplay({2560, 0, 1920, 1080});
    make();
    tiler->displays = Display::current();
    const std::string side = displayAt(1).uuid;
    tiler->useAllDisplays = false;
    // One empty entry stands for a layout of space 0.
    tiler->departed[side] = {std::nullopt};  // from a time of fewer Workspaces
    struct Case {
        CGFloat width;
        Ids windows;
        size_t columns;
    };
    // Three fold cases: at 2560 pt all three columns stay, at 799 pt they fold into one, and at
    // 4000 pt six windows fit in four columns; no window is lost.
    for (const Case& c :
         {Case{2560, {1, 2, 3}, 3}, Case{799, {1, 2, 3}, 1}, Case{4000, {1, 2, 3, 4, 5, 6}, 4}}) {
        tiler->displays[0].visible.size.width = c.width;
        // Layouts are cleared in every Space, so each case starts empty.
        for (auto& layouts : tiler->spaces) layouts.clear();
        Layout folded;
        for (uint32_t id : c.windows) folded.columns.emplace_back(Ids{id});
        tiler->storeLayout(2, side, folded);
        tiler->storeLayout(1, side, Layout({Column({9})}));
        tiler->mergeInactiveDisplays();
        EXPECT_EQ(tiler->layoutAt(2, uuid())->columns.size(), c.columns) << c.width;
        EXPECT_EQ(tiler->layoutAt(2, uuid())->windows().size(), c.windows.size());
        EXPECT_FALSE(tiler->layoutAt(2, side));
        // Both folded layouts are remembered for the side display, indexed by Space, next to the
        // existing empty entry.
        ASSERT_EQ(tiler->departed.at(side).size(), 3u);
        EXPECT_EQ(tiler->departed.at(side)[2], folded);
        EXPECT_EQ(tiler->departed.at(side)[1], Layout({Column({9})}));
    }
}
