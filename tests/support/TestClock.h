#pragma once

#include "core/FixedClock.h"

namespace fennick::test {

// 2025-03-14 20:30 UTC, which is already 2025-03-15 09:30 in Auckland: a date
// computed in UTC instead of local time shows up as the 14th.
inline std::chrono::system_clock::time_point pinnedNow()
{
    using namespace std::chrono;
    return sys_days{year{2025} / March / 14} + hours{20} + minutes{30};
}
inline constexpr const char *pinnedToday = "2025-03-15";

} // namespace fennick::test
