#pragma once

#include <string>
#include <string_view>

namespace fennick {

// International bank account numbers (ISO 13616): the country's length and
// account-number layout from the IBAN registry, and the mod-97 check.
class Iban
{
public:
    enum class Problem
    {
        none,
        unknownCountry, // the first two characters are no registry country
        wrongLength,    // not the length that country's IBANs have
        badCharacters,  // letters where digits belong, or symbols
        checkDigits     // the mod-97 check fails
    };

    // The text without white space, as it is stored: people copy IBANs in
    // groups of four, with blanks or no-break spaces between them.
    static std::string compact(std::string_view text);

    // Judges the text after compact(); lower-case letters count as capitals.
    static Problem check(std::string_view text);
    static bool isValid(std::string_view text) { return check(text) == Problem::none; }

    // A Swiss or Liechtenstein IBAN whose institution identification (the
    // five digits after the check digits) is in 30000 to 31999: the QR-IBAN
    // a QR reference is paid into. Judges the form only, not the check.
    static bool isQrIban(std::string_view text);

    // The electronic form: compact, in capitals.
    static std::string electronic(std::string_view text);
    // The printed form: the electronic form in groups of four.
    static std::string grouped(std::string_view text);
};

} // namespace fennick
