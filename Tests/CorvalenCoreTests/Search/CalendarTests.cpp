/*
 * Tests the calendar's time-zone-aware days. day() gives the local date of a timestamp in seconds.
 * addingDays() moves by calendar days while keeping the local time of day. Both give nothing for
 * out-of-range input.
 */
#include <gtest/gtest.h>

#include "CorvalenCoreTests/CoreTesting.h"

using namespace corvalen;

namespace {
constexpr double hour = 3600;
}  // namespace

TEST(CalendarDays, FollowTheZoneNotUTC) {
    const double justAfterMidnightInBerlin = 1772667000;  // 2026-03-04 23:30 UTC
    // Late evening in UTC is already the next day in the Berlin zone.
    EXPECT_EQ(berlin.day(justAfterMidnightInBerlin), (Calendar::Day{2026, 3, 5}));
    EXPECT_EQ(Calendar::utc().day(justAfterMidnightInBerlin), (Calendar::Day{2026, 3, 4}));
    EXPECT_EQ(berlin.timeZoneIdentifier(), "Europe/Berlin");
    EXPECT_FALSE(Calendar::current().timeZoneIdentifier().empty());
    // An unknown zone name gives no calendar, while a fixed GMT offset is accepted.
    EXPECT_FALSE(Calendar::inTimeZone("Mars/Olympus_Mons"));
    EXPECT_TRUE(Calendar::inTimeZone("GMT+05:30"));
}

TEST(CalendarDays, AddingKeepsTheTimeOfDayAcrossMonthsAndClockChanges) {
    const double noonMarch30 = 1774864800;  // 12:00 summer time, the day after the change
    EXPECT_EQ(berlin.addingDays(-1, noonMarch30), noonMarch30 - 24 * hour);
    // The night of the change is an hour short.
    EXPECT_EQ(berlin.addingDays(-2, noonMarch30), noonMarch30 - 47 * hour);
    // Adding two days from there returns to the same noon.
    EXPECT_EQ(berlin.addingDays(2, noonMarch30 - 47 * hour), noonMarch30);
    const double noonMarch1 = 1772362800;
    // Going back a day from the first of a month lands on the last day of the month before.
    EXPECT_EQ(berlin.day(*berlin.addingDays(-1, noonMarch1)), (Calendar::Day{2026, 2, 28}));
}

TEST(CalendarDays, DatesOutOfRangeAreAbsent) {
    const Calendar utc = Calendar::utc();
    for (double date : {1e300, -1e300, notANumber, infinity}) {
        EXPECT_FALSE(utc.day(date)) << date;
        EXPECT_FALSE(utc.addingDays(1, date)) << date;
    }
    // Counts whose result overflows give nothing; two billion days from zero still fits.
    EXPECT_FALSE(utc.addingDays(INT64_MAX, 0));
    EXPECT_FALSE(utc.addingDays(2'000'000'000, 1.8e14));
    EXPECT_TRUE(utc.addingDays(2'000'000'000, 0));
}
