#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CorvalenWM/Tiler.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;

namespace {

constexpr int appCount = 40;
constexpr int windowCount = 500;

// 500 managed windows of 40 applications on two displays: every other one a standard
// window tiled in one of three Workspaces, the rest dialogs that Summon cannot reach;
// the last 100 windows focused most recently, the focused one among them.
struct SummonDesktop {
    TestPlatform platform;
    Desktop desktop;
    std::shared_ptr<Tiler> tiler;
    std::vector<int32_t> pids;

    SummonDesktop() {
        desktop.addDisplay({.name = "Studio", .frame = {0, 0, 2560, 1440}});
        desktop.addDisplay({.name = "Side", .frame = {2560, 360, 1920, 1080}});
        tiler = Tiler::make();
        tiler->enabled = true;
        tiler->displays = Display::current();
        for (int a = 0; a < appCount; ++a) {
            std::string bundleID = "com.example.app" + std::to_string(a);
            int32_t pid = desktop.launch({.bundleID = bundleID, .name = "App " + std::to_string(a)});
            tiler->apps[pid] = std::make_shared<AppHandle>(pid, bundleID);
            pids.push_back(pid);
        }
        for (int w = 0; w < windowCount; ++w) {
            bool tiled = w % 2 == 0;
            int32_t pid = pids[static_cast<size_t>(w / 2 % appCount)];
            CGRect frame{20.0 * (w % 50), 30.0 + 10 * (w % 20), tiled ? 800.0 : 300.0, tiled ? 600.0 : 200.0};
            uint32_t id = desktop.openWindow(pid, {.frame = frame,
                                                   .title = "Document " + std::to_string(w),
                                                   .subrole = tiled ? "AXStandardWindow" : "AXDialog"});
            auto managed = tiler->registerWindow(
                {.id = id, .element = *desktop.windowElement(id), .frame = frame}, tiler->apps[pid]);
            managed->standard = tiled;
            managed->title = "Document " + std::to_string(w);
            if (!tiled) continue;
            const Display& display = tiler->displays[static_cast<size_t>(w / 2 % 2)];
            int space = w / 4 % 3;
            Layout layout = tiler->layoutOrEmpty(space, display.uuid);
            std::vector<uint32_t> ids = layout.windows();
            layout.insert(id, ids.empty() ? std::nullopt : std::optional(ids.back()),
                          Tiler::columnLimit(display), tiler->limits, Tiler::room(display));
            tiler->storeLayout(space, display.uuid, std::move(layout));
        }
        std::vector<uint32_t> all;
        for (const auto& [id, window] : tiler->windows) all.push_back(id);
        tiler->setFocusedID(all[all.size() - 50]);
        tiler->recentlyFocused.assign(all.rbegin(), all.rbegin() + 100);
        platform.dispatch.advance(1);
    }
};

}  // namespace

// Summon's list when it opens and after each titles refresh, the on-screen set already
// asked for this quarter second. Target: under 0.3 ms.
static void BM_OpenWindows500(benchmark::State& state) {
    SummonDesktop desktop;
    size_t listed = desktop.tiler->openWindows().size();
    for (auto _ : state) benchmark::DoNotOptimize(desktop.tiler->openWindows());
    state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_OpenWindows500);

// One application's reachable windows among the same 500, asked for up to eight
// applications a keystroke. Target: under 20 µs, at most 10 x BM_TilerFramesOf16.
static void BM_ReachableWindows500(benchmark::State& state) {
    SummonDesktop desktop;
    int32_t pid = desktop.pids[7];
    size_t reachable = desktop.tiler->reachableWindows(pid).size();
    for (auto _ : state) benchmark::DoNotOptimize(desktop.tiler->reachableWindows(pid));
    state.counters["reachable"] = static_cast<double>(reachable);
}
BENCHMARK(BM_ReachableWindows500);
