#include <benchmark/benchmark.h>

#include <algorithm>

#include "CorvalenCore/Layout.h"

using namespace corvalen;

namespace {

const CGRect display(0, 25, 2560, 1415);
const Layout::Room room{{2544, 1399}, 8};
constexpr CGFloat gap = 8;
// The most frames one visible-change search may compute.
constexpr int framesPerSearch = 44;

// Limits on every window, of the kinds windows teach: minimum widths and
// heights everywhere, maxima on some, so that the search meets pinned columns.
WindowLimits everyWindowLimited(int count) {
    WindowLimits limits;
    for (int i = 1; i <= count; ++i) {
        SizeLimits known{.minWidth = 200.0 + 40 * (i % 5), .minHeight = 120.0 + 20 * (i % 3)};
        if (i % 3 == 0) known.maxHeight = 900;
        if (i % 4 == 0) known.maxWidth = 1100;
        limits.emplace(static_cast<uint32_t>(i), known);
    }
    return limits;
}

// A layout as the tiler builds it: windows inserted one by one on a wide display.
Layout built(int count, const WindowLimits& limits) {
    Layout layout;
    for (int i = 1; i <= count; ++i)
        layout.insert(static_cast<uint32_t>(i), static_cast<uint32_t>(i - 1), 3, limits, room);
    return layout;
}

// A stacked window of a middle column, so that a grow searches columns and rows.
uint32_t stackedWindow(const Layout& layout) {
    const Column& middle = layout.columns[layout.columns.size() / 2];
    return middle.windows[middle.windows.size() / 2];
}

// Reports the frames the searches computed, and fails the benchmark when one
// search computed more than its budget.
void reportTally(benchmark::State& state, const Layout::FrameTally& tally) {
    state.counters["mostFramesInOneSearch"] = tally.mostInOneSearch;
    state.counters["framesPerCall"] = benchmark::Counter(tally.frames, benchmark::Counter::kAvgIterations);
    if (tally.mostInOneSearch > framesPerSearch) state.SkipWithError("a search overran its budget");
}

// The grow command: +0.08 through the limit-aware resize, on a fresh copy each
// time. "held" gives the window minima beyond its shares, so that both searches
// first step over the amounts that change nothing: the most frames a call computes.
void visibleGrow(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    WindowLimits limits = everyWindowLimited(count);
    const Layout layout = built(count, limits);
    const uint32_t window = stackedWindow(layout);
    if (state.range(1)) {
        CGRect shown = layout.frames(display, gap, limits).at(window);
        limits[window].minWidth = rounded(shown.size.width * 1.3);
        limits[window].minHeight = rounded(shown.size.height * 1.3);
    }
    Layout::FrameTally tally;
    for (auto _ : state) {
        Layout copy = layout;
        benchmark::DoNotOptimize(copy.resize(window, 0.08, display, gap, limits, &tally));
    }
    reportTally(state, tally);
}
BENCHMARK(visibleGrow)->ArgNames({"windows", "held"})->ArgsProduct({{4, 16, 64}, {0, 1}});

// The resize mode's arrow press: one edge pushed by 0.05.
void visiblePush(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const WindowLimits limits = everyWindowLimited(count);
    const Layout layout = built(count, limits);
    const uint32_t window = stackedWindow(layout);
    Layout::FrameTally tally;
    for (auto _ : state) {
        Layout copy = layout;
        benchmark::DoNotOptimize(copy.resize(window, Direction::right, 0.05, display, gap, limits, &tally));
    }
    reportTally(state, tally);
}
BENCHMARK(visiblePush)->ArgName("windows")->Arg(4)->Arg(16)->Arg(64);

// One pointer move of a live drag of the split left of a middle column.
void dragInnerEdge(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const WindowLimits limits = everyWindowLimited(count);
    const Layout layout = built(count, limits);
    const uint32_t window = stackedWindow(layout);
    const Layout::Handle handle{.horizontal = Layout::Handle::Side::low,
                                .vertical = Layout::Handle::Side::low};
    CGFloat x = 900;
    for (auto _ : state) {
        x = x < 1100 ? x + 1 : 900;
        benchmark::DoNotOptimize(layout.dragged(window, handle, {x, 600}, display, gap, limits));
    }
}
BENCHMARK(dragInnerEdge)->ArgName("windows")->Arg(4)->Arg(16)->Arg(64);

// Tidy on a copy whose shares were moved first.
void balance(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Layout layout = built(count, {});
    layout.resize(stackedWindow(layout), 0.08);
    for (auto _ : state) {
        Layout copy = layout;
        copy.balance();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(balance)->ArgName("windows")->Arg(4)->Arg(16)->Arg(64);

}  // namespace
