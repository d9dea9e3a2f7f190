/*
 * Turns the query into Summon's rows. rank builds application rows from fuzzy name scores plus use
 * counts, and window rows from the window search; arrange merges them, adds the web row and
 * restores the selection, and render draws the result. update runs all three steps, compose only
 * the last two, for when the rows themselves are unchanged. setWindows and snapshotWindows refresh
 * the windows the search sees.
 */
#include <algorithm>
#include <limits>

#include "CorvalenCore/SummonWeb.h"
#include "CorvalenWM/Launcher.h"

namespace corvalen {

std::string LauncherResult::key() const {
    switch (kind()) {
        case Kind::app: return "app " + appRow()->app.path();
        case Kind::window: return "window " + std::to_string(windowValue()->id);
        case Kind::web: return "web";
    }
    // Reached only by a value outside the three kinds.
    return {};
}

namespace {

// The ranking's bonus for a use count: counts above the most that count add no more,
// and one so negative that its bonus would overflow takes the lowest that does not.
int64_t useBonus(int64_t count) {
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min() / (4 * Launcher::pointsPerUse);
    // The clamp keeps count times pointsPerUse within int64, so a bad stored count can't overflow
    // the rank.
    return Launcher::pointsPerUse * std::clamp(count, lowest, Launcher::mostCountedUses);
}

}  // namespace

std::string Launcher::query() const { return Summon::trimmedQuery(field->stringValue()); }

std::optional<std::string> Launcher::address(std::string_view text) { return Summon::address(text); }

void Launcher::update(const std::optional<std::string>& keeping) {
    rank();
    compose(keeping);
}

void Launcher::compose(const std::optional<std::string>& keeping) {
    arrange(keeping);
    render();
}

void Launcher::rank() {
    const std::string text = query();
    const std::vector<int64_t> counts = useCounts();
    struct Candidate {
        size_t app;
        int64_t nameScore;
        int64_t rank;
    };
    std::vector<Candidate> candidates;
    // With no query, only apps used at least once are listed, ranked by use count alone.
    if (text.empty()) {
        for (size_t i = 0; i < apps.size(); ++i)
            if (counts[i] > 0) candidates.push_back({i, 0, counts[i]});
    } else {
        const Fuzzy::PreparedQuery typed(text);
        for (size_t i = 0; i < apps.size(); ++i)
            if (auto score = AppNames::score(typed, prepared[i].names))
                candidates.push_back({i, *score, *score + useBonus(counts[i])});
    }
    // The sort is stable, so equal ranks keep catalogue order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.rank > b.rank; });
    // Only typed queries are cut to rowLimit; the empty query keeps every used app.
    if (!text.empty() && candidates.size() > static_cast<size_t>(rowLimit)) candidates.resize(rowLimit);

    appRows.clear();
    std::set<std::string> listed;
    for (const Candidate& candidate : candidates) {
        const App& app = apps[candidate.app];
        appRows.push_back({row(app), candidate.nameScore});
        // The bundle IDs of listed apps go to the window search along with the query.
        if (app.bundleID) listed.insert(*app.bundleID);
    }
    // Only the first few windows can ever show; the rest are not made into rows.
    windowRows.clear();
    for (const SearchableWindow& found : windowSearch.find(text, listed, rowLimit))
        if (auto window = openWindows.find(found.id); window != openWindows.end())
            windowRows.push_back(Result::window(window->second));
}

Launcher::Result Launcher::row(const App& app) {
    // Without a bundle ID no running instance can be found, so the app can only be opened.
    if (!app.bundleID) return Result::app(app, std::nullopt, false, false);
    std::optional<NSRunningApplication> running;
    for (const NSRunningApplication& each :
         NSRunningApplication::runningApplicationsWithBundleIdentifier(*app.bundleID))
        if (each.activationPolicy() == NSApplicationActivationPolicy::regular && !each.isTerminated()) {
            running = each;
            break;
        }
    if (!running) return Result::app(app, std::nullopt, false, false);
    const bool reachable = !tiler->reachableWindows(running->processIdentifier()).empty();
    if (!reachable) return Result::app(app, running, false, false);
    // supportsNewWindow may learn its answer later; this reranks the visible panel then and keeps
    // the selected row.
    auto changed = [weak = weak_from_this()] {
        auto owner = weak.lock();
        if (owner && owner->panel && owner->panel->isVisible()) owner->update(owner->selectedKey());
    };
    const bool newWindow =
        tiler->supportsNewWindow(running->processIdentifier(), app.bundleID, changed) == true;
    return Result::app(app, running, true, newWindow);
}

void Launcher::arrange(const std::optional<std::string>& keeping) {
    const std::string text = query();
    results.clear();
    for (const auto& row : Summon::order(appRows, windowRows, rowLimit))
        results.push_back(row.appValue() ? *row.appValue() : *row.windowValue());
    // The web row is offered only for typed text that matches no application.
    if (!text.empty() && appRows.empty()) {
        // The search answers only windows that match as many words as the best one, so
        // one of them matches every word exactly when the first does.
        const bool named =
            !windowRows.empty() && windowSearch.matchesEveryWord(text, windowRows.front().windowValue()->id);
        // An address goes first unless a window matches every word of it; otherwise the web row
        // goes last.
        if (address(text) && !named)
            results.insert(results.begin(), Result::web(text));
        else
            results.push_back(Result::web(text));
    }
    // The selection falls back to the top row when no key is kept or the kept row is no longer
    // listed.
    selected = 0;
    if (!keeping) return;
    auto found = std::find_if(results.begin(), results.end(),
                              [&](const Result& each) { return each.key() == *keeping; });
    if (found != results.end()) selected = static_cast<size_t>(found - results.begin());
}

void Launcher::setWindows(const std::vector<Tiler::OpenWindow>& windows) {
    openWindows.clear();
    std::vector<SearchableWindow> searchable;
    searchable.reserve(windows.size());
    for (const Tiler::OpenWindow& window : windows) {
        openWindows.emplace(window.id, window);
        // A window with no app ID is grouped by its process instead: pid 412 gives "pid.412".
        searchable.push_back({window.id, window.appID.value_or("pid." + std::to_string(window.pid)),
                              window.appName, window.title});
    }
    // The search is rebuilt from the whole list on each call.
    windowSearch = WindowSearch(searchable);
}

void Launcher::snapshotWindows() {
    // Titles are read asynchronously; the callback acts only while the panel is still showing.
    tiler->readWindowTitles([weak = weak_from_this()] {
        auto owner = weak.lock();
        if (!owner || !owner->panel || !owner->panel->isVisible()) return;
        owner->setWindows(owner->tiler->openWindows());
        // The empty query shows no window rows, so new titles change nothing.
        if (owner->query().empty()) return;
        // A selection on the top row is not kept, so the top stays selected as the order changes.
        owner->update(owner->selected >= 1 ? owner->selectedKey() : std::nullopt);
    });
}

}  // namespace corvalen
