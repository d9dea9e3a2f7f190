#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>

#include "CorvalenWM/AX.h"
#include "CorvalenWM/Tiler.h"
#include "ScannedDesktop.h"

using namespace corvalen;

namespace {

constexpr double frameTime = 16'666'666e-9;

// `count` windows on one 2560 x 1440 display, tiling past its first scan.
struct TiledDesktop : ScannedDesktop {
    explicit TiledDesktop(int count) : ScannedDesktop({{0, 0, 2560, 1440}}, count) {
        tiler->initialScanDone = true;
    }

    // The windows spread over Workspaces 1 and 2, one in every `parkedEvery` in Workspace 2.
    void spread(int parkedEvery) {
        tile([parkedEvery](int index) { return BenchmarkTile{0, index % parkedEvery == 0 ? 1 : 0}; });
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
// the on-screen bounds read once, every window looked at. Target: under 150 µs, at most
// 100 x BM_TilerFramesOf16.
static void BM_TilerStraysAndUntiled200(benchmark::State& state) {
    TiledDesktop scene(200);
    scene.spread(4);
    const WindowNumbers onScreen = onScreenWindowIDs();
    for (auto _ : state) {
        scene.tiler->reparkStrays(OnScreenList());
        scene.tiler->rescanUntiled(onScreen);
    }
}
BENCHMARK(BM_TilerStraysAndUntiled200);
