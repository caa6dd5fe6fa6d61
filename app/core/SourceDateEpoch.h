#pragma once

#include "FixedClock.h"

#include <memory>
#include <string>
#include <variant>

namespace fennick {

// SOURCE_DATE_EPOCH, the reproducible-builds convention: a whole number of
// seconds since 1970 that stands in for "now", in the renderer and the
// program alike. Its dates are UTC dates (the process's time zone is set to
// UTC), so the same input gives the same bytes in any time zone. No clock
// when the variable is not set; the message when it is not such a number or
// is later than the clock can hold (9223372036, in April 2262).
std::variant<std::unique_ptr<FixedClock>, std::string> sourceDateClock();

} // namespace fennick
