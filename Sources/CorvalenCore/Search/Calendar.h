#pragma once

// The Gregorian calendar of one time zone, for the few places where the core
// needs calendar days: day keys and "six days before" across month ends and
// daylight-saving changes. Dates are seconds since 1970.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace corvalen {

class Calendar {
public:
    // A calendar in the time zone with this identifier ("Europe/Berlin", "UTC",
    // "GMT+01:00"); absent when no such zone is known.
    static std::optional<Calendar> inTimeZone(std::string_view identifier);
    // The calendar of the system's time zone.
    static Calendar current();
    static Calendar utc();

    std::string timeZoneIdentifier() const;

    struct Day {
        int year = 0;  // within its era, as calendars count years: 1 BC is year 1
        int month = 0;
        int day = 0;

        friend bool operator==(const Day&, const Day&) = default;
    };

    // The calendar day holding `date`; absent for a date the calendar cannot hold.
    std::optional<Day> day(double date) const;

    // The same time of day `days` calendar days later (earlier when negative): a
    // day across a daylight-saving change is 23 or 25 hours long. Absent when the
    // result is out of the calendar's range.
    std::optional<double> addingDays(int64_t days, double date) const;

private:
    struct Zone;
    explicit Calendar(std::shared_ptr<const Zone> timeZone) : zone(std::move(timeZone)) {}
    std::shared_ptr<const Zone> zone;
};

}  // namespace corvalen
