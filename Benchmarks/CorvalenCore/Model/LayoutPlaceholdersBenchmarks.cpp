/*
 * Times Layout::withoutPlaceholders on three layouts: one with no placeholder ids, one with two
 * placeholder ids in stacked slots, and one where a placeholder was inserted into a three-column
 * layout. Each layout is built once outside the timed loop, so only the stripping is measured.
 */
#include <benchmark/benchmark.h>

#include "CorvalenCore/Layout.h"
#include "CorvalenCore/Placeholder.h"

using namespace corvalen;

namespace {

// Every layout is saved in this form whenever the state is persisted.
void BM_LayoutWithoutPlaceholdersNone(benchmark::State& state) {
    Layout layout(
        std::vector<Column>{Column({1, 2, 3}), Column({4, 5, 6}), Column({7, 8, 9}), Column({10, 11, 12})});
    for (auto _ : state) benchmark::DoNotOptimize(layout.withoutPlaceholders());
}
BENCHMARK(BM_LayoutWithoutPlaceholdersNone);

void BM_LayoutWithoutPlaceholdersTwo(benchmark::State& state) {
    Layout layout(std::vector<Column>{Column({1, 2, 3}), Column({4, Placeholder::id(0), 6}),
                                      Column({7, 8, 9}), Column({10, 11, Placeholder::id(1)})});
    for (auto _ : state) benchmark::DoNotOptimize(layout.withoutPlaceholders());
}
BENCHMARK(BM_LayoutWithoutPlaceholdersTwo);

void BM_LayoutWithoutPlaceholdersGridUndo(benchmark::State& state) {
    Layout layout(std::vector<Column>{Column({1}), Column({2}), Column({3})});
    // Passes nullopt for the anchor and room and empty limits, so insert places the placeholder
    // itself rather than it being written into a column.
    layout.insert(Placeholder::id(0), std::nullopt, 3, {}, std::nullopt);
    for (auto _ : state) benchmark::DoNotOptimize(layout.withoutPlaceholders());
}
BENCHMARK(BM_LayoutWithoutPlaceholdersGridUndo);

}  // namespace
