#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "CorvalenWM/Tiler.h"
#include "ScannedDesktop.h"

using namespace corvalen;

namespace {

// 50 windows of five applications tiled over three displays and three Workspaces, all
// at their tiles: the current Workspace shown, the others parked.
struct TiledDesktop : ScannedDesktop {
    TiledDesktop() : ScannedDesktop({{0, 0, 2560, 1440}, {2560, 360, 1920, 1080}, {-1440, 540, 1440, 900}}) {
        tile([](int index) { return BenchmarkTile{size_t(index % 3), index / 3 % 3}; });
    }
};

}  // namespace

// Target: at most one read of the displays (BM_DisplayCurrent4) and six frame
// computations of 16 windows (framesOf/16): nothing moves.
static void BM_TilerRelayout50AtTheirTiles(benchmark::State& state) {
    TiledDesktop desktop;
    for (auto _ : state) desktop.tiler->relayout(false);
    state.counters["windows"] = static_cast<double>(desktop.tiler->windows.size());
}
BENCHMARK(BM_TilerRelayout50AtTheirTiles);

// Every window is sent again (no target to skip on): twice the above at most. Clearing
// the 50 targets is counted too; the animator's own queue, which carries the moves out,
// is drained outside the timing every 64 passes.
static void BM_TilerRelayout50AllMoving(benchmark::State& state) {
    TiledDesktop desktop;
    int64_t passes = 0;
    for (auto _ : state) {
        for (const auto& [id, window] : desktop.tiler->windows) {
            window->target.reset();
            window->hidden = false;
        }
        desktop.tiler->relayout(false);
        if (++passes % 64 == 0) {
            state.PauseTiming();
            desktop.platform.dispatch.advance(2);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_TilerRelayout50AllMoving);

// Target: under 1 ms.
static void BM_TilerPersist50(benchmark::State& state) {
    TiledDesktop desktop;
    for (auto _ : state) desktop.tiler->persist();
}
BENCHMARK(BM_TilerPersist50);

namespace {

// 16 windows of one application in one arrangement on a 2560 × 1440 display, at their
// tiles, with a drag of the first window's right edge begun.
struct DraggedArrangement {
    TestPlatform platform;
    Desktop desktop;
    std::shared_ptr<Tiler> tiler;
    uint32_t grabbed = 0;

    DraggedArrangement() {
        desktop.addDisplay({.frame = {0, 0, 2560, 1440}});
        int32_t pid = desktop.launch({.bundleID = "com.example.editor"});
        for (int w = 0; w < 16; ++w) desktop.openWindow(pid, {.frame = {40.0 * w, 30, 800, 600}});
        tiler = Tiler::make();
        tiler->enabled = true;
        tiler->displays = Display::current();
        tiler->apps[pid] = std::make_shared<AppHandle>(pid, "com.example.editor");
        tiler->scheduleScan(tiler->apps[pid], {0});
        platform.dispatch.advance(2);
        for (auto& layouts : tiler->spaces) layouts.clear();
        const Display& display = tiler->displays.front();
        Layout layout;
        for (const auto& [id, window] : tiler->windows) {
            std::vector<uint32_t> ids = layout.windows();
            layout.insert(id, ids.empty() ? std::nullopt : std::optional(ids.back()),
                          Tiler::columnLimit(display), tiler->limits, Tiler::room(display));
        }
        grabbed = layout.columns.front().windows.front();
        tiler->storeLayout(0, display.uuid, std::move(layout));
        tiler->relayout(false);
        platform.dispatch.advance(2);
        tiler->arrangementDrag(
            ArrangementDragEvent::began(grabbed, {Layout::Handle::Side::high, std::nullopt}));
    }
    const Layout& layout() const { return *tiler->layoutAt(0, tiler->displays.front().uuid); }
    CGPoint pointer(int64_t step) const { return {700.0 + static_cast<double>(step % 200), 700}; }
};

}  // namespace

// The baseline of the live drag's target, in the same run: frames of the 16 windows.
static void BM_TilerFramesOf16(benchmark::State& state) {
    DraggedArrangement drag;
    const Layout& layout = drag.layout();
    for (auto _ : state)
        benchmark::DoNotOptimize(layout.frames(drag.tiler->displays.front().visible, Tiler::gap, {}));
}
BENCHMARK(BM_TilerFramesOf16);

// Target: at most 20 × BM_TilerFramesOf16. One pointer move of a drag: the layout dragged
// from its start, its frames, and 16 hand-offs to moveLive while every window's write is
// still under way (the frames wait, newest only), as during a drag.
static void BM_TilerLiveDragMoved16(benchmark::State& state) {
    DraggedArrangement drag;
    int64_t step = 0;
    drag.tiler->arrangementDrag(ArrangementDragEvent::moved(drag.pointer(step++)));
    for (auto _ : state) drag.tiler->arrangementDrag(ArrangementDragEvent::moved(drag.pointer(step++)));
    state.counters["waiting"] = static_cast<double>(drag.tiler->liveTargets.size());
}
BENCHMARK(BM_TilerLiveDragMoved16);

// The same with no write under way: each hand-off submits a write to the window's queue.
// The writes themselves run outside the timing.
static void BM_TilerLiveDragMoved16Writing(benchmark::State& state) {
    DraggedArrangement drag;
    int64_t step = 0;
    for (auto _ : state) {
        drag.tiler->arrangementDrag(ArrangementDragEvent::moved(drag.pointer(step++)));
        state.PauseTiming();
        drag.platform.dispatch.advance(0.01);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TilerLiveDragMoved16Writing);
