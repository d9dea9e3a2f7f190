/*
 * Keeps per-day counts of saved work under "YYYY-MM-DD" text keys, so map order is date order and
 * a date range is one ordered scan. count, add and tally all sum with saturation, because stored
 * counts come from an editable file. tally and week read only names that parse as known actions,
 * while add, prune and the JSON forms carry unknown names along untouched. encoded and decoded
 * turn the record into and out of its stored bytes through toJSON and fromJSON.
 */
#include "CorvalenCore/TimeBack.h"

#include <limits>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "CorvalenCore/StoredValues.h"

namespace corvalen {

namespace {

// Counts come from a file anyone can edit: sums stop at the 64-bit limits
// instead of overflowing.
int64_t saturatingAdd(int64_t a, int64_t b) {
    // Overflow can only happen when both operands share a sign, so the sign of b tells which limit
    // was passed.
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t saturatingMultiply(int64_t a, int64_t b) {
    int64_t product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    // Operands of the same sign overflow upward and of different signs downward: 2^62 × −4 gives
    // the minimum.
    return (a < 0) == (b < 0) ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// Absent when the value is no object or any count is not a whole 64-bit number, so one bad entry
// rejects the whole stored record.
std::optional<std::map<std::string, int64_t>> storedCounts(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    std::map<std::string, int64_t> counts;
    for (const auto& [name, value] : json.items()) {
        auto count = storedInteger(value);
        if (!count) return std::nullopt;
        counts[name] = *count;
    }
    return counts;
}

}  // namespace

int64_t TimeBack::Tally::operator[](TimeBackAction action) const {
    auto found = counts.find(action);
    // Actions never counted read as 0.
    return found == counts.end() ? 0 : found->second;
}

// A tally holding only zero entries counts as empty too.
bool TimeBack::Tally::isEmpty() const {
    for (const auto& [action, count] : counts)
        if (count != 0) return false;
    return true;
}

// Example: 3 tiled and 2 corrected give 3×2 + 2×(−3) = 0 seconds.
int64_t TimeBack::Tally::seconds() const {
    int64_t total = 0;
    for (const auto& [action, count] : counts)
        total = saturatingAdd(total, saturatingMultiply(count, corvalen::seconds(action)));
    return total;
}

int64_t TimeBack::Tally::minutes() const {
    int64_t total = seconds();
    // Integer division truncates, so 125 seconds give 2 minutes; any negative total gives 0.
    return total < 0 ? 0 : total / 60;
}

int64_t TimeBack::Tally::windowsPlaced() const {
    int64_t total = 0;
    for (const auto& [action, count] : counts)
        if (placesAWindow(action)) total = saturatingAdd(total, count);
    return total;
}

void TimeBack::count(TimeBackAction action, int64_t times, double date, const Calendar& calendar) {
    if (times < 1) return;
    // operator[] creates the day and the name at 0 when they are absent, so the first count starts
    // from zero.
    int64_t& stored = days[day(date, calendar)][std::string(rawValue(action))];
    stored = saturatingAdd(stored, times);
}

void TimeBack::add(const TimeBack& other) {
    for (const auto& [key, counts] : other.days) {
        auto& mine = days[key];
        // Names are merged as raw strings, so unknown names from either record survive and add up.
        for (const auto& [name, count] : counts) mine[name] = saturatingAdd(mine[name], count);
    }
}

TimeBack::Tally TimeBack::tally(double start, double end, const Calendar& calendar) const {
    Tally result;
    const std::string low = day(start, calendar);
    const std::string high = day(end, calendar);
    // Keys sort as text in date order, so the scan starts at the first day not before low and
    // stops past high; with start after end nothing is read. Names that are not known actions are
    // skipped.
    for (auto entry = days.lower_bound(low); entry != days.end() && entry->first <= high; ++entry)
        for (const auto& [name, count] : entry->second)
            if (auto action = fromRawValue<TimeBackAction>(name))
                result.counts[*action] = saturatingAdd(result.counts[*action], count);
    return result;
}

TimeBack::Tally TimeBack::week(double endingAt, const Calendar& calendar) const {
    // Six days back plus the ending day make seven; if the calendar cannot step back, only the
    // ending day is tallied.
    double start = calendar.addingDays(-6, endingAt).value_or(endingAt);
    return tally(start, endingAt, calendar);
}

void TimeBack::prune(double now, const Calendar& calendar) {
    // With keptDays at 90 the kept range runs from 89 days before now through tomorrow; a failed
    // calendar step narrows that side to today.
    const std::string low = day(calendar.addingDays(-(keptDays - 1), now).value_or(now), calendar);
    const std::string high = day(calendar.addingDays(1, now).value_or(now), calendar);
    // Whole days go by key comparison, whatever names they hold.
    std::erase_if(days, [&](const auto& entry) { return entry.first < low || entry.first > high; });
}

int64_t TimeBack::dropImpossibleCounts() {
    int64_t dropped = 0;
    for (auto entry = days.begin(); entry != days.end();) {
        auto& counts = entry->second;
        const size_t before = counts.size();
        // Only known names are judged: 10,000,001 tiled on a day goes, while an unknown name with
        // any count stays.
        std::erase_if(counts, [](const auto& count) {
            return fromRawValue<TimeBackAction>(count.first) &&
                   (count.second < 0 || count.second > mostInADay);
        });
        dropped += static_cast<int64_t>(before - counts.size());
        // A day is dropped only when this pass emptied it, and a day that was already empty is
        // kept; erase returns the following entry, so the loop goes on from there.
        entry = counts.empty() && before > 0 ? days.erase(entry) : std::next(entry);
    }
    return dropped;
}

std::string TimeBack::day(double date, const Calendar& calendar) {
    // A date the calendar cannot place is formatted from a default-constructed Day.
    Calendar::Day day = calendar.day(date).value_or(Calendar::Day{});
    return fmt::format("{:04d}-{:02d}-{:02d}", day.year, day.month, day.day);
}

nlohmann::json TimeBack::toJSON() const {
    nlohmann::json stored = nlohmann::json::object();
    // Each day's map becomes an object keyed by action name.
    for (const auto& [key, counts] : days) stored[key] = counts;
    return {{"days", stored}};
}

std::optional<TimeBack> TimeBack::fromJSON(const nlohmann::json& json) {
    const nlohmann::json* days = storedMember(json, "days");
    if (!days || !days->is_object()) return std::nullopt;
    TimeBack record;
    for (const auto& [key, value] : days->items()) {
        auto counts = storedCounts(value);
        if (!counts) return std::nullopt;
        record.days[key] = std::move(*counts);
    }
    return record;
}

std::optional<std::string> TimeBack::encoded() const {
    std::string json;
    try {
        json = toJSON().dump();
    } catch (const nlohmann::json::exception&) {  // a name that is not UTF-8
        return std::nullopt;
    }
    // Only the strings hold slashes.
    std::string escaped;
    escaped.reserve(json.size());
    // Each '/' becomes "\/", a JSON escape that decoded reads back as a plain slash.
    for (char c : json) {
        if (c == '/') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::optional<TimeBack> TimeBack::decoded(std::string_view bytes) {
    // Parsing without exceptions yields a discarded value on bad input, which is no object, so
    // fromJSON returns absent.
    return fromJSON(nlohmann::json::parse(bytes, nullptr, false));
}

}  // namespace corvalen
