/*
 * Measures app-name scoring and window search over generated sample data. scoreAppNames scores
 * 2,000 sample names with their bundle IDs against one sample query given as raw strings;
 * scorePreparedAppNames does the same with names and query prepared first, and prepareAppNames
 * times that preparation alone. findWindows runs one query over a WindowSearch index of 500
 * windows, and buildWindowIndex times building that index. Each benchmark's argument picks a query
 * by index, and the query is reported as the label.
 */
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "CorvalenCore/AppNames.h"
#include "CorvalenCore/WindowSearch.h"
#include "Shared/SampleAppNames.h"

using namespace corvalen;

namespace {

void scoreAppNames(benchmark::State& state) {
    const std::vector<std::string> apps = samples::appNames(2000);
    std::vector<std::string> bundleIDs;
    for (size_t i = 0; i < apps.size(); ++i) bundleIDs.push_back(samples::appBundleID(i));
    // DenseRange(0, 2) passes 0, 1 and 2, so the first three sample queries are used; appQueries
    // must hold at least three.
    const std::string& query = samples::appQueries()[size_t(state.range(0))];
    for (auto _ : state)
        for (size_t i = 0; i < apps.size(); ++i)
            benchmark::DoNotOptimize(AppNames::score(query, apps[i], bundleIDs[i]));
    state.SetLabel(query);
}
BENCHMARK(scoreAppNames)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The same over names prepared once, as the launcher keeps its catalogue.
void scorePreparedAppNames(benchmark::State& state) {
    const std::vector<std::string> names = samples::appNames(2000);
    std::vector<AppNames::Prepared> apps;
    for (size_t i = 0; i < names.size(); ++i)
        apps.push_back(AppNames::prepare(names[i], samples::appBundleID(i)));
    const std::string& query = samples::appQueries()[size_t(state.range(0))];
    for (auto _ : state) {
        // The query is prepared inside the timed loop, once per pass over all 2,000 names, so its
        // cost counts while the names' preparation does not.
        const Fuzzy::PreparedQuery prepared(query);
        for (const AppNames::Prepared& app : apps) benchmark::DoNotOptimize(AppNames::score(prepared, app));
    }
    state.SetLabel(query);
}
BENCHMARK(scorePreparedAppNames)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void prepareAppNames(benchmark::State& state) {
    const std::vector<std::string> names = samples::appNames(2000);
    for (auto _ : state)
        for (size_t i = 0; i < names.size(); ++i)
            benchmark::DoNotOptimize(AppNames::prepare(names[i], samples::appBundleID(i)));
}
BENCHMARK(prepareAppNames)->Unit(benchmark::kMicrosecond);

std::vector<SearchableWindow> windows(size_t count) {
    std::vector<SearchableWindow> result;
    const std::vector<std::string> titles = samples::appNames(count);
    const std::vector<std::string>& pieces = samples::namePieces();
    for (size_t i = 0; i < count; ++i)
        result.push_back({uint32_t(i), "app" + std::to_string(i % 40), pieces[i % pieces.size()], titles[i]});
    return result;
}

void findWindows(benchmark::State& state) {
    const WindowSearch index(windows(500));
    const std::string& query = samples::appQueries()[size_t(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(index.find(query, {"app1", "app2"}));
    state.SetLabel(query);
}
BENCHMARK(findWindows)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void buildWindowIndex(benchmark::State& state) {
    const std::vector<SearchableWindow> list = windows(500);
    for (auto _ : state) benchmark::DoNotOptimize(WindowSearch(list));
}
BENCHMARK(buildWindowIndex)->Unit(benchmark::kMicrosecond);

}  // namespace
