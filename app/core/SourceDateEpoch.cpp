/*
 * Turns an environment variable into a fixed clock with one of three results: a null pointer when
 * it is unset or empty, a message when it is unusable, or the clock. A caller must therefore test
 * the pointer as well as the variant's alternative.
 */
#include "SourceDateEpoch.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace fennick {

std::variant<std::unique_ptr<FixedClock>, std::string> sourceDateClock()
{
    const char *value = std::getenv("SOURCE_DATE_EPOCH");
    if (!value || !*value)
        return std::unique_ptr<FixedClock>();
    const std::string_view text = value;
    long long seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The clock counts in the system clock's ticks (nanoseconds): a later
    // second would wrap around to a date centuries before.
    constexpr long long latest =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::duration::max()).count();
    // The number must use up the whole text, so "12x" is refused, as is a value too large for long
    // long.
    if (error != std::errc() || end != text.data() + text.size() || seconds < 0 || seconds > latest)
        return "SOURCE_DATE_EPOCH must be a whole number of seconds since 1970, at most " + std::to_string(latest) +
               " (in the year 2262), not \"" + std::string(text) + "\"";
#ifdef _WIN32
    // Reached only with a valid value, so a refused one leaves the time zone alone.
    _putenv_s("TZ", "UTC");
    _tzset();
#else
    setenv("TZ", "UTC", 1);
    tzset();
#endif
    return std::make_unique<FixedClock>(std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
}

} // namespace fennick
