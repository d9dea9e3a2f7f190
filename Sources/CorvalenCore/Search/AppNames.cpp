/*
 * Scores launcher queries against an application's display name and the extra names listed for its
 * bundle identifier, keeping the highest score. The prepared form does the same over names
 * prepared once, so repeated searches skip that work.
 */
#include "CorvalenCore/AppNames.h"

#include <algorithm>

namespace corvalen::AppNames {

const std::map<std::string, std::vector<std::string>, std::less<>>& aliases() {
    static const std::map<std::string, std::vector<std::string>, std::less<>> table{
        {"com.apple.dt.Devices", {"Simulator", "iOS Simulator"}},
        {"com.apple.systempreferences", {"System Preferences"}},
        {"com.apple.Music", {"iTunes"}},
        {"com.apple.iCal", {"iCal"}},
        {"com.apple.AddressBook", {"Address Book"}},
        {"com.apple.ActivityMonitor", {"Task Manager"}},
        {"com.apple.Photos", {"iPhoto"}},
    };
    return table;
}

const std::vector<std::string>& aliases(std::optional<std::string_view> bundleID) {
    // A static empty list, so the returned reference stays valid for callers.
    static const std::vector<std::string> none;
    if (!bundleID) return none;
    // The transparent comparator finds the key by string view without building a string.
    auto found = aliases().find(*bundleID);
    return found == aliases().end() ? none : found->second;
}

std::optional<int64_t> score(std::string_view query, std::string_view name,
                             std::optional<std::string_view> bundleID) {
    std::optional<int64_t> best = Fuzzy::score(query, name);
    for (const std::string& alias : aliases(bundleID))
        if (auto scored = Fuzzy::score(query, alias)) best = std::max(best.value_or(*scored), *scored);
    return best;
}

Prepared prepare(std::string_view name, std::optional<std::string_view> bundleID) {
    Prepared app;
    // The display name comes first and the aliases after it, in the same order the unprepared
    // `score` tries them.
    app.names.emplace_back(name);
    for (const std::string& alias : aliases(bundleID)) app.names.emplace_back(alias);
    return app;
}

std::optional<int64_t> score(const Fuzzy::PreparedQuery& query, const Prepared& app) {
    std::optional<int64_t> best;
    for (const Fuzzy::PreparedName& name : app.names)
        if (auto scored = Fuzzy::score(query, name)) best = std::max(best.value_or(*scored), *scored);
    return best;
}

}  // namespace corvalen::AppNames
