#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "CorvalenWM/Tiler.h"
#include "ScannedDesktop.h"

using namespace corvalen;

namespace {

// 50 windows of five applications: 15 tiled on each of two displays in the current
// Workspace, 20 parked in the other two. The frontmost application answers at once
// and its focused window is tiled, stacked in a column of the first display.
struct CommandDesktop : ScannedDesktop {
    CommandDesktop() : ScannedDesktop({{0, 0, 2560, 1440}, {2560, 360, 1920, 1080}}) {
        tile([](int index) { return BenchmarkTile{size_t(index % 2), index < 30 ? 0 : 1 + index % 2}; });
        // The focus: the last window of the first display's middle column.
        uint32_t focused = tiler->layoutAt(0, tiler->displays[0].uuid)->columns.at(1).windows.back();
        desktop.activate(tiler->windows.at(focused)->app()->pid);
        desktop.focus(focused);
    }
};

}  // namespace

// Target: under 100 µs, about 25 frame computations of 64 windows. One key press up
// to the batch handed to the animator: `perform` (with the ghost check every key runs
// first, measured apart below), the focus asked of the frontmost application on its
// queue, the move and the relayout, timed until relayout reports its change. The save,
// the log line and the ring follow outside the timing, as do the animation frames. The
// moves alternate left and right, so the layout goes back and forth between two shapes.
static void BM_KeyCommandMove50(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    CommandDesktop desktop;
    Clock::time_point handedOver;
    desktop.tiler->onChange = [&handedOver] { handedOver = Clock::now(); };
    int64_t presses = 0;
    for (auto _ : state) {
        Clock::time_point pressed = Clock::now();
        desktop.tiler->perform(KeyAction::move(presses % 2 == 0 ? Direction::left : Direction::right));
        desktop.platform.dispatch.advance(0);
        state.SetIterationTime(std::chrono::duration<double>(handedOver - pressed).count());
        if (++presses % 64 == 0) desktop.platform.dispatch.advance(2);
    }
    // Every press moved the window: one "move" line each.
    int64_t moved = 0;
    for (const std::string& line : desktop.platform.log.messages("tiler"))
        moved += line.starts_with("move ") ? 1 : 0;
    state.counters["moved"] = static_cast<double>(moved) / static_cast<double>(std::max<int64_t>(presses, 1));
}
BENCHMARK(BM_KeyCommandMove50)->UseManualTime();

// Measured apart: the save each move makes after its relayout, and the ghost check
// every key runs first (the window server's list of the 50 windows).
static void BM_KeyCommandMove50Persist(benchmark::State& state) {
    CommandDesktop desktop;
    for (auto _ : state) desktop.tiler->persist();
}
BENCHMARK(BM_KeyCommandMove50Persist);

static void BM_KeyCommandMove50GhostCheck(benchmark::State& state) {
    CommandDesktop desktop;
    for (auto _ : state) desktop.tiler->checkForGhosts();
}
BENCHMARK(BM_KeyCommandMove50GhostCheck);
