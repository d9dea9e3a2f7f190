#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "CorvalenWM/AX.h"
#include "CorvalenWM/Tiler.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/Clock.h"
#include "ScannedDesktop.h"

using namespace corvalen;

namespace {

// 50 windows of five applications tiled over two displays and three Workspaces, tiling
// past its first scan, five windows planned on the main display a moment ago and not
// tiled yet, and one new document of the first application, read already.
struct PlanningDesktop : ScannedDesktop {
    std::shared_ptr<AppHandle> app;
    std::optional<WindowInfo> arrival;

    PlanningDesktop() : ScannedDesktop({{0, 0, 2560, 1440}, {2560, 360, 1920, 1080}}) {
        tile([](int index) { return BenchmarkTile{size_t(index % 2), index / 2 % 3}; });
        tiler->initialScanDone = true;

        const std::string main = tiler->displays.front().uuid;
        for (uint32_t planned = 0; planned < 5; ++planned)
            tiler->prePlaced[0xFFF0 + planned] = {main, CACurrentMediaTime() - 0.1 * planned};
        app = tiler->apps.begin()->second;
        uint32_t id = desktop.openWindow(app->pid, {.frame = {300, 200, 800, 600}});
        app->queue.async(
            [this, element = *desktop.windowElement(id)] { arrival = Tiler::readWindow(element, *app); });
        platform.dispatch.advance(0);
    }
};

// One application on a 2560 x 1440 display, tiling, its observer attached.
struct BurstingDesktop {
    TestPlatform platform;
    Desktop desktop;
    std::shared_ptr<Tiler> tiler;
    int32_t pid = 0;
    int changes = 0;

    BurstingDesktop() {
        TimeBackLedger::resetShared();
        desktop.addDisplay({.frame = {0, 0, 2560, 1440}});
        pid = desktop.launch({.bundleID = "com.example.editor"});
        tiler = Tiler::make();
        tiler->start();
        platform.dispatch.advance(2);
        tiler->onChange = [this] { ++changes; };
    }
    ~BurstingDesktop() { TimeBackLedger::resetShared(); }
};

}  // namespace

// Ten windows 30 ms apart, from the first creation until the burst's end has laid them
// out and saved. Target: at most 40 x BM_AnimatorTick50.
static void BM_TilerBurstOf10(benchmark::State& state) {
    std::vector<WindowSpec> windows(10, WindowSpec{.frame = {300, 200, 800, 600}});
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<BurstingDesktop>();
        state.ResumeTiming();
        scene->desktop.openWindows(scene->pid, windows, 0.03);
        // The first window's own scan lays it out; the burst's end is the second layout.
        while (scene->changes < 2) scene->platform.dispatch.advance(0.001);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TilerBurstOf10);

// Target: at most a quarter of BM_AnimatorTick50.
static void BM_TilerPlannedFrame50With5PrePlaced(benchmark::State& state) {
    PlanningDesktop scene;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.tiler->plannedFrame(*scene.arrival, scene.app));
        scene.tiler->prePlaced.erase(scene.arrival->id);
    }
}
BENCHMARK(BM_TilerPlannedFrame50With5PrePlaced);
