// Under the real executor, and once more under ThreadSanitizer (labelled "threads" in
// Tests/CMakeLists.txt): the live writes of a drag and the reveal cross the main thread,
// the windows' queues and the animator's.

#include <gtest/gtest.h>

#include <memory>

#include "CorvalenWM/Tiler.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/MemoryDefaults.h"
#include "Platform/Controls/RealDispatch.h"
#include "Platform/Controls/RecordedLog.h"

using namespace corvalen;

namespace {

// Runs the tiler on the real dispatch executor instead of simulated time, so every wait is bounded
// by runMainUntil and a predicate.
struct TilerOnThreads : ::testing::Test {
    RealDispatch dispatch;
    MemoryDefaults defaults;
    RecordedLog log;
    Desktop desktop;
    std::shared_ptr<Tiler> tiler;
    std::vector<uint32_t> ids;

    // Three windows of one application in three columns, at their tiles.
    void SetUp() override {
        desktop.addDisplay({.frame = {0, 0, 2400, 1400}});
        // The 2 ms latency keeps window writes in flight across queues while the main thread goes
        // on.
        int32_t pid = desktop.launch({.bundleID = "com.example.editor", .latency = 0.002});
        for (int i = 0; i < 3; ++i)
            ids.push_back(desktop.openWindow(pid, {.frame = {100.0 * i, 100, 800, 600}}));
        // The tiler is wired by hand: enabled, given the current displays and an app handle, then
        // scanned; SetUp fails if the main queue never sees all three windows.
        tiler = Tiler::make();
        tiler->enabled = true;
        tiler->displays = Display::current();
        tiler->apps[pid] = std::make_shared<AppHandle>(pid, "com.example.editor");
        tiler->scheduleScan(tiler->apps[pid], {0});
        ASSERT_TRUE(dispatch.runMainUntil([&] { return tiler->windows.size() == ids.size(); }));
        Layout layout;
        // Each window leaves whatever layout the scan gave it and gets its own column, so the
        // stored layout has three one-window columns.
        for (uint32_t id : ids) {
            tiler->removeFromLayouts(id);
            layout.columns.emplace_back(std::vector<uint32_t>{id});
        }
        tiler->storeLayout(0, uuid(), layout);
        tiler->relayout(false);
        ASSERT_TRUE(dispatch.runMainUntil([&] { return atTheirTiles(); }));
    }
    const std::string& uuid() const { return tiler->displays.at(0).uuid; }
    // True only when every window in visibleFrames() sits exactly at its tile on the simulated
    // desktop.
    bool atTheirTiles() const {
        for (const auto& [id, tile] : tiler->visibleFrames())
            if (desktop.frame(id) != tile) return false;
        return true;
    }
};

}  // namespace

TEST_F(TilerOnThreads, ADragEndsWithEveryWindowOnItsCommittedTile) {
    using Side = Layout::Handle::Side;
    Layout::Handle edge{Side::high, std::nullopt};
    tiler->arrangementDrag(ArrangementDragEvent::began(ids[0], edge));
    // 40 moves 10 pt apart, from x 850 to 1240, each followed by 4 ms of main-queue work, so live
    // writes interleave with the next move.
    for (int step = 0; step < 40; ++step) {
        tiler->arrangementDrag(ArrangementDragEvent::moved({850.0 + 10 * step, 700}));
        dispatch.runMainUntil([] { return false; }, 0.004);
    }
    // The expected layout is computed from the same end point, gap and limits before ended commits
    // the drag, so the two can be compared after.
    Layout expected = *tiler->layoutAt(0, uuid())->dragged(
        ids[0], edge, {1300, 700}, tiler->displays[0].visible, Tiler::gap, tiler->limits);
    tiler->arrangementDrag(ArrangementDragEvent::ended({1300, 700}));
    ASSERT_TRUE(dispatch.runMainUntil([&] { return tiler->liveMoving.empty() && atTheirTiles(); }));
    dispatch.runMainUntil([] { return false; }, 0.3);  // time for a stray write
    EXPECT_EQ(*tiler->layoutAt(0, uuid()), expected);
    EXPECT_TRUE(atTheirTiles());
}

TEST_F(TilerOnThreads, QuittingWaitsOnTheMainThreadForTheWindowsBack) {
    // Moving the middle window alone onto Workspace 2 makes the relayout park it at the hiding
    // spot.
    Layout alone({Column({ids[1]})});
    tiler->removeFromLayouts(ids[1]);
    tiler->storeLayout(1, uuid(), alone);
    tiler->relayout(false);
    CGPoint spot = Display::hidingSpot(tiler->displays);
    // Revealed while the park may still be on its way.
    dispatch.runMainUntil([] { return false; }, 0.002);
    auto revealed = tiler->revealHiddenWindows();
    // The reveal hands back something to wait on, and it must finish within Tiler::revealWait.
    ASSERT_EQ(revealed.wait(DispatchTime::now() + Tiler::revealWait), DispatchTimeoutResult::success);
    CGRect frame = desktop.frame(ids[1]);
    // The window must have left the hiding spot, with its centre inside the display's visible
    // area.
    EXPECT_NE(frame.origin, spot);
    EXPECT_TRUE(tiler->displays[0].visible.contains(CGPoint{frame.midX(), frame.midY()}));
}
