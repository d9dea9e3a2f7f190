#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>

#include "CorvalenWM/AX.h"
#include "CorvalenWM/Tiler.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;

namespace {

constexpr double frameTime = 16'666'666e-9;

// `count` windows of five applications that answer at once, each scanned and tiled by
// the tiler on one 2560 x 1440 display, tiling past its first scan.
struct TiledDesktop {
    TestPlatform platform;
    Desktop desktop;
    std::shared_ptr<Tiler> tiler;

    explicit TiledDesktop(int count) {
        desktop.addDisplay({.frame = {0, 0, 2560, 1440}});
        tiler = Tiler::make();
        tiler->enabled = true;
        tiler->displays = Display::current();
        for (int a = 0; a < 5; ++a) {
            std::string bundleID = "com.example.app" + std::to_string(a);
            int32_t pid = desktop.launch({.bundleID = bundleID});
            for (int w = 0; w < count / 5; ++w)
                desktop.openWindow(pid, {.frame = {10.0 * w, 30.0 + 20 * a, 800, 600}});
            tiler->apps[pid] = std::make_shared<AppHandle>(pid, bundleID);
            tiler->scheduleScan(tiler->apps[pid], {0});
        }
        platform.dispatch.advance(2);
        tiler->initialScanDone = true;
    }

    // The windows spread over Workspaces 1 and 2, one in every `parkedEvery` in Workspace 2.
    void spread(int parkedEvery) {
        const Display& display = tiler->displays.front();
        for (auto& layouts : tiler->spaces) layouts.clear();
        int index = 0;
        for (const auto& [id, window] : tiler->windows) {
            int space = index++ % parkedEvery == 0 ? 1 : 0;
            Layout layout = tiler->layoutOrEmpty(space, display.uuid);
            std::vector<uint32_t> ids = layout.windows();
            layout.insert(id, ids.empty() ? std::nullopt : std::optional(ids.back()),
                          Tiler::columnLimit(display), tiler->limits, Tiler::room(display));
            tiler->storeLayout(space, display.uuid, std::move(layout));
        }
        tiler->relayout(false);
        platform.dispatch.advance(2);
    }
};

// 25 windows in each of two Workspaces; the animator's reports are counted.
struct SwitchingDesktop : TiledDesktop {
    int reports = 0;

    SwitchingDesktop() : TiledDesktop(50) {
        spread(2);
        auto settled = tiler->animator->onSettled;
        tiler->animator->onSettled = [this, settled](uint32_t id, std::optional<CGRect> frame, bool arrived) {
            ++reports;
            settled(id, frame, arrived);
        };
    }
    void switchOver() { tiler->switchSpace(1 - tiler->currentSpace, std::nullopt); }
    void untilSettled() {
        while (reports < 50) platform.dispatch.advance(frameTime);
        reports = 0;
        platform.dispatch.advance(1);  // the focus ring's read-back and fade
    }
};

}  // namespace

// The call alone, on the main thread: relayout of 50 moves, saving, focus and ring, badge.
// Target: at most 8 x BM_AnimatorTick50.
static void BM_TilerSwitchSpace25(benchmark::State& state) {
    SwitchingDesktop scene;
    for (auto _ : state) {
        scene.switchOver();
        state.PauseTiming();
        scene.untilSettled();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TilerSwitchSpace25);

// The switch until the animator has reported all 50 moves, through the deterministic
// executor. Target: at most 15 x BM_AnimatorTick50.
static void BM_TilerSwitchSpaceUntilSettled25(benchmark::State& state) {
    SwitchingDesktop scene;
    for (auto _ : state) {
        scene.switchOver();
        while (scene.reports < 50) scene.platform.dispatch.advance(frameTime);
        state.PauseTiming();
        scene.untilSettled();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TilerSwitchSpaceUntilSettled25);

// The ghost check's repairs over 200 managed windows, 50 of them parked and none astray:
// the on-screen bounds read once, every window looked at. Target: at most
// 1.5 x BM_WindowListCopyWindowInfo200.
static void BM_TilerStraysAndUntiled200(benchmark::State& state) {
    TiledDesktop scene(200);
    scene.spread(4);
    const std::set<uint32_t> onScreen = onScreenWindowIDs();
    for (auto _ : state) {
        scene.tiler->reparkStrays();
        scene.tiler->rescanUntiled(onScreen);
    }
}
BENCHMARK(BM_TilerStraysAndUntiled200);
