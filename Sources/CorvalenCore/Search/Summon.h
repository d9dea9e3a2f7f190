#pragma once

// The order of Summon's result rows: applications the query clearly names, then
// the matching windows, then applications that match only loosely. Each group
// keeps the order it was given in; this only interleaves the groups and cuts.

#include <algorithm>
#include <cstdint>
#include <variant>
#include <vector>

#include "CorvalenCore/Fuzzy.h"

namespace corvalen::Summon {

template <class App, class Window>
class Row {
public:
    enum class Kind { app, window };

    static Row app(App value) { return Row(Payload(std::in_place_index<0>, std::move(value))); }
    static Row window(Window value) { return Row(Payload(std::in_place_index<1>, std::move(value))); }

    Kind kind() const { return payload.index() == 0 ? Kind::app : Kind::window; }
    // The payload of the row's case; null for the other case.
    const App* appValue() const { return std::get_if<0>(&payload); }
    const Window* windowValue() const { return std::get_if<1>(&payload); }

    friend bool operator==(const Row&, const Row&) = default;

private:
    // By index, not by type: the launcher uses one row type for both cases.
    using Payload = std::variant<App, Window>;
    explicit Row(Payload value) : payload(std::move(value)) {}

    Payload payload;
};

template <class App>
struct ScoredApp {
    App app;
    // As `AppNames::score` gave it.
    int64_t nameScore = 0;
};

template <class App, class Window>
std::vector<Row<App, Window>> order(const std::vector<ScoredApp<App>>& apps,
                                    const std::vector<Window>& windows, int64_t limit) {
    std::vector<Row<App, Window>> rows;
    const auto wanted = static_cast<size_t>(std::max<int64_t>(limit, 0));
    auto full = [&] { return rows.size() >= wanted; };
    for (const ScoredApp<App>& scored : apps)
        if (!full() && Fuzzy::matchesName(scored.nameScore))
            rows.push_back(Row<App, Window>::app(scored.app));
    for (const Window& window : windows)
        if (!full()) rows.push_back(Row<App, Window>::window(window));
    for (const ScoredApp<App>& scored : apps)
        if (!full() && !Fuzzy::matchesName(scored.nameScore))
            rows.push_back(Row<App, Window>::app(scored.app));
    return rows;
}

}  // namespace corvalen::Summon
