#include <benchmark/benchmark.h>

#include "CorvalenWM/Playground.h"
#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;

namespace {

// The guide's practice desk at its own size: five fake windows, four of them shown.
struct PracticeDesk {
    TestPlatform platform;
    std::shared_ptr<Playground> desk = Playground::make({0, 0, 816, 510});

    PracticeDesk() { desk->layoutSubtreeIfNeeded(); }
};

}  // namespace

// One move key on the practice desk: the layout engine's move, then every layer of the
// redraw inside one animated transaction. The moves alternate so that each one
// changes the arrangement.
void BM_PracticeHotkeyMove(benchmark::State& state) {
    PracticeDesk practice;
    bool left = true;
    for (auto _ : state) {
        practice.desk->perform(KeyAction::move(left ? Direction::left : Direction::right));
        left = !left;
    }
}
BENCHMARK(BM_PracticeHotkeyMove);

// The baseline: the frames of the four windows shown.
void BM_PracticeFramesOf4(benchmark::State& state) {
    PracticeDesk practice;
    const Layout& shown = practice.desk->workspaces[0];
    const CGRect area = practice.desk->practiceArea();
    for (auto _ : state) benchmark::DoNotOptimize(shown.frames(area, Playground::gap, {}));
}
BENCHMARK(BM_PracticeFramesOf4);
