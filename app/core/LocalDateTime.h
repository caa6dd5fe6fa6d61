#pragma once

#include "CalendarDate.h"

#include <chrono>
#include <compare>

namespace fennick {

// A wall-clock date and time in local time, to the microsecond, held as the
// calendar fields themselves: every year from 0001 to 9999 is representable,
// where a count of nanoseconds since 1970 overflows outside 1678-2262.
struct LocalDateTime
{
    CalendarDate date;
    int hour = 0;   // 0..23
    int minute = 0; // 0..59
    int second = 0; // 0..59
    int microsecond = 0;

    // The local time of an instant, in the process's time zone.
    static LocalDateTime fromTimePoint(std::chrono::system_clock::time_point at);
    // The same for seconds since the Unix epoch, for instants the nanosecond
    // clock cannot hold.
    static LocalDateTime fromUnixSeconds(std::int64_t seconds, int microsecond);
    // The wall time that many seconds after 1970-01-01T00:00:00 (before it
    // when negative), counting every day as 86 400 seconds, as UTC does.
    static LocalDateTime fromSeconds(std::int64_t secondsSinceEpoch, int microsecond);
    // The inverse: seconds since 1970-01-01T00:00:00 as if this wall time were UTC.
    std::int64_t secondsSinceEpoch() const;
    // The instant this local wall time names, in the process's time zone,
    // as microseconds since the Unix epoch.
    std::int64_t unixMicroseconds() const;
    // The nearest time in the years 0001-9999, the years the stored form has
    // four digits for.
    LocalDateTime clampedToWritableYears() const;

    friend auto operator<=>(const LocalDateTime &, const LocalDateTime &) = default;
};

} // namespace fennick
