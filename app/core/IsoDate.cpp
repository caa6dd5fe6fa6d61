/*
 * Converts between date texts, calendar dates and clock moments, and derives due dates from them.
 * dueDateFor() parses the text, falls back to the local date, adds the days and formats the
 * result.
 */
#include "IsoDate.h"

#include "Clock.h"

#include <cstdio>
#include <ctime>

namespace fennick {

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int digitsValue(std::string_view text)
{
    int value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return value;
}
} // namespace

std::optional<CalendarDate> parseIsoDate(std::string_view text)
{
    // Comes first, so that the fixed positions read below exist.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!isDigit(text[i]))
            return std::nullopt;
    }
    const int month = digitsValue(text.substr(5, 2));
    const int day = digitsValue(text.substr(8, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return CalendarDate{digitsValue(text.substr(0, 4)), month, day}.normalised();
}

std::string formatIsoDate(const CalendarDate &date)
{
    char buffer[32];
    // The sign is written apart because %04d counts it in the width: year -5 gives "-0005", not
    // "-005".
    if (date.year < 0)
        std::snprintf(buffer, sizeof buffer, "-%04d-%02d-%02d", -date.year, date.month, date.day);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

CalendarDate localDate(std::chrono::system_clock::time_point at)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    // tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string todayIsoDate(const Clock &clock)
{
    return formatIsoDate(localDate(clock.now()));
}

std::string dueDateFor(std::string_view text, const Clock &clock)
{
    // value_or evaluates its argument either way, so the clock is read even when the text is a
    // date.
    const CalendarDate start = parseIsoDate(text).value_or(localDate(clock.now()));
    return formatIsoDate(start.plusDays(14));
}

} // namespace fennick
