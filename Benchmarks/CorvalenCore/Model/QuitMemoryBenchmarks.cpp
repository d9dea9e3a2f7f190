#include <benchmark/benchmark.h>

#include "CorvalenCore/QuitMemory.h"

using namespace corvalen;

namespace {

// An application that quit with 40 windows, each in a layout of eight; a new
// window whose frame matches the last spot is looked up (the pre-placement of
// every window the relaunched application opens).
void BM_QuitMemorySpotOfForty(benchmark::State& state) {
    QuitMemory memory;
    for (uint32_t window = 0; window < 40; ++window) {
        Layout layout(
            std::vector<Column>{Column({window, 1000, 1001, 1002}), Column({1003, 1004, 1005, 1006})});
        memory.closed("com.example.app",
                      {.window = window, .frame = {10.0 * window, 0, 800, 600}, .layout = layout}, 100);
    }
    memory.quit("com.example.app", 101);
    for (auto _ : state) benchmark::DoNotOptimize(memory.spot("com.example.app", {390, 0, 800, 600}, 200));
}
BENCHMARK(BM_QuitMemorySpotOfForty);

}  // namespace
