/*
 * Times CheatSheetSearch::search for a one-word query, a six-word phrase and six misspelled words,
 * over rows from commandRows in the shared test header. The rows are built once before each timed
 * loop, so only the search is measured.
 */
#include <benchmark/benchmark.h>

#include "CorvalenCoreTests/CoreTesting.h"

using namespace corvalen;

namespace {

void searchFor(benchmark::State& state, std::string_view query) {
    std::vector<CheatEntry> rows = commandRows();
    // DoNotOptimize keeps the unused result from being optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(CheatSheetSearch::search(query, rows));
}

void BM_CheatSheetSearchOneWord(benchmark::State& state) { searchFor(state, "bigger"); }
BENCHMARK(BM_CheatSheetSearchOneWord)->Unit(benchmark::kMicrosecond);

void BM_CheatSheetSearchSixWords(benchmark::State& state) {
    searchFor(state, "move the window left to another workspace quickly please");
}
BENCHMARK(BM_CheatSheetSearchSixWords)->Unit(benchmark::kMicrosecond);

// Typos make every word try the edit distance and the in-order rule.
void BM_CheatSheetSearchSixTypos(benchmark::State& state) {
    searchFor(state, "mvoe windw lfet biger wrkspace tdiy");
}
BENCHMARK(BM_CheatSheetSearchSixTypos)->Unit(benchmark::kMicrosecond);

}  // namespace
