#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fennick {

// What the program knows of a currency: whether a document may be in it and
// how many decimals its amounts have (JPY 0, EUR 2, KWD 3). The list is the
// active ISO 4217 currencies as ICU's data holds them.
class CurrencyInfo
{
public:
    // An active ISO 4217 code, exact and in capitals ("usd" is not one).
    static bool isKnown(std::string_view code);
    // The number of minor-unit digits; 2 for a code that is not known.
    static int minorUnits(std::string_view code);
    // The eight long-standing currencies in their order, then every other
    // active code in alphabetical order.
    static const std::vector<std::string> &listed();
    // The currency's name in a language (an ICU locale id such as "de" or
    // "ar"), as CLDR has it ("Euro", "يورو"); the code itself where CLDR has
    // no name.
    static std::string name(std::string_view code, const std::string &locale);
};

} // namespace fennick
