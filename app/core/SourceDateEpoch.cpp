#include "SourceDateEpoch.h"

#include <charconv>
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
    if (error != std::errc() || end != text.data() + text.size() || seconds < 0 || seconds > 253402300799)
        return "SOURCE_DATE_EPOCH must be a whole number of seconds since 1970 (up to the year 9999), not \"" +
               std::string(text) + "\"";
#ifdef _WIN32
    _putenv_s("TZ", "UTC");
    _tzset();
#else
    setenv("TZ", "UTC", 1);
    tzset();
#endif
    return std::make_unique<FixedClock>(std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
}

} // namespace fennick
