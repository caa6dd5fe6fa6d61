/*
 * Converts between instants, counts of seconds and calendar fields by two separate routes.
 * fromTimePoint, fromUnixSeconds and unixMicroseconds go through the C library and follow the
 * process's time zone; fromSeconds and secondsSinceEpoch are plain arithmetic on 86400-second
 * days. A count from one route must not be fed to the other, or the result shifts by the zone's
 * offset.
 */
#include "LocalDateTime.h"

#include <ctime>

namespace fennick {

LocalDateTime LocalDateTime::fromTimePoint(std::chrono::system_clock::time_point at)
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(at.time_since_epoch()).count();
    std::int64_t seconds = micros / 1'000'000;
    std::int64_t fraction = micros % 1'000'000;
    // Division truncates toward zero, so an instant before 1970 leaves a negative remainder: -1
    // microsecond has to become second -1 with fraction 999999.
    if (fraction < 0) {
        fraction += 1'000'000;
        --seconds;
    }
    return fromUnixSeconds(seconds, static_cast<int>(fraction));
}

LocalDateTime LocalDateTime::fromUnixSeconds(std::int64_t seconds, int microsecond)
{
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            microsecond};
}

LocalDateTime LocalDateTime::fromSeconds(std::int64_t seconds, int microsecond)
{
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const int secondOfDay = static_cast<int>(rest);
    return {CalendarDate::fromDays(days), secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60, microsecond};
}

std::int64_t LocalDateTime::secondsSinceEpoch() const
{
    return date.toDays() * 86400 + hour * 3600 + minute * 60 + second;
}

std::int64_t LocalDateTime::unixMicroseconds() const
{
    std::tm local{};
    local.tm_year = date.year - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative flag makes mktime work out for itself whether daylight saving applies at this
    // date.
    local.tm_isdst = -1;
    return std::int64_t(std::mktime(&local)) * 1'000'000 + microsecond;
}

LocalDateTime LocalDateTime::clampedToWritableYears() const
{
    if (date.year < 1)
        return {{1, 1, 1}};
    if (date.year > 9999)
        return {{9999, 12, 31}, 23, 59, 59, 999999};
    return *this;
}

} // namespace fennick
