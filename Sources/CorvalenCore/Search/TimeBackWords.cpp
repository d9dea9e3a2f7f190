/*
 * Turns a tally into the status menu's English phrases: back gives the time in words, menuLine
 * adds the windows placed, breakdown gives one line per counted action, and howCounted states the
 * per-action seconds. Numbers go through text::formattedInteger with the given locale. The seconds
 * come from the same seconds function that Tally weighs with, so the texts follow any change to
 * the weights.
 */
#include "CorvalenCore/TimeBackWords.h"

#include <fmt/format.h>

#include "CorvalenCore/Text.h"

namespace corvalen::TimeBackWords {

namespace {

// Seconds of an action as written in the texts: a true minus sign, no grouping.
std::string secondsText(TimeBackAction action) {
    int64_t value = seconds(action);
    // −3 is written with U+2212 as "−3", and 2 as plain "2".
    return value < 0 ? fmt::format("\u2212{}", -value) : fmt::format("{}", value);
}

std::string plural(int64_t count, std::string_view one, std::string_view several) {
    // Only exactly 1 takes the singular, so 0 gives "0 minutes".
    return std::string(count == 1 ? one : several);
}

struct Labels {
    std::string_view one;
    std::string_view several;
};

// The breakdown's labels; `displayReturned` is never listed.
std::optional<Labels> labels(TimeBackAction action) {
    switch (action) {
        case TimeBackAction::tiled: return Labels{"new window tiled", "new windows tiled"};
        case TimeBackAction::arranged: return Labels{"app in its usual spot", "apps in their usual spot"};
        case TimeBackAction::sent:
            return Labels{"window sent to its Workspace", "windows sent to their Workspace"};
        case TimeBackAction::restored: return Labels{"window put back", "windows put back"};
        case TimeBackAction::summoned: return Labels{"Summon jump", "Summon jumps"};
        case TimeBackAction::corrected: return Labels{"correction or undo", "corrections and undos"};
        case TimeBackAction::displayReturned: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::string back(const TimeBack::Tally& tally, std::string_view locale) {
    int64_t seconds = tally.seconds();
    // Zero and negative totals, where corrections outweigh, both read as no time back.
    if (seconds < 1) return "no time back yet";
    if (seconds < 60) return "under a minute back";
    int64_t minutes = tally.minutes();
    // From 60 seconds on, minutes truncate: 150 seconds read "2 minutes back" and 119 read "1
    // minute back".
    return text::formattedInteger(minutes, locale) + " " + plural(minutes, "minute", "minutes") + " back";
}

std::string menuLine(const TimeBack::Tally& tally, std::string_view locale) {
    int64_t placed = tally.windowsPlaced();
    return "This week: " + back(tally, locale) + " \u00B7 " + text::formattedInteger(placed, locale) + " " +
           plural(placed, "window", "windows") + " placed";
}

std::vector<std::string> breakdown(const TimeBack::Tally& tally, std::string_view locale) {
    std::vector<std::string> lines;
    // Lines follow the enumeration's case order; actions without a label or with a count below 1
    // are skipped, so an empty tally gives no lines.
    for (TimeBackAction action : allCases<TimeBackAction>()) {
        auto label = labels(action);
        int64_t count = tally[action];
        if (!label || count < 1) continue;
        lines.push_back(text::formattedInteger(count, locale) + " " +
                        plural(count, label->one, label->several) + " \u00D7 " + secondsText(action) + " s");
    }
    return lines;
}

const std::vector<std::string>& howCounted() {
    // Built on the first call and kept for the program's life, so callers may hold on to the
    // returned reference.
    static const std::vector<std::string> lines{
        "Counted at " + secondsText(TimeBackAction::tiled) + " s a window placed, " +
            secondsText(TimeBackAction::sent) + " s one sent to its Workspace,",
        secondsText(TimeBackAction::summoned) + " s a Summon jump, and " +
            secondsText(TimeBackAction::corrected) + " s a correction or undo."};
    return lines;
}

}  // namespace corvalen::TimeBackWords
