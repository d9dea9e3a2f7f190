#include <benchmark/benchmark.h>

#include "CorvalenCore/Layout.h"

using namespace corvalen;

namespace {

const CGRect display(0, 25, 2560, 1415);
const Layout::Room room{{2544, 1399}, 8};

// Limits of the kind windows teach: some minimum widths, a few maxima, so that
// columns are pinned and frames refitted.
WindowLimits limitsFor(int count) {
    WindowLimits limits;
    for (int i = 1; i <= count; ++i) {
        SizeLimits known;
        if (i % 2 == 0) known.minWidth = 300 + 20 * (i % 5);
        if (i % 3 == 0) known.maxHeight = 500;
        if (i % 7 == 0) known.maxWidth = 700;
        limits.emplace(static_cast<uint32_t>(i), known);
    }
    return limits;
}

// A layout as the tiler builds it: windows inserted one by one on a wide display.
Layout layoutOf(int count, const WindowLimits& limits) {
    Layout layout;
    for (int i = 1; i <= count; ++i)
        layout.insert(static_cast<uint32_t>(i), static_cast<uint32_t>(i - 1), 3, limits, room);
    return layout;
}

void framesOf(benchmark::State& state) {
    auto count = static_cast<int>(state.range(0));
    WindowLimits limits = state.range(1) ? limitsFor(count) : WindowLimits{};
    Layout layout = layoutOf(count, limits);
    for (auto _ : state) benchmark::DoNotOptimize(layout.frames(display, 8, limits));
}
BENCHMARK(framesOf)->ArgNames({"windows", "limits"})->ArgsProduct({{1, 4, 16, 64}, {0, 1}});

// Copies the layout each time, as the tiler does before it inserts; `copyOf`
// gives the share of that copy.
void insertInto(benchmark::State& state) {
    auto count = static_cast<int>(state.range(0));
    WindowLimits limits = state.range(1) ? limitsFor(count + 1) : WindowLimits{};
    Layout layout = layoutOf(count, limits);
    for (auto _ : state) {
        Layout copy = layout;
        copy.insert(static_cast<uint32_t>(count + 1), 1, 3, limits, room);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(insertInto)->ArgNames({"windows", "limits"})->ArgsProduct({{1, 4, 16, 64}, {0, 1}});

void copyOf(benchmark::State& state) {
    Layout layout = layoutOf(static_cast<int>(state.range(0)), {});
    for (auto _ : state) {
        Layout copy = layout;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(copyOf)->ArgName("windows")->Arg(1)->Arg(4)->Arg(16)->Arg(64);

}  // namespace
