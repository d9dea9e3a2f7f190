/*
 * Times app-name scoring and window search over names built locally from a fixed word list. names
 * combines pieces into distinct names, scoreAppNames scores 2,000 of them with bundle IDs against
 * one of three queries, findWindows searches an index of 500 windows built from those names, and
 * buildWindowIndex times building that index. All setup happens before each timed loop.
 */
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "CorvalenCore/AppNames.h"
#include "CorvalenCore/WindowSearch.h"

using namespace corvalen;

namespace {

const std::vector<std::string> pieces{
    "Safari", "Visual", "Studio", "Code", "Activity", "Monitor", "Photo", "Shop", "Final",
    "Cut", "Pro", "Logic", "Xcode", "iTerm", "Mail", "Notes", "Calendar", "Preview",
    "Numbers", "Pages", "Keynote", "Zoom", "Slack", "Discord", "Spotify", "\u00DCber", "Caf\u00E9",
    "Report", "Quarterly", "Draft", "MacBook", "GitHub", "Desktop", "Terminal"};

// Names of one to three pieces, every one different, some with humps and accents.
std::vector<std::string> names(size_t count) {
    std::vector<std::string> result;
    for (size_t i = 0; result.size() < count; ++i) {
        std::string name = pieces[i % pieces.size()];
        // The block i / 34 (pieces has 34 entries) picks the shape: blocks 0, 3, 6 give one piece,
        // blocks 1, 4 two, blocks 2, 5 three; e.g. i = 34 gives "Safari Code 34" and i = 68 gives
        // "Safari Code Monitor 68". The appended index keeps every name distinct.
        if (i / pieces.size() % 3 != 0) name += " " + pieces[(i * 7 + 3) % pieces.size()];
        if (i / pieces.size() % 3 == 2) name += " " + pieces[(i * 13 + 5) % pieces.size()];
        result.push_back(name + " " + std::to_string(i));
    }
    return result;
}

const char* const queries[] = {"saf", "visual studio", "report q3 draft"};

// Every 100th application is one with extra names.
void scoreAppNames(benchmark::State& state) {
    const std::vector<std::string> apps = names(2000);
    std::vector<std::string> bundleIDs;
    for (size_t i = 0; i < apps.size(); ++i)
        bundleIDs.push_back(i % 100 == 0 ? "com.apple.Music" : "com.example.app" + std::to_string(i));
    // state.range(0) runs from 0 to 2 through DenseRange, matching the three entries of queries.
    const char* query = queries[state.range(0)];
    for (auto _ : state)
        for (size_t i = 0; i < apps.size(); ++i)
            benchmark::DoNotOptimize(AppNames::score(query, apps[i], bundleIDs[i]));
    state.SetLabel(query);
}
BENCHMARK(scoreAppNames)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

std::vector<SearchableWindow> windows(size_t count) {
    std::vector<SearchableWindow> result;
    const std::vector<std::string> titles = names(count);
    for (size_t i = 0; i < count; ++i)
        result.push_back({uint32_t(i), "app" + std::to_string(i % 40), pieces[i % pieces.size()], titles[i]});
    return result;
}

void findWindows(benchmark::State& state) {
    const WindowSearch index(windows(500));
    const char* query = queries[state.range(0)];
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
