#pragma once

// The "time back" record: how often each kind of saved work happened on each
// calendar day, and the sums the status menu shows.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvalenCore/Calendar.h"
#include "CorvalenCore/Enumeration.h"

namespace corvalen {

// A kind of work the window manager did for the user.
enum class TimeBackAction { tiled, arranged, sent, restored, summoned, corrected, displayReturned };

template <>
struct EnumCases<TimeBackAction> {
    static constexpr std::array all{TimeBackAction::tiled,          TimeBackAction::arranged,
                                    TimeBackAction::sent,           TimeBackAction::restored,
                                    TimeBackAction::summoned,       TimeBackAction::corrected,
                                    TimeBackAction::displayReturned};
};

constexpr std::string_view rawValue(TimeBackAction action) {
    switch (action) {
        case TimeBackAction::tiled: return "tiled";
        case TimeBackAction::arranged: return "arranged";
        case TimeBackAction::sent: return "sent";
        case TimeBackAction::restored: return "restored";
        case TimeBackAction::summoned: return "summoned";
        case TimeBackAction::corrected: return "corrected";
        case TimeBackAction::displayReturned: return "displayReturned";
    }
    return {};
}

// The seconds one such action saves the user; a correction costs some.
constexpr int64_t seconds(TimeBackAction action) {
    switch (action) {
        case TimeBackAction::tiled: return 2;
        case TimeBackAction::arranged: return 2;
        case TimeBackAction::sent: return 3;
        case TimeBackAction::restored: return 2;
        case TimeBackAction::summoned: return 1;
        case TimeBackAction::corrected: return -3;
        case TimeBackAction::displayReturned: return 0;
    }
    return 0;
}

constexpr bool placesAWindow(TimeBackAction action) {
    return action == TimeBackAction::tiled || action == TimeBackAction::arranged ||
           action == TimeBackAction::sent || action == TimeBackAction::restored;
}

struct TimeBack {
    // Day key, then action name, then count. Names of actions this version does
    // not know are kept as they are and left out of every sum.
    std::map<std::string, std::map<std::string, int64_t>> days = {};

    // Days that pruning keeps, today included.
    static constexpr int keptDays = 90;
    // The most of one known action that one day holds: over a hundred a second, all day
    // and night, is no one's day.
    static constexpr int64_t mostInADay = 10'000'000;

    struct Tally {
        std::map<TimeBackAction, int64_t> counts = {};

        int64_t operator[](TimeBackAction action) const;
        bool isEmpty() const;
        // All counts weighed by their actions' seconds; negative when corrections outweigh.
        int64_t seconds() const;
        // Whole minutes of `seconds`, and 0 when those are negative.
        int64_t minutes() const;
        int64_t windowsPlaced() const;

        friend bool operator==(const Tally&, const Tally&) = default;
    };

    bool isEmpty() const { return days.empty(); }

    // Counts `action` `times` times on the day of `date`; nothing for times below 1.
    void count(TimeBackAction action, int64_t times, double date, const Calendar& calendar);
    // Adds every count of `other`, known actions or not.
    void add(const TimeBack& other);
    // The known actions counted from the day of `start` through the day of `end`.
    Tally tally(double start, double end, const Calendar& calendar) const;
    // The seven days ending with the day of `endingAt`.
    Tally week(double endingAt, const Calendar& calendar) const;
    // Drops every day but the last `keptDays` up to now and tomorrow.
    void prune(double now, const Calendar& calendar);
    // Drops the counts of known actions that no day holds (below 0 or above `mostInADay`),
    // and the days left with none; how many counts went. Other names keep their counts.
    int64_t dropImpossibleCounts();

    // "2026-03-05": sorts as text in date order.
    static std::string day(double date, const Calendar& calendar);

    // The stored form: {"days": {day: {action: count}}}.
    nlohmann::json toJSON() const;
    // Absent unless "days" holds objects of whole-number counts.
    static std::optional<TimeBack> fromJSON(const nlohmann::json& json);

    // The stored bytes: compact JSON with every level's keys in ascending order and every
    // slash escaped, as the platform's JSON encoder writes them; absent when a day or
    // action name is not UTF-8.
    std::optional<std::string> encoded() const;
    // The record stored as `bytes`; absent unless they are JSON of the stored form.
    static std::optional<TimeBack> decoded(std::string_view bytes);

    friend bool operator==(const TimeBack&, const TimeBack&) = default;
};

}  // namespace corvalen
