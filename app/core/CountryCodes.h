#pragma once

#include <string_view>

namespace fennick {

// True for an ISO 3166-1 alpha-2 code in capitals ("DE", "FR"). The list is
// taken from Debian's iso-codes when the program is built.
bool isCountryCode(std::string_view code);

} // namespace fennick
