#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "CorvalenWM/Tiler.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;

namespace {

// 50 windows of five applications tiled over three displays and three Workspaces, all
// at their tiles: the current Workspace shown, the others parked.
struct TiledDesktop {
    TestPlatform platform;
    Desktop desktop;
    std::shared_ptr<Tiler> tiler;

    TiledDesktop() {
        desktop.addDisplay({.frame = {0, 0, 2560, 1440}});
        desktop.addDisplay({.frame = {2560, 360, 1920, 1080}});
        desktop.addDisplay({.frame = {-1440, 540, 1440, 900}});
        tiler = Tiler::make();
        tiler->enabled = true;
        tiler->displays = Display::current();
        for (int a = 0; a < 5; ++a) {
            std::string bundleID = "com.example.app" + std::to_string(a);
            int32_t pid = desktop.launch({.bundleID = bundleID});
            for (int w = 0; w < 10; ++w)
                desktop.openWindow(pid, {.frame = {40.0 * w, 30.0 + 20 * a, 800, 600}});
            tiler->apps[pid] = std::make_shared<AppHandle>(pid, bundleID);
            tiler->scheduleScan(tiler->apps[pid], {0});
        }
        platform.dispatch.advance(2);
        for (auto& layouts : tiler->spaces) layouts.clear();
        int index = 0;
        for (const auto& [id, window] : tiler->windows) {
            const Display& display = tiler->displays[static_cast<size_t>(index % 3)];
            int space = index / 3 % 3;
            Layout layout = tiler->layoutOrEmpty(space, display.uuid);
            std::vector<uint32_t> ids = layout.windows();
            layout.insert(id, ids.empty() ? std::nullopt : std::optional(ids.back()),
                          Tiler::columnLimit(display), tiler->limits, Tiler::room(display));
            tiler->storeLayout(space, display.uuid, std::move(layout));
            ++index;
        }
        tiler->relayout(false);
        platform.dispatch.advance(2);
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
