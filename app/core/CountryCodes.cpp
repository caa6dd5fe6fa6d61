/*
 * Finds codes by binary search, which needs isoCountryCodes to be in ascending order.
 */
#include "CountryCodes.h"

#include "IsoCountryList.h"

#include <algorithm>

namespace fennick {

bool isCountryCode(std::string_view code)
{
    return code.size() == 2 && std::binary_search(isoCountryCodes.begin(), isoCountryCodes.end(), code);
}

} // namespace fennick
