#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CorvalenCore/AppNames.h"
#include "CorvalenWM/Launcher.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Shared/HostileTitles.h"
#include "Shared/SampleAppNames.h"

using namespace corvalen;

namespace {

constexpr size_t catalogueSize = 2000, usedApps = 200, runningApps = 30, openWindowCount = 500;

std::string pathOf(size_t app) { return "/Applications/App" + std::to_string(app) + ".app"; }

// Summon over the benchmarks' 2,000 sample names, 200 of them used before, 30 of them
// running with 500 windows between them that the tiler manages; the running ones are
// those the queries name, so that each key press asks for their windows.
struct Catalogue {
    TestPlatform platform;
    Desktop desktop;
    std::shared_ptr<Tiler> tiler;
    std::shared_ptr<Launcher> launcher;
    std::vector<std::string> names = samples::appNames(catalogueSize);
    std::vector<Tiler::OpenWindow> windows;
    std::vector<int32_t> pids;

    Catalogue() {
        desktop.addDisplay({.frame = {0, 0, 2560, 1440}});
        tiler = Tiler::make();
        tiler->enabled = true;
        tiler->displays = Display::current();
        std::vector<Launcher::App> apps;
        for (size_t i = 0; i < catalogueSize; ++i)
            apps.push_back({names[i], fileURLWithPath(pathOf(i), true), samples::appBundleID(i)});
        CFTypeRef::Dictionary uses;
        for (size_t i = 0; i < catalogueSize; i += catalogueSize / usedApps)
            uses.emplace(pathOf(i), static_cast<int64_t>(i % 60));
        UserDefaults::standard().set(uses, Launcher::usesKey);

        for (size_t app : named()) {
            const std::string bundleID = samples::appBundleID(app);
            int32_t pid =
                desktop.launch({.bundleID = bundleID, .name = names[app], .bundlePath = pathOf(app)});
            tiler->apps[pid] = std::make_shared<AppHandle>(pid, bundleID);
            pids.push_back(pid);
            for (size_t w = 0; w < openWindowCount / runningApps + 1 && windows.size() < openWindowCount;
                 ++w) {
                const std::string title = names[(app * 31 + w * 7) % catalogueSize];
                uint32_t id = desktop.openWindow(pid, {.frame = {20.0 * w, 40, 900, 700}, .title = title});
                windows.push_back(
                    {.id = id, .pid = pid, .appID = bundleID, .appName = names[app], .title = title});
            }
            tiler->scheduleScan(tiler->apps[pid], {0});
        }
        platform.dispatch.advance(2);
        launcher = Launcher::make(tiler);
        platform.dispatch.runUntilIdle();
        launcher->setApps(apps, Launcher::prepare(apps));
        launcher->show("");
        platform.dispatch.runUntilIdle();
        launcher->setWindows(windows);
    }

    // Windows of the first running application with titles no person would write, read
    // the way Summon reads titles; the ones it then knows join the others.
    size_t addHostileWindows(size_t count) {
        const int32_t pid = pids.front();
        std::vector<uint32_t> opened;
        for (const std::string& title : samples::hostileTitles(count, "safety"))
            opened.push_back(desktop.openWindow(pid, {.frame = {60, 60, 900, 700}, .title = title}));
        tiler->scheduleScan(tiler->apps[pid], {0});
        platform.dispatch.advance(2);
        tiler->readWindowTitles([] {});
        platform.dispatch.runUntilIdle();
        size_t known = 0;
        for (const Tiler::OpenWindow& window : tiler->openWindows())
            if (std::find(opened.begin(), opened.end(), window.id) != opened.end()) {
                windows.push_back(window);
                ++known;
            }
        launcher->setWindows(windows);
        return known;
    }

    // The first applications the queries name, best first: the ones to run.
    std::vector<size_t> named() const {
        std::vector<size_t> picked;
        for (size_t rank = 0; picked.size() < runningApps && rank < catalogueSize; ++rank)
            for (const std::string& query : samples::appQueries()) {
                size_t found = 0;
                for (size_t i = 0; i < catalogueSize; ++i)
                    if (AppNames::score(query, names[i], samples::appBundleID(i)) && found++ == rank) {
                        if (std::find(picked.begin(), picked.end(), i) == picked.end() &&
                            picked.size() < runningApps)
                            picked.push_back(i);
                        break;
                    }
            }
        return picked;
    }
};

}  // namespace

// A key press up to the rows it shows: the query read, 2,000 applications scored with
// their use, the windows searched, the rows composed and the selection kept; building
// the row views (render) is measured on its own. Target: under 0.25 ms, and at most 0.45
// × BM_SummonScoreAppNamesUnprepared of the same query.
static void BM_SummonKeystroke(benchmark::State& state) {
    Catalogue summon;
    const std::string& query = samples::appQueries()[size_t(state.range(0))];
    summon.launcher->field->setStringValue(query);
    for (auto _ : state) {
        summon.launcher->rank();
        summon.launcher->arrange(std::nullopt);
    }
    state.counters["rows"] = static_cast<double>(summon.launcher->results.size());
    state.SetLabel(query);
}
BENCHMARK(BM_SummonKeystroke)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The key press of BM_SummonKeystroke/0 up to the row views, with 34 more windows whose
// titles are hostile (100 KB of words, a character with 50,000 marks, random bytes,
// malformed UTF-8), all of an application the query names. Only the start of a title
// takes part, so the target is the same as without them: at most 5 × (BM_SummonKeystroke/0
// + BM_SummonRender) and under 1 ms.
static void BM_SummonKeystrokeHostileTitles(benchmark::State& state) {
    Catalogue summon;
    const size_t hostile = summon.addHostileWindows(34);
    summon.launcher->field->setStringValue(samples::appQueries()[0]);
    for (auto _ : state) {
        summon.launcher->rank();
        summon.launcher->arrange(std::nullopt);
        summon.launcher->render();
    }
    state.counters["hostile"] = static_cast<double>(hostile);
    state.counters["rows"] = static_cast<double>(summon.launcher->results.size());
}
BENCHMARK(BM_SummonKeystrokeHostileTitles)->Unit(benchmark::kMicrosecond);

// The same desktop with 100 KB of words pasted into the field: only the start of the
// query is matched; what the paste still costs is trimming it and the field measuring it.
static void BM_SummonKeystrokePastedQuery(benchmark::State& state) {
    Catalogue summon;
    summon.addHostileWindows(34);
    summon.launcher->field->setStringValue(samples::longTitle("safety"));
    for (auto _ : state) summon.launcher->update(std::nullopt);
    state.counters["rows"] = static_cast<double>(summon.launcher->results.size());
}
BENCHMARK(BM_SummonKeystrokePastedQuery)->Unit(benchmark::kMicrosecond);

// What the key press would cost scoring the names as typed, in the same run.
static void BM_SummonScoreAppNamesUnprepared(benchmark::State& state) {
    const std::vector<std::string> names = samples::appNames(catalogueSize);
    const std::string& query = samples::appQueries()[size_t(state.range(0))];
    for (auto _ : state)
        for (size_t i = 0; i < names.size(); ++i)
            benchmark::DoNotOptimize(AppNames::score(query, names[i], samples::appBundleID(i)));
    state.SetLabel(query);
}
BENCHMARK(BM_SummonScoreAppNamesUnprepared)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Nine rows (eight windows and the web row) made into views. Target: under 0.5 ms.
static void BM_SummonRender(benchmark::State& state) {
    Catalogue summon;
    summon.launcher->results.clear();
    for (const auto& [id, window] : summon.launcher->openWindows) {
        if (summon.launcher->results.size() == 8) break;
        summon.launcher->results.push_back(Launcher::Result::window(window));
    }
    summon.launcher->results.push_back(Launcher::Result::web("report q3 draft"));
    for (auto _ : state) summon.launcher->render();
    state.counters["rows"] = static_cast<double>(summon.launcher->rowViews.size());
}
BENCHMARK(BM_SummonRender)->Unit(benchmark::kMicrosecond);

// Nine rows made into views as in BM_SummonRender, their titles the hostile ones (two of
// each kind) and the web row's a pasted 100 KB: a row measures only the start of them.
static void BM_SummonRenderHostileTitles(benchmark::State& state) {
    Catalogue summon;
    const size_t hostile = summon.addHostileWindows(34);
    summon.launcher->results.clear();
    for (size_t i = summon.windows.size() - hostile; summon.launcher->results.size() < 8; ++i)
        summon.launcher->results.push_back(Launcher::Result::window(summon.windows[i]));
    summon.launcher->results.push_back(Launcher::Result::web(samples::longTitle("report")));
    for (auto _ : state) summon.launcher->render();
    state.counters["rows"] = static_cast<double>(summon.launcher->rowViews.size());
}
BENCHMARK(BM_SummonRenderHostileTitles)->Unit(benchmark::kMicrosecond);

// Preparing the catalogue's names for ranking, once per scan.
static void BM_SummonPrepareCatalogue(benchmark::State& state) {
    const std::vector<std::string> names = samples::appNames(catalogueSize);
    std::vector<Launcher::App> apps;
    for (size_t i = 0; i < catalogueSize; ++i)
        apps.push_back({names[i], fileURLWithPath(pathOf(i), true), samples::appBundleID(i)});
    for (auto _ : state) benchmark::DoNotOptimize(Launcher::prepare(apps));
}
BENCHMARK(BM_SummonPrepareCatalogue)->Unit(benchmark::kMicrosecond);
