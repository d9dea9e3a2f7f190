#include <benchmark/benchmark.h>

#include "CorvalenCore/Away.h"

using namespace corvalen;

namespace {

// Four columns of three windows, numbered from `first`.
Layout twelveWindows(uint32_t first) {
    std::vector<Column> columns;
    for (uint32_t column = 0; column < 4; ++column)
        columns.emplace_back(
            std::vector<uint32_t>{first + 3 * column, first + 3 * column + 1, first + 3 * column + 2});
    return Layout(columns);
}

// Many windows of one Workspace and display already away (a desktop hidden at
// once), then one more leaving: it looks at every spot for group mates. The
// spot is forgotten again so that each pass starts alike.
void BM_AwayMemoryLeftAmongSpots(benchmark::State& state) {
    const auto spots = static_cast<uint32_t>(state.range(0));
    AwayMemory memory;
    for (uint32_t window = 0; window < spots; ++window)
        memory.left(window, 0, "display-1", twelveWindows(window / 12 * 12), AwayMemory::Why::appHidden, 100);
    const Layout layout = twelveWindows(100000);
    for (auto _ : state) {
        memory.left(100000, 0, "display-1", layout, AwayMemory::Why::appHidden, 101);
        benchmark::DoNotOptimize(memory.spots);
        memory.forget(100000);
    }
}
BENCHMARK(BM_AwayMemoryLeftAmongSpots)->Arg(12)->Arg(120);

}  // namespace
