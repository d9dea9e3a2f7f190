/*
 * Exercises TimeBack, a record of counted window actions keyed by day string and action name, with
 * Tally, the sums over a range of days, and the TimeBackWords phrasing of those sums. Counts land
 * on the calendar day of the given zone, additions saturate at the int64 bounds instead of
 * wrapping, counts no day can hold are dropped, and week and prune count whole calendar days
 * across clock changes. JSON reading accepts only objects of whole numbers, and the encoded bytes
 * are pinned exactly.
 */
#include <chrono>
#include <limits>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "CorvalenCore/TimeBack.h"
#include "CorvalenCore/TimeBackWords.h"
#include "CorvalenCoreTests/CoreTesting.h"

using namespace corvalen;
using std::string;
using std::vector;
using Days = std::map<string, std::map<string, int64_t>>;
using Counts = std::map<TimeBackAction, int64_t>;

namespace {
// The int64 bounds, used to build hostile records and to check that sums and products clamp.
constexpr int64_t most = std::numeric_limits<int64_t>::max();
constexpr int64_t least = std::numeric_limits<int64_t>::min();

// Seconds since the epoch for a UTC time, noon by default so that Berlin, one or two hours ahead,
// still lands on the same calendar day.
double utc(int year, unsigned month, unsigned day, int hour = 12, int minute = 0) {
    using namespace std::chrono;
    const sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
    return double(date.time_since_epoch() / 1s) + hour * 3600 + minute * 60;
}

TimeBack::Tally tallyOf(Counts counts) { return {std::move(counts)}; }

// One tiled count on each listed day, for tests that only care which days remain.
TimeBack recordOf(std::initializer_list<string> days) {
    TimeBack record;
    for (const string& day : days) record.days[day]["tiled"] = 1;
    return record;
}

vector<string> keys(const TimeBack& record) {
    vector<string> result;
    for (const auto& [key, counts] : record.days) result.push_back(key);
    return result;
}
}  // namespace

TEST(TimeBackCount, AddsOnTheCalendarDayOfTheZone) {
    TimeBack record;
    // Zero and negative amounts are ignored, so the record stays empty.
    record.count(TimeBackAction::tiled, 0, utc(2026, 12, 4), berlin);
    record.count(TimeBackAction::tiled, -2, utc(2026, 12, 4), berlin);
    EXPECT_TRUE(record.isEmpty());
    record.count(TimeBackAction::tiled, 3, utc(2026, 12, 4), berlin);
    // 22:59 UTC is 23:59 in Berlin, still the same day, so tiled totals 3 + 1 = 4.
    record.count(TimeBackAction::tiled, 1, utc(2026, 12, 4, 22, 59), berlin);
    record.count(TimeBackAction::sent, 2, utc(2026, 12, 4, 23, 30), berlin);  // already the 5th in Berlin
    EXPECT_EQ(record.days, (Days{{"2026-12-04", {{"tiled", 4}}}, {"2026-12-05", {{"sent", 2}}}}));
    // A time beyond any calendar gives a placeholder day string instead of failing.
    EXPECT_EQ(TimeBack::day(1e300, berlin), "0000-00-00");

    TimeBack other;
    other.days = {{"2026-12-04", {{"tiled", 3}, {"moved", 1}}}, {"2026-12-06", {{"sent", -1}}}};
    // add merges per day and per action: matching names sum (3 + 4 = 7), while new names and days
    // are copied, negative counts included.
    record.add(other);
    EXPECT_EQ(record.days, (Days{{"2026-12-04", {{"moved", 1}, {"tiled", 7}}},
                                 {"2026-12-05", {{"sent", 2}}},
                                 {"2026-12-06", {{"sent", -1}}}}));
}

TEST(TimeBackCount, HostileCountsSaturateInsteadOfOverflowing) {
    TimeBack record;
    // most − 1 plus 5 clamps at most instead of wrapping negative.
    record.days["2026-12-04"]["tiled"] = most - 1;
    record.count(TimeBackAction::tiled, 5, utc(2026, 12, 4), berlin);
    EXPECT_EQ(record.days["2026-12-04"]["tiled"], most);

    TimeBack hostile;
    hostile.days = {{"2026-12-03", {{"tiled", most}}},
                    {"2026-12-04", {{"corrected", least}, {"moved", most}}}};
    // Adding the same hostile record twice keeps each extreme pinned at its bound.
    record.add(hostile);
    record.add(hostile);
    EXPECT_EQ(record.days, (Days{{"2026-12-03", {{"tiled", most}}},
                                 {"2026-12-04", {{"corrected", least}, {"moved", most}, {"tiled", most}}}}));
    // The range takes in both days, so tiled is most plus most, clamped to most; moved is not an
    // action the tally knows, so it is left out.
    TimeBack::Tally tally = record.tally(utc(2026, 12, 3), utc(2026, 12, 4), berlin);
    EXPECT_EQ(tally.counts, (Counts{{TimeBackAction::tiled, most}, {TimeBackAction::corrected, least}}));
    EXPECT_EQ(tally.seconds(), most);  // both products saturate upward
    // corrected at most, times −3 seconds, clamps to least.
    EXPECT_EQ(tallyOf({{TimeBackAction::corrected, most}}).seconds(), least);
    // sent and tiled both count as placed windows, and their sum clamps at most.
    EXPECT_EQ(tallyOf({{TimeBackAction::sent, most}, {TimeBackAction::tiled, most}}).windowsPlaced(), most);
}

// Counts of known actions that no day holds go, with the days they leave empty; the
// bounds themselves, and names this version does not know, stay.
TEST(TimeBackCount, CountsNoDayHoldsAreDropped) {
    TimeBack record;
    record.days = {{"2026-12-03",
                    {{"tiled", TimeBack::mostInADay},
                     {"arranged", TimeBack::mostInADay + 1},
                     {"sent", -1},
                     {"restored", 0},
                     {"moved", -5},
                     {"Tiled", most}}},
                   {"2026-12-04", {{"corrected", least}, {"summoned", most}}},
                   {"2026-12-05", {}}};
    // Four counts go: arranged above mostInADay, sent at −1, and both counts of the day that held
    // only corrected and summoned, which is then removed; mostInADay itself is 10,000,000 and
    // stays, as do zero, the unknown moved and the differently cased Tiled, and the day that was
    // empty to begin with.
    EXPECT_EQ(record.dropImpossibleCounts(), 4);
    EXPECT_EQ(record.days,
              (Days{{"2026-12-03", {{"Tiled", most}, {"moved", -5}, {"restored", 0}, {"tiled", 10'000'000}}},
                    {"2026-12-05", {}}}));
    // A second pass finds nothing more to drop.
    EXPECT_EQ(record.dropImpossibleCounts(), 0);
}

TEST(TimeBackTally, SumsKnownActionsOfTheDaysInRange) {
    TimeBack record;
    record.days = {{"2026-12-01", {{"sent", 100}}},
                   {"2026-12-02", {{"tiled", 3}, {"corrected", 1}, {"moved", 50}}},
                   {"2026-12-03", {{"displayReturned", 4}}},
                   {"2026-12-04", {{"summoned", 2}}},
                   {"2026-12-05", {{"sent", 100}}}};
    // The range includes both ends, so the sent counts of the days before and after are left out.
    TimeBack::Tally tally = record.tally(utc(2026, 12, 2), utc(2026, 12, 4), berlin);
    EXPECT_EQ(tally.counts, (Counts{{TimeBackAction::tiled, 3},
                                    {TimeBackAction::corrected, 1},
                                    {TimeBackAction::displayReturned, 4},
                                    {TimeBackAction::summoned, 2}}));
    // tiled 3 at 2 s, corrected 1 at −3 s and summoned 2 at 1 s; displayReturned adds no seconds.
    EXPECT_EQ(tally.seconds(), 6 - 3 + 2);
    EXPECT_EQ(tally.windowsPlaced(), 3);
    // A range whose start is after its end sums nothing.
    EXPECT_TRUE(record.tally(utc(2026, 12, 4), utc(2026, 12, 2), berlin).isEmpty());

    TimeBack::Tally returned = record.tally(utc(2026, 12, 3), utc(2026, 12, 3), berlin);
    // A nonzero count keeps a tally from being empty even at zero seconds, while a tally of zero
    // counts is empty.
    EXPECT_FALSE(returned.isEmpty());
    EXPECT_EQ(returned.seconds(), 0);
    EXPECT_TRUE(tallyOf({{TimeBackAction::tiled, 0}}).isEmpty());
    // Minutes round toward zero and are never negative.
    EXPECT_EQ(tallyOf({{TimeBackAction::sent, 39}}).minutes(), 1);
    EXPECT_EQ(tallyOf({{TimeBackAction::sent, 40}}).minutes(), 2);
    EXPECT_EQ(tallyOf({{TimeBackAction::corrected, 30}}).minutes(), 0);
}

TEST(TimeBackDays, WeekAndPruneCountCalendarDaysAcrossClockChanges) {
    TimeBack month;
    for (int day = 26; day <= 30; ++day) month.days["2026-11-" + std::to_string(day)]["tiled"] = day;
    for (int day = 1; day <= 5; ++day) month.days["2026-12-0" + std::to_string(day)]["tiled"] = 1;
    // The week is the given day and the six before it: 28 + 29 + 30 from the earlier month plus 1
    // on each of the first four days, while the day after the given one is left out.
    EXPECT_EQ(month.week(utc(2026, 12, 4), berlin)[TimeBackAction::tiled], 28 + 29 + 30 + 4);

    // Six days before half past midnight in summer time is half past midnight in
    // winter time, not half past eleven the evening before.
    TimeBack spring = recordOf({"2026-03-24", "2026-03-25", "2026-03-31", "2026-04-01"});
    // 22:30 UTC here is 00:30 the next day in Berlin summer time, so the week holds the 25th to
    // the 31st and two of the listed days.
    EXPECT_EQ(spring.week(utc(2026, 3, 30, 22, 30), berlin)[TimeBackAction::tiled], 2);

    TimeBack record = recordOf({"2026-09-05", "2026-09-06", "2026-12-04", "2026-12-05", "2026-12-06",
                                "2026-10-xx", "garbage", "1999-01-01"});
    // As the kept keys show, a day 89 calendar days back stays and one 90 back goes, the next day
    // stays and the day after goes; the key with xx for a day, which sorts inside the kept range,
    // stays while the other malformed keys go.
    record.prune(utc(2026, 12, 4), berlin);
    EXPECT_EQ(keys(record), (vector<string>{"2026-09-06", "2026-10-xx", "2026-12-04", "2026-12-05"}));
    TimeBack summer = recordOf({"2026-03-03", "2026-03-04"});
    summer.prune(utc(2026, 5, 31, 22, 30), berlin);  // 2026-06-01 00:30 in Berlin
    // 89 days back still stays although the span crosses the spring clock change, so prune counts
    // calendar days, not 24-hour steps.
    EXPECT_EQ(keys(summer), vector<string>{"2026-03-04"});
}

TEST(TimeBackJSON, ReadsOnlyObjectsOfWholeCounts) {
    auto read = [](const char* text) { return TimeBack::fromJSON(nlohmann::json::parse(text)); };
    // Whole numbers written as 4.0 or 1e2 are accepted, and unknown top-level keys are ignored.
    auto record = read(R"({"days":{"d":{"tiled":3,"moved":-2,"sent":4.0,"summoned":1e2}},"extra":1})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->days, (Days{{"d", {{"tiled", 3}, {"moved", -2}, {"sent", 4}, {"summoned", 100}}}}));
    EXPECT_EQ(read(R"({"days":{"d":{"tiled":9223372036854775807}}})")->days["d"]["tiled"], most);
    EXPECT_EQ(TimeBack::fromJSON(record->toJSON()), record);
    // A missing days object, wrong container types, strings, fractions, null, and any value past
    // INT64_MAX, written as an integer or a float, each reject the whole record rather than
    // skipping one entry.
    for (const char* bad :
         {R"({})", R"([])", R"({"days":[]})", R"({"days":{"d":[]}})", R"({"days":{"d":{"tiled":"3"}}})",
          R"({"days":{"d":{"tiled":3.5}}})", R"({"days":{"d":{"tiled":9223372036854775808}}})",
          R"({"days":{"d":{"tiled":1e19}}})", R"({"days":{"d":{"tiled":9.223372036854775808e18}}})",
          R"({"days":{"d":{"tiled":null}}})"})
        EXPECT_FALSE(read(bad)) << bad;

    // The stored bytes escape slashes, as the platform's encoder does, and read back.
    const TimeBack slashed{{{"a/b", {{"x\"", -1}}}}};
    // The slash is written as \/ and the quote in the key is escaped.
    EXPECT_EQ(slashed.encoded(), R"({"days":{"a\/b":{"x\"":-1}}})");
    EXPECT_EQ(TimeBack::decoded(*slashed.encoded()), slashed);
    // A key that is not valid UTF-8 cannot be encoded, so there are no bytes at all.
    EXPECT_EQ((TimeBack{{{"\xFF", {}}}}).encoded(), std::nullopt);
    EXPECT_EQ(TimeBack::decoded("not json"), std::nullopt);
}

TEST(TimeBackWordsText, BackMenuLineBreakdownAndHowCounted) {
    const auto back = [](Counts counts) { return TimeBackWords::back(tallyOf(counts), "en_US"); };
    // corrected alone gives negative seconds, phrased as no time back.
    EXPECT_EQ(back({{TimeBackAction::corrected, 1}}), "no time back yet");
    // 6 − 3 = 3 s is under a minute.
    EXPECT_EQ(back({{TimeBackAction::tiled, 3}, {TimeBackAction::corrected, 1}}), "under a minute back");
    // 360 tiled at 2 s is 720 s, 12 minutes.
    EXPECT_EQ(back({{TimeBackAction::tiled, 360}}), "12 minutes back");
    // 60,000 at 2 s is 120,000 s, 2,000 minutes, grouped by the locale's separator.
    EXPECT_EQ(back({{TimeBackAction::tiled, 60000}}), "2,000 minutes back");
    EXPECT_EQ(TimeBackWords::back(tallyOf({{TimeBackAction::tiled, 60000}}), "de_DE"), "2.000 minutes back");
    // 30 sent at 3 s is 90 s, rounded down to 1 minute, and a single placed window takes the
    // singular.
    EXPECT_EQ(TimeBackWords::menuLine(tallyOf({{TimeBackAction::sent, 30}}), "en_US"),
              "This week: 1 minute back \u00B7 30 windows placed");
    EXPECT_EQ(TimeBackWords::menuLine(tallyOf({{TimeBackAction::restored, 1}}), "en_US"),
              "This week: under a minute back \u00B7 1 window placed");

    // Only actions worth seconds and with a nonzero count get a line, so displayReturned and the
    // zero summoned have none; each line puts the count, grouped, before its seconds per action.
    EXPECT_EQ(TimeBackWords::breakdown(tallyOf({{TimeBackAction::corrected, 2},
                                                {TimeBackAction::tiled, 1},
                                                {TimeBackAction::displayReturned, 5},
                                                {TimeBackAction::summoned, 0},
                                                {TimeBackAction::arranged, 1234}}),
                                       "en_US"),
              (vector<string>{"1 new window tiled \u00D7 2 s", "1,234 apps in their usual spot \u00D7 2 s",
                              "2 corrections and undos \u00D7 \u22123 s"}));
    EXPECT_TRUE(TimeBackWords::breakdown(tallyOf({}), "en_US").empty());
    EXPECT_EQ(TimeBackWords::howCounted(),
              (vector<string>{"Counted at 2 s a window placed, 3 s one sent to its Workspace,",
                              "1 s a Summon jump, and \u22123 s a correction or undo."}));
}
