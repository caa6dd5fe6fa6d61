#pragma once

#include "CalendarDate.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace fennick {

class Clock;

// Documents hold their dates as texts YYYY-MM-DD. A day up to 31 is accepted
// in any month and carries over (2025-04-31 is 1 May 2025).
std::optional<CalendarDate> parseIsoDate(std::string_view text);
std::string formatIsoDate(const CalendarDate &date);

// The local calendar date of a moment, in the machine's time zone.
CalendarDate localDate(std::chrono::system_clock::time_point at);

std::string todayIsoDate(const Clock &clock);
// Fourteen days after the given date text, or after today when it is not one.
std::string dueDateFor(std::string_view text, const Clock &clock);

} // namespace fennick
