#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CorvalenWM/Tiler.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;

namespace {

// 200 windows of 20 applications on one display, all on screen, as in
// BM_WindowListCopyWindowInfo200; the first `tiled` of them tiled in the current
// Workspace, the others managed but floating.
struct ScannedDesktop {
    TestPlatform platform;
    Desktop desktop;
    std::shared_ptr<Tiler> tiler = Tiler::make();

    explicit ScannedDesktop(int applications, int tiled) {
        desktop.addDisplay({});
        tiler->enabled = true;
        tiler->displays = Display::current();
        for (int a = 0; a < applications; ++a) {
            std::string bundleID = "com.example.app" + std::to_string(a);
            int32_t pid = desktop.launch({.bundleID = bundleID});
            for (int w = 0; w < 10; ++w) desktop.openWindow(pid, {.frame = {10.0 * w, 30.0 + a, 800, 600}});
            tiler->apps[pid] = std::make_shared<AppHandle>(pid, bundleID);
            tiler->scheduleScan(tiler->apps[pid], {0});
        }
        platform.dispatch.advance(1);
        Layout layout;
        int placed = 0;
        for (const auto& [id, window] : tiler->windows)
            if (placed++ < tiled) layout.columns.emplace_back(std::vector<uint32_t>{id});
        for (auto& layouts : tiler->spaces) layouts.clear();
        tiler->storeLayout(0, tiler->displays[0].uuid, std::move(layout));
        tiler->relayout(false);
        platform.dispatch.advance(2);
    }
};

}  // namespace

// Target: at most 1.5 x BM_WindowListCopyWindowInfo200 (the on-screen list it reads once).
static void BM_GhostCheck50Among200(benchmark::State& state) {
    ScannedDesktop scanned(20, 50);
    for (auto _ : state) scanned.tiler->checkForGhosts();
    state.counters["shown"] = static_cast<double>(scanned.tiler->visibleFrames().size());
}
BENCHMARK(BM_GhostCheck50Among200);

// One application's scan of its 10 windows, tiled, that changes nothing, applied among
// the 200. Target: at most 2 x BM_WindowListCopyWindowInfo200.
static void BM_ApplyUnchangedScanOf10(benchmark::State& state) {
    ScannedDesktop scanned(20, 10);
    std::shared_ptr<AppHandle> app = scanned.tiler->apps.begin()->second;
    std::vector<WindowInfo> readings;
    app->queue.sync([&] { readings = Tiler::readWindows(*app).value_or(std::vector<WindowInfo>{}); });
    for (auto _ : state) scanned.tiler->apply(readings, app);
    state.counters["readings"] = static_cast<double>(readings.size());
}
BENCHMARK(BM_ApplyUnchangedScanOf10);
