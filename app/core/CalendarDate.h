#pragma once

#include <compare>
#include <cstdint>

namespace fennick {

// A day of the proleptic Gregorian calendar, free of time zones: the document
// only ever deals in whole local days.
struct CalendarDate
{
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31

    // Days since 1970-01-01; day values past the month's end carry over.
    std::int64_t toDays() const;
    static CalendarDate fromDays(std::int64_t days);
    // The same date with a day of the month that may run past its end folded
    // into the following months.
    CalendarDate normalised() const { return fromDays(toDays()); }
    CalendarDate plusDays(int days) const { return fromDays(toDays() + days); }

    friend auto operator<=>(const CalendarDate &, const CalendarDate &) = default;
};

} // namespace fennick
