#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "CorvalenWM/AX.h"
#include "CorvalenWM/Tiler.h"
#include "ScannedDesktop.h"

using namespace corvalen;

namespace {

// 50 windows of five applications tiled over two displays and three Workspaces, tiling
// past its first scan, and one new document of the first application, read already.
// Its application has no observer, so no registration is timed.
struct ArrivingDesktop : ScannedDesktop {
    std::shared_ptr<AppHandle> app;
    std::optional<WindowInfo> arrival;
    WindowNumbers onScreen;
    std::set<int64_t> shown;

    ArrivingDesktop() : ScannedDesktop({{0, 0, 2560, 1440}, {2560, 360, 1920, 1080}}) {
        tile([](int index) { return BenchmarkTile{size_t(index % 2), index / 2 % 3}; });
        tiler->initialScanDone = true;

        app = tiler->apps.begin()->second;
        uint32_t id = desktop.openWindow(app->pid, {.frame = {300, 200, 800, 600}});
        app->queue.async(
            [this, element = *desktop.windowElement(id)] { arrival = Tiler::readWindow(element, *app); });
        platform.dispatch.advance(0);
        onScreen = onScreenWindowIDs();
        shown = shownSpaces();
    }

    // The desktop as it was before the document arrived, its moves done.
    void undo(bool relayout) {
        tiler->enabled = false;  // nothing for the quit memory
        tiler->forget(arrival->id, false);
        tiler->enabled = true;
        if (relayout) tiler->relayout(false);
        platform.dispatch.advance(2);
    }
};

}  // namespace

// Target: at most half of BM_AnimatorTick50.
static void BM_TilerConsiderNewWindow50(benchmark::State& state) {
    ArrivingDesktop scene;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            scene.tiler->consider(*scene.arrival, scene.app, scene.onScreen, scene.shown));
        state.PauseTiming();
        scene.undo(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TilerConsiderNewWindow50);

// The whole main-thread cost of an arrival that changes a layout: deciding, laying out
// (its neighbours make room) and saving. Target: at most 3 x BM_AnimatorTick50.
static void BM_TilerArrivalWithRelayoutAndPersist50(benchmark::State& state) {
    ArrivingDesktop scene;
    for (auto _ : state) {
        scene.tiler->consider(*scene.arrival, scene.app, scene.onScreen, scene.shown);
        scene.tiler->relayout(true);
        scene.tiler->persist();
        state.PauseTiming();
        scene.undo(true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TilerArrivalWithRelayoutAndPersist50);
