#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

#include "Platform/Controls/DeterministicDispatch.h"
#include "Platform/Controls/RealDispatch.h"
#include "Platform/Platform.h"

using namespace corvalen;

namespace {

// Real executor: from async() on a serial queue until the block runs, measured as
// a round trip back to a waiting thread.
void asyncToRunLatency(benchmark::State& state) {
    RealDispatch dispatch;
    DispatchQueue queue("latency");
    DispatchSemaphore ran(0);
    for (auto _ : state) {
        queue.async([&] { ran.signal(); });
        ran.wait();
    }
}
BENCHMARK(asyncToRunLatency)->UseRealTime();

// Real executor: 100,000 small tasks through one serial queue.
void serialThroughput(benchmark::State& state) {
    RealDispatch dispatch;
    DispatchQueue queue("throughput");
    constexpr int tasks = 100'000;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < tasks; ++i) queue.async([&sum, i] { sum += i; });
        queue.sync([] {});
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * tasks);
}
BENCHMARK(serialThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

// Deterministic executor: 1,000,000 delayed tasks over a few lanes, scheduled and run.
void deterministicDelayedTasks(benchmark::State& state) {
    constexpr int tasks = 1'000'000;
    for (auto _ : state) {
        DeterministicDispatch dispatch;
        std::vector<DispatchQueue> lanes{DispatchQueue::main(), DispatchQueue("a"), DispatchQueue("b"),
                                         DispatchQueue("c")};
        int64_t ran = 0;
        uint32_t seed = 1;
        for (int i = 0; i < tasks; ++i) {
            seed = seed * 1'664'525 + 1'013'904'223;
            lanes[seed >> 30].asyncAfter(DispatchTime::now() + (seed % 10'000) / 1'000.0, [&ran] { ++ran; });
        }
        dispatch.runUntilIdle();
        benchmark::DoNotOptimize(ran);
    }
    state.SetItemsProcessed(state.iterations() * tasks);
}
BENCHMARK(deterministicDelayedTasks)->Unit(benchmark::kMillisecond);

// Writing one log line with two arguments into the store.
void logLine(benchmark::State& state) {
    DeterministicDispatch dispatch;
    const Logger log("com.quarnevillet.corvalen", "tiler");
    uint32_t window = 0;
    for (auto _ : state)
        log.log("window %u (%{public}s) arrives where its app put it", ++window, "com.apple.Safari");
}
BENCHMARK(logLine);

}  // namespace
