#pragma once

#include <string>
#include <string_view>

namespace fennick {

// Business identifier codes (ISO 9362): a 4-character party prefix, a
// 2-letter country code, a 2-character location and an optional 3-character
// branch, 8 or 11 letters and digits in all.
class Bic
{
public:
    // Without white space, as it is stored.
    static std::string compact(std::string_view text);
    // Compact and in capitals.
    static std::string electronic(std::string_view text);
    // Judges the electronic form; lower-case letters count as capitals.
    static bool isValid(std::string_view text);
};

} // namespace fennick
