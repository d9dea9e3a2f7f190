#include "CorvalenCore/Calendar.h"

#include <cmath>
#include <limits>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace corvalen {

// The zone's calendar is never used directly: an ICU calendar keeps the date it
// works on inside itself, so every operation works on its own clone and calendars
// may be shared between threads.
struct Calendar::Zone {
    std::unique_ptr<icu::Calendar> prototype;

    std::unique_ptr<icu::Calendar> at(double date) const {
        if (!prototype || !std::isfinite(date)) return nullptr;
        std::unique_ptr<icu::Calendar> calendar(prototype->clone());
        UErrorCode status = U_ZERO_ERROR;
        // Not lenient, so a date beyond the calendar's range fails instead of being clamped.
        if (calendar) calendar->setTime(date * 1000, status);
        return calendar && U_SUCCESS(status) ? std::move(calendar) : nullptr;
    }

    // Without a calendar (ICU's data missing) every operation gives "absent".
    static std::shared_ptr<const Zone> gregorian(icu::TimeZone* adoptedZone) {
        auto zone = std::make_shared<Zone>();
        if (!adoptedZone) return zone;
        UErrorCode status = U_ZERO_ERROR;
        auto calendar = std::make_unique<icu::GregorianCalendar>(adoptedZone, icu::Locale::getRoot(), status);
        if (U_FAILURE(status)) return zone;
        calendar->setLenient(false);
        zone->prototype = std::move(calendar);
        return zone;
    }
};

std::optional<Calendar> Calendar::inTimeZone(std::string_view identifier) {
    auto id = icu::UnicodeString::fromUTF8(
        icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())));
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
    icu::UnicodeString found, unknown;
    if (!zone || zone->getID(found) == icu::TimeZone::getUnknown().getID(unknown)) return std::nullopt;
    return Calendar(Zone::gregorian(zone.release()));
}

Calendar Calendar::current() { return Calendar(Zone::gregorian(icu::TimeZone::detectHostTimeZone())); }

Calendar Calendar::utc() { return Calendar(Zone::gregorian(icu::TimeZone::getGMT()->clone())); }

std::string Calendar::timeZoneIdentifier() const {
    std::string result;
    icu::UnicodeString id;
    if (zone->prototype) zone->prototype->getTimeZone().getID(id).toUTF8String(result);
    return result;
}

std::optional<Calendar::Day> Calendar::day(double date) const {
    auto calendar = zone->at(date);
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    Day day{calendar->get(UCAL_YEAR, status), calendar->get(UCAL_MONTH, status) + 1,
            calendar->get(UCAL_DATE, status)};
    return U_SUCCESS(status) ? std::optional(day) : std::nullopt;
}

std::optional<double> Calendar::addingDays(int64_t days, double date) const {
    auto calendar = zone->at(date);
    // No date in range lies more days away than an int32_t holds.
    if (!calendar || days < std::numeric_limits<int32_t>::min() || days > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_DATE, static_cast<int32_t>(days), status);
    double millis = calendar->getTime(status);
    return U_SUCCESS(status) ? std::optional(millis / 1000) : std::nullopt;
}

}  // namespace corvalen
