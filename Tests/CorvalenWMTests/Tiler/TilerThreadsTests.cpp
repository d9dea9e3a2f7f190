// Under the real executor, and once more under ThreadSanitizer (labelled "threads" in
// Tests/CMakeLists.txt): the live writes of a drag and the reveal cross the main thread,
// the windows' queues and the animator's.

#include <gtest/gtest.h>

#include "CorvalenWM/Tiler.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/MemoryDefaults.h"
#include "Platform/Controls/RealDispatch.h"
#include "Platform/Controls/RecordedLog.h"

using namespace corvalen;

TEST(TilerDragAndRevealOnThreads, ADragEndsOnItsTilesAndQuittingWaitsForParkedWindows) {
    RealDispatch dispatch;
    MemoryDefaults defaults;
    RecordedLog log;
    Desktop desktop;
    desktop.addDisplay({.frame = {0, 0, 2400, 1400}});
    int32_t pid = desktop.launch({.bundleID = "com.example.editor", .latency = 0.002});
    std::vector<uint32_t> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(desktop.openWindow(pid, {.frame = {100.0 * i, 100, 800, 600}}));
    auto tiler = Tiler::make();
    tiler->enabled = true;
    tiler->displays = Display::current();
    const Display display = tiler->displays.at(0);
    // The application is registered by hand and scanned for Workspace 0; the wait ends once all
    // three windows are tracked.
    tiler->apps[pid] = std::make_shared<AppHandle>(pid, "com.example.editor");
    tiler->scheduleScan(tiler->apps[pid], {0});
    ASSERT_TRUE(dispatch.runMainUntil([&] { return tiler->windows.size() == ids.size(); }));
    tiler->spaces[0].clear();
    tiler->storeLayout(0, display.uuid, Layout({Column({ids[0]}), Column({ids[1]}), Column({ids[2]})}));
    tiler->relayout(false);
    // Writes land on the windows' queues, so the test polls the desktop until every visible tile
    // is the window's real frame.
    auto atTheirTiles = [&] {
        for (const auto& [id, tile] : tiler->visibleFrames())
            if (desktop.frame(id) != tile) return false;
        return true;
    };
    ASSERT_TRUE(dispatch.runMainUntil(atTheirTiles));

    Layout::Handle edge{Layout::Handle::Side::high, std::nullopt};
    tiler->arrangementDrag(ArrangementDragEvent::began(ids[0], edge));
    // 40 moves, 4 ms apart, against a 2 ms application, so new writes are queued while earlier
    // ones are still being applied.
    for (int step = 0; step < 40; ++step) {
        tiler->arrangementDrag(ArrangementDragEvent::moved({850.0 + 10 * step, 700}));
        dispatch.runMainUntil([] { return false; }, 0.004);
    }
    // The expected layout is taken before the drag ends, from the end point the drag is given.
    Layout expected = *tiler->layoutAt(0, display.uuid)
                           ->dragged(ids[0], edge, {1300, 700}, display.visible, Tiler::gap, {});
    tiler->arrangementDrag(ArrangementDragEvent::ended({1300, 700}));
    // An empty liveMoving means no drag write is left in flight.
    ASSERT_TRUE(dispatch.runMainUntil([&] { return tiler->liveMoving.empty() && atTheirTiles(); }));
    dispatch.runMainUntil([] { return false; }, 0.3);  // time for a stray write
    EXPECT_EQ(*tiler->layoutAt(0, display.uuid), expected);
    EXPECT_TRUE(atTheirTiles());

    // Revealed while the park may still be on its way, waited for on the main thread.
    tiler->removeFromLayouts(ids[1]);
    tiler->storeLayout(1, display.uuid, Layout({Column({ids[1]})}));
    tiler->relayout(false);
    // About one application latency, so the park may not have landed when the reveal starts.
    dispatch.runMainUntil([] { return false; }, 0.002);
    ASSERT_EQ(tiler->revealHiddenWindows().wait(DispatchTime::now() + Tiler::revealWait),
              DispatchTimeoutResult::success);
    CGRect frame = desktop.frame(ids[1]);
    // A revealed window has its centre inside the display's visible area.
    EXPECT_TRUE(display.visible.contains(CGPoint{frame.midX(), frame.midY()}));
}
