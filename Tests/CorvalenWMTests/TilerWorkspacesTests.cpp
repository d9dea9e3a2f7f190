#include "TilerFixture.h"

#include "Platform/Dispatch/DispatchSemaphore.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

using Side = Layout::Handle::Side;

struct TilerWorkspaces : TilerFixture {
    const std::string& uuid(size_t display = 0) const { return displayAt(display).uuid; }
    bool tiled(uint32_t id) const {
        auto where = tiler->place(id);
        return where && where->space < tiler->spaceCount;
    }
    // Every shown window sits at its tile.
    void expectAtTheirTiles() const {
        for (const auto& [id, tile] : tiler->visibleFrames()) EXPECT_EQ(frameOf(id), tile) << id;
    }
    void ensureTracked(int32_t pid) {
        if (!tiler->apps.contains(pid)) track(pid);
    }
};

// A display whose visible area is (0, 25, 1440, 875), where a lone window's tile is
// (293, 196, 854, 534).
struct TilerReveal : TilerWorkspaces {
    uint32_t main = addDisplay({0, 0, 1440, 900}, "Main");
    int32_t app = launch("com.example.editor");

    void SetUp() override { desktop.setVisibleFrame(main, CGRect{0, 0, 1440, 875}); }

    // Parks the window as a lone window of Workspace `space` on the display with this
    // UUID, at `size`.
    void park(uint32_t id, int space, const std::string& display, CGSize size) {
        arrange(space, display, {{id}});
        tiler->windows.at(id)->target = CGRect{frameOf(id).origin, size};
    }
};

}  // namespace

TEST_F(TilerWorkspaces, FewerWorkspacesFoldIntoTheLastOnePerDisplayAndLoseNoWindow) {
    addDisplay({0, 0, 2560, 1440}, "A");
    addDisplay({2560, 0, 2560, 1440}, "B");
    int32_t app = launch("com.example.editor");
    std::vector<uint32_t> w;
    for (int i = 0; i < 8; ++i) w.push_back(open(app, {100.0 + 10 * i, 100, 800, 600}));
    store("workspaceCount", 5);
    start();
    std::vector<int> reported;
    int changes = 0;
    tiler->onSpaceCountChange = [&](int count) { reported.push_back(count); };
    tiler->onChange = [&] { ++changes; };

    arrange(2, uuid(0), {{w[0]}});
    arrange(3, uuid(0), {{w[1]}, {w[6]}});
    arrange(4, uuid(0), {{w[2]}});
    arrange(3, uuid(1), {{w[3]}});
    arrange(4, uuid(1), {{w[4]}});
    arrange(0, uuid(0), {{w[5]}, {w[7]}});
    tiler->lastFocused = {{0, w[5]}, {3, w[1]}, {4, w[2]}};
    tiler->currentSpace = 3;
    tiler->relayout(false);
    settle();
    // A drag on Workspace 4, ended once it is gone.
    tiler->arrangementDrag(ArrangementDragEvent::began(w[1], {Side::high, std::nullopt}));
    ASSERT_TRUE(tiler->arrangementDragState);
    tiler->arrangementDrag(ArrangementDragEvent::moved({900, 500}));
    // Windows remembered in Workspaces about to go: away, saved, relaunched (below).
    tiler->removeFromLayouts(w[5]);
    tiler->away.left(w[5], 4, uuid(0), Layout({Column({w[5]})}), AwayMemory::Why::outOfView, now());
    tiler->removeFromLayouts(w[7]);
    tiler->savedPlacement[w[7]] = {4, uuid(0)};
    tiler->currentSpace = 4;

    tiler->setSpaceCount(3);
    EXPECT_EQ(tiler->spaces.size(), 3u);
    EXPECT_EQ(tiler->currentSpace, 2);
    // Each after the last window already there, display by display.
    EXPECT_EQ(tiler->layoutAt(2, uuid(0))->windows(), (std::vector<uint32_t>{w[0], w[1], w[6], w[2]}));
    EXPECT_EQ(tiler->layoutAt(2, uuid(1))->windows(), (std::vector<uint32_t>{w[3], w[4]}));
    EXPECT_EQ(tiler->lastFocused, (std::map<int, uint32_t>{{0, w[5]}}));
    EXPECT_EQ(tiler->savedPlacement.at(w[7]), (Placement{2, uuid(0)}));
    EXPECT_EQ(reported, std::vector<int>{3});
    EXPECT_EQ(stored("workspaceCount"), CFTypeRef(3));
    EXPECT_EQ(logged().back(), "now 3 Workspaces");

    tiler->arrangementDrag(ArrangementDragEvent::ended({900, 500}));
    EXPECT_FALSE(tiler->arrangementDragState);
    int32_t again = launch("com.example.mail");
    tiler->quitMemory.quits["com.example.mail"] = {
        now(), {{.window = 1, .space = 3, .display = uuid(1), .frame = {2700, 100, 800, 600}}}};
    uint32_t relaunched = open(again, {2700, 100, 800, 600});
    ensureTracked(again);
    scan(again);
    scan(app);
    for (uint32_t id : w) EXPECT_TRUE(tiled(id)) << id;
    EXPECT_TRUE(tiled(relaunched));
    expectAtTheirTiles();

    // The count stays within 3 to 9; the same count changes nothing and tells no one.
    int before = changes;
    tiler->setSpaceCount(2);
    EXPECT_EQ(changes, before);
    tiler->setSpaceCount(12);
    EXPECT_EQ(tiler->spaceCount, 9);
    EXPECT_EQ(tiler->spaces.size(), 9u);
    EXPECT_EQ(reported, (std::vector<int>{3, 9}));
    // While stopped it stores, logs and tells, and lays nothing out.
    tiler->enabled = false;
    before = changes;
    tiler->setSpaceCount(4);
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(stored("workspaceCount"), CFTypeRef(4));
}

TEST_F(TilerReveal, ParkedWindowsComeBackCentredOnTheirTilesOrTheirDisplay) {
    addDisplay({1440, 0, 1920, 1080}, "Side");
    int32_t other = launch("com.example.viewer");
    uint32_t small = open(app, {100, 100, 800, 600}), large = open(app, {200, 100, 800, 600}),
             orphan = open(app, {300, 100, 800, 600}), hidden = open(other, {1500, 100, 600, 400});
    start();
    park(small, 1, uuid(), {1000, 700});
    park(large, 2, uuid(), {1600, 1000});
    park(orphan, 1, "a display that went", {500, 300});
    arrange(1, uuid(1), {{hidden}});
    tiler->currentSpace = 0;
    tiler->relayout(false);
    settle();
    // The user hid one: it left its layout, parked.
    tiler->removeFromLayouts(hidden);
    tiler->stashed[hidden] = now();
    tiler->persist();
    ASSERT_TRUE(stored("hiddenWindows"));
    for (uint32_t id : {small, large, orphan, hidden}) ASSERT_TRUE(isParked(id)) << id;

    tiler->revealHiddenWindows();
    settle();
    EXPECT_EQ(frameOf(small).origin, (CGPoint{220, 113}));
    EXPECT_EQ(frameOf(large).origin, (CGPoint{0, 25}));  // larger than the visible area
    // A layout whose display is gone is laid out on the first display.
    EXPECT_EQ(frameOf(orphan).origin, (CGPoint{470, 313}));
    // A stashed window comes back in the middle of the main display.
    CGSize hiddenSize = tiler->windows.at(hidden)->frame.size;
    EXPECT_EQ(frameOf(hidden).origin, (CGPoint{720 - hiddenSize.width / 2, 462.5 - hiddenSize.height / 2}));
    for (uint32_t id : {small, large, orphan, hidden}) EXPECT_FALSE(tiler->windows.at(id)->hidden);
    EXPECT_TRUE(tiler->stashed.empty());
    EXPECT_FALSE(stored("hiddenWindows"));
    EXPECT_TRUE(tiler->place(small));  // no layout loses a window
}

// The reveal goes through the animator after every earlier move: a park still trying
// again must not put the window back out of sight.
TEST_F(TilerReveal, ARevealOvertakesAParkThatIsStillTrying) {
    uint32_t slow = open(app, {100, 100, 800, 600}, {.quirks = {.writeDelay = 0.2}});
    start();
    park(slow, 1, uuid(), {1000, 700});
    tiler->relayout(false);
    settle(0.05);  // the park's first try missed; its retry is due at 0.1 s
    ASSERT_FALSE(isParked(slow));

    tiler->revealHiddenWindows();
    settle(2);
    EXPECT_EQ(frameOf(slow).origin, (CGPoint{220, 113}));
}

// Quitting waits for the windows to be back, at most `revealWait`, with the main thread
// blocked: the completion must not need it.
TEST_F(TilerReveal, QuittingWaitsForTheWindowsBackButNeverLongerThanTheLimit) {
    start();
    CGPoint spot = Display::hidingSpot(Display::current());
    uint32_t arriving = open(app, {spot.x, spot.y, 800, 600});
    auto handle =
        std::make_shared<WindowHandle>(arriving, *desktop.windowElement(arriving), tiler->apps.at(app));
    tiler->parkedOnArrival[arriving] = {handle, {800, 600}};

    double before = now();
    auto revealed = tiler->revealHiddenWindows();
    EXPECT_EQ(revealed.wait(DispatchTime::now() + Tiler::revealWait), DispatchTimeoutResult::success);
    EXPECT_EQ(frameOf(arriving).origin, (CGPoint{320, 162.5}));
    EXPECT_LT(now() - before, 0.1);
    EXPECT_TRUE(tiler->parkedOnArrival.empty());

    // An application that does not answer holds neither the call nor the quit for long.
    int32_t hung = launch("com.example.hung");
    uint32_t stuck = open(hung, {spot.x, spot.y, 800, 600});
    auto stuckHandle = std::make_shared<WindowHandle>(stuck, *desktop.windowElement(stuck), track(hung));
    tiler->parkedOnArrival[stuck] = {stuckHandle, {800, 600}};
    desktop.setHung(hung, true);
    before = now();
    revealed = tiler->revealHiddenWindows();
    EXPECT_EQ(now(), before);
    EXPECT_EQ(revealed.wait(DispatchTime::now() + Tiler::revealWait), DispatchTimeoutResult::timedOut);
    EXPECT_NEAR(now() - before, Tiler::revealWait, 0.01);
}
