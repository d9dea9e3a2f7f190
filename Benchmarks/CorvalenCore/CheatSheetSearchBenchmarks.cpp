/*
 * Measures how long CheatSheetSearch::search takes to rank the rows of every command against a
 * one-word query, a six-word phrase and six misspelled words. commandRows builds the rows once per
 * benchmark, outside the timed loop, so each pass times only the search. DoNotOptimize keeps each
 * result from being discarded.
 */
#include <benchmark/benchmark.h>

#include "CorvalenCore/CheatSheetSearch.h"
#include "CorvalenCore/Keymap.h"

using namespace corvalen;

namespace {

// Every command's row under the default key map, as the Cheat Sheet shows them.
std::vector<CheatEntry> commandRows() {
    std::vector<CheatEntry> rows;
    Keymap keymap;
    // Builds one row per Command case from a default-constructed Keymap, so the search meets every
    // command the Cheat Sheet lists.
    for (Command command : allCases<Command>())
        rows.push_back({.id = std::string(rawValue(command)),
                        .keys = Keymap::keycaps(keymap.binding(command), {}),
                        .title = title(command),
                        .group = std::string(group(command)),
                        .keywords = keywords(command)});
    return rows;
}

void searchFor(benchmark::State& state, std::string_view query) {
    std::vector<CheatEntry> rows = commandRows();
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
