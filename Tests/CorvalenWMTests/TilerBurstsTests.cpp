#include <algorithm>

#include "CorvalenCore/Placeholder.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace corvalen {
inline void PrintTo(const CGRect& rect, std::ostream* out) {
    *out << "(" << rect.origin.x << ", " << rect.origin.y << ", " << rect.size.width << ", "
         << rect.size.height << ")";
}
}  // namespace corvalen

namespace {

// A 1440 x 900 display whose visible area is (0, 24, 1440, 876): one column, so a
// second window stacks under the first. `run` starts tiling as after the first scan.
struct TilerBursts : TilerFixture {
    uint32_t display = addDisplay({0, 0, 1440, 900});
    int32_t app = launch("com.example.editor");
    std::vector<double> relayouts;

    void run() {
        desktop.setVisibleFrame(display, CGRect{0, 0, 1440, 876});
        start();
        tiler->initialScanDone = true;
        tiler->onChange = [this] { relayouts.push_back(now()); };
    }
    // Tells the tiler of a new window, as the application's observer would.
    void announce(int32_t pid, uint32_t id) {
        tiler->windowCreated(*desktop.windowElement(id), tiler->apps.at(pid));
    }
    uint32_t create(int32_t pid, CGRect frame, WindowSpec spec = {}) {
        uint32_t id = open(pid, frame, spec);
        announce(pid, id);
        return id;
    }
    // Whether the window was written to after `since` and before its application's
    // next window scan: moved ahead of the scan that decides it.
    bool movedBeforeScan(int32_t pid, uint32_t id, double since) const {
        for (const AXCall& call : desktop.trail()) {
            if (call.time < since) continue;
            if (call.kind == AXCallKind::setAttribute && call.window == id) return true;
            if (call.pid == pid && call.kind == AXCallKind::copyAttribute && call.name == "AXWindows") return false;
        }
        return false;
    }
    // The frames written to the window, in order, pairing each position with the size after it.
    std::vector<CGRect> placements(uint32_t id) const {
        std::vector<CGRect> frames;
        std::optional<CGPoint> origin;
        for (const AXCall& call : desktop.writes(id)) {
            if (call.name == "AXPosition") origin = call.point();
            if (call.name == "AXSize" && origin) frames.push_back({*origin, *call.size()});
        }
        return frames;
    }
    // When the application's window list was read (its scans), in seconds after `since`.
    std::vector<double> scans(int32_t pid, double since) const {
        std::vector<double> times;
        for (const AXCall& call : desktop.trail())
            if (call.pid == pid && call.name == "AXWindows" && call.time >= since) times.push_back(call.time - since);
        return times;
    }
    std::string uuid() const { return Display::current().at(0).uuid; }
    CGRect visible() const { return Display::current().at(0).visible; }
    CGRect tileOf(uint32_t id) const { return tiler->visibleFrames().at(id); }
    long times(const std::string& line) const {
        auto lines = logged();
        return std::count(lines.begin(), lines.end(), line);
    }
    std::string line(uint32_t id, const std::string& what, const std::string& owner = "com.example.editor") const {
        return "window " + std::to_string(id) + " (" + owner + ") " + what;
    }
};

}  // namespace

TEST_F(TilerBursts, NewWindowsGoStraightToTheTilesTheyWillGet) {
    run();
    // A window already within 1.0 pt of its tile is left alone.
    Layout alone;
    alone.insert(1, std::nullopt, 1, {}, std::nullopt);
    CGRect tile = alone.frames(visible(), Tiler::gap, {}).at(1);
    double at = now();
    uint32_t there = create(app, {tile.minX() + 1, tile.minY() - 1, tile.width() + 1, tile.height()});
    settle(0);
    EXPECT_FALSE(movedBeforeScan(app, there, at));
    EXPECT_EQ(times(line(there, "goes straight to its tile")), 0);
    desktop.closeWindow(there);
    tiler->forget(there, false);
    tiler->spaces[0].clear();
    settle(1);  // no burst

    at = now();
    uint32_t lone = create(app, {300, 200, 600, 400});
    settle(1);
    EXPECT_TRUE(movedBeforeScan(app, lone, at));
    EXPECT_EQ(placements(lone).front(), tileOf(lone));
    EXPECT_EQ(times(line(lone, "goes straight to its tile")), 1);

    // Two applications' windows at once: the second is planned below the first, still
    // untiled, and gets exactly that tile.
    int32_t viewer = launch("com.example.viewer");
    track(viewer);
    at = now();
    uint32_t first = create(app, {300, 200, 600, 400}), second = create(viewer, {300, 200, 600, 400});
    settle(1);
    EXPECT_TRUE(movedBeforeScan(app, first, at) && movedBeforeScan(viewer, second, at));
    EXPECT_NE(placements(first).front(), placements(second).front());
    EXPECT_EQ(placements(second).front(), tileOf(second));
    EXPECT_EQ(frameOf(first), tileOf(first));
}

TEST_F(TilerBursts, NothingIsMovedAheadOfItsScanWhenItMustNotBe) {
    addDisplay({1440, 0, 1440, 900}, "Second");
    run();
    tiler->useAllDisplays = false;
    int32_t tabbed = launch("com.example.tabs"), hidden = launch("com.example.hidden"),
            floating = launch("com.apple.screencaptureui");
    for (int32_t pid : {tabbed, hidden, floating}) track(pid);
    open(tabbed, {100, 100, 600, 400}, {.tabs = 2});
    scan(tabbed);
    desktop.hide(hidden);
    settle(1);
    auto expectKept = [&](int32_t pid, uint32_t id) {
        double at = now();
        announce(pid, id);
        settle(0);
        EXPECT_FALSE(movedBeforeScan(pid, id, at)) << id;
        EXPECT_FALSE(tiler->prePlaced.contains(id)) << id;
        settle(1);  // no burst, no scan pending
    };
    desktop.mouseDown({700, 890});
    expectKept(app, open(app, {100, 100, 600, 400}));
    desktop.mouseUp({700, 890});
    expectKept(hidden, open(hidden, {100, 100, 600, 400}));
    expectKept(tabbed, open(tabbed, {100, 100, 600, 400}));
    expectKept(floating, open(floating, {100, 100, 600, 400}));
    expectKept(app, open(app, {1600, 100, 600, 400}));  // on the display that does not tile
    uint32_t saved = open(app, {100, 100, 600, 400});
    tiler->savedPlacement[saved] = {0, uuid()};
    expectKept(app, saved);
    uint32_t away = open(app, {100, 100, 600, 400});
    tiler->away.left(away, 0, uuid(), Layout({Column({away})}), AwayMemory::Why::outOfView, now());
    expectKept(app, away);
    double at = now();
    uint32_t plain = create(app, {100, 100, 600, 400});
    settle(0);
    EXPECT_TRUE(movedBeforeScan(app, plain, at));
}

TEST_F(TilerBursts, AWindowAwaitedByAPlaceholderIsPlannedIntoIt) {
    run();
    auto entry = std::make_shared<Tiler::Expected>(
        Tiler::Expected{Placeholder::id(0), "com.example.editor", app, {}, now(), now() + 8});
    tiler->expected.push_back(entry);
    tiler->storeLayout(0, uuid(), Layout({Column({open(app, {0, 30, 600, 400})}), Column({entry->id})}));
    CGRect placeholder = tiler->layoutAt(0, uuid())->frames(visible(), Tiler::gap, {}).at(entry->id);
    uint32_t awaited = create(app, {300, 200, 600, 400});
    settle(0);
    EXPECT_EQ(placements(awaited).front(), placeholder);
}

TEST_F(TilerBursts, BurstBookkeepingComparesStrictly) {
    run();
    auto after = [this](int32_t pid, double seconds) {
        settle(seconds);
        tiler->noteCreated(pid);
        return tiler->isBursting(pid);
    };
    after(1, 0);
    EXPECT_TRUE(after(1, 0.1199));
    after(2, 0);
    EXPECT_FALSE(after(2, 0.12));
    after(3, 0);
    EXPECT_FALSE(after(3, 0.1201));
    EXPECT_FALSE(tiler->burstSince.contains(2) || tiler->burstSince.contains(3));
    after(4, 0);
    after(4, 0.02);
    EXPECT_DOUBLE_EQ(tiler->burstWait(4), 0.05);  // not 0.03

    // Every 0.1 s: the burst goes on (wait 0.12 s) but counts for 0.6 s only.
    after(5, 0);
    for (int i = 1; i < 5; ++i) after(5, 0.1);
    EXPECT_TRUE(after(5, 0.1));  // 0.5 s after the first
    after(5, 0.1);
    EXPECT_FALSE(after(5, 0.1));  // 0.7 s after
    EXPECT_DOUBLE_EQ(tiler->burstWait(5), 0.12);
}

TEST_F(TilerBursts, OnlyDisplaysOtherThanTheMainOneAreUnmanaged) {
    addDisplay({1440, 0, 1440, 900}, "Second");
    run();
    EXPECT_FALSE(tiler->isOnUnmanagedDisplay({1600, 100, 400, 300}));
    tiler->useAllDisplays = false;
    EXPECT_TRUE(tiler->isOnUnmanagedDisplay({1600, 100, 400, 300}));
    EXPECT_TRUE(tiler->isOnUnmanagedDisplay({1240, 100, 400, 300}));   // centred on its left edge
    EXPECT_FALSE(tiler->isOnUnmanagedDisplay({2680, 100, 400, 300}));  // on its right edge: outside
    EXPECT_FALSE(tiler->isOnUnmanagedDisplay({100, 100, 400, 300}));
    EXPECT_FALSE(tiler->isOnUnmanagedDisplay({100, 2000, 400, 300}));  // on no display

    // A new tile that moves itself there is put back by its placement watch.
    uint32_t wanders = create(app, {100, 100, 600, 400});
    settle(0.3);
    CGRect tile = tileOf(wanders);
    desktop.moveWindow(wanders, {1600, 100, 600, 400});
    settle(1);
    EXPECT_EQ(frameOf(wanders), tile);
    EXPECT_EQ(times(line(wanders, "moved itself onto a display CorvalenWM doesn't tile; putting it back")), 1);
}

TEST_F(TilerBursts, NewWindowsAreScannedWhenTheyCanBeReadAndOnceTheyShow) {
    run();
    double at = now();
    create(app, {100, 100, 600, 400}, {.reportsNumber = false});
    settle(1);
    auto unreadable = scans(app, at);
    ASSERT_EQ(unreadable.size(), 2U);
    EXPECT_NEAR(unreadable[0], 0.03, 1e-6);
    EXPECT_NEAR(unreadable[1], 0.3, 1e-6);
    EXPECT_TRUE(tiler->lastCreated.empty());

    // Shown late: polled every 8 ms for 2 s, then every 50 ms; a dialog for 2 s only.
    auto shownAfter = [&](double seconds, WindowSpec spec) {
        settle(1);
        int32_t pid = launch("com.example.late");
        track(pid);
        spec.appearsAfter = seconds;
        double since = now();
        create(pid, {100, 100, 600, 400}, spec);
        settle(seconds + 1);
        std::vector<double> late;
        for (double time : scans(pid, since))
            if (time > 0.4 + 1e-6) late.push_back(time - seconds);
        return late;
    };
    WindowSpec dialog{.subrole = "AXDialog", .buttons = {.zoom = false}};
    EXPECT_EQ(shownAfter(1.9, dialog).size(), 1U);
    EXPECT_TRUE(shownAfter(2.1, dialog).empty());
    auto soon = shownAfter(1.0, {}), late = shownAfter(29.95, {});
    ASSERT_EQ(soon.size(), 1U);
    EXPECT_LE(soon[0], 0.008 + 1e-6);
    ASSERT_EQ(late.size(), 1U);
    EXPECT_LE(late[0], 0.05 + 1e-6);
    EXPECT_TRUE(shownAfter(30.1, {}).empty());
}

TEST_F(TilerBursts, ADialogInTheMiddleOfABurstLeavesItsCountAlone) {
    run();
    create(app, {100, 100, 600, 400});
    settle(0.05);
    create(app, {100, 100, 600, 400});
    settle(0.03);
    double last = tiler->lastCreated.at(app), pause = tiler->burstPause.at(app);
    uint32_t dialog = create(app, {100, 100, 400, 300}, {.subrole = "AXDialog", .buttons = {.zoom = false}});
    settle(0);
    EXPECT_EQ(tiler->lastCreated.at(app), last);
    EXPECT_EQ(tiler->burstPause.at(app), pause);
    EXPECT_TRUE(tiler->isBursting(app));
}
