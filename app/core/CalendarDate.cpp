/*
 * Converts between calendar dates and day counts by reckoning years from March, so that the leap
 * day falls last, in eras of 400 years or 146097 days.
 */
#include "CalendarDate.h"

namespace fennick {

// Howard Hinnant's days-from-civil and civil-from-days.
std::int64_t CalendarDate::toDays() const
{
    // January and February belong to the year before: 1970-01-01 has y = 1969, era 4, yoe 369, doy
    // 306, and comes out as day 0.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t m = month;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The day is added last and unchecked, so April 31 gives the same count as May 1.
    return era * 146097 + doe - 719468 + (day - 1);
}

CalendarDate CalendarDate::fromDays(std::int64_t days)
{
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

} // namespace fennick
