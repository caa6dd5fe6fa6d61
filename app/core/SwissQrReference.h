#pragma once

#include <string>
#include <string_view>

namespace fennick {

// The two structured payment references a Swiss QR-bill carries: the QR
// reference (27 digits, the last a recursive modulo-10 check digit), which
// goes with a QR-IBAN only, and the ISO 11649 creditor reference ("RF", two
// mod-97 check digits, up to 21 letters or digits), which goes with any
// other IBAN.
class SwissQrReference
{
public:
    enum class Problem
    {
        none,
        wrongLength,   // not 27 digits; for RF, not 5 to 25 characters
        badCharacters, // anything but digits; for RF, letters and digits
        checkDigit     // the check digit or digits do not match
    };

    static constexpr std::size_t qrReferenceLength = 27;

    // The text without blanks and in capitals, as the code carries it.
    static std::string electronic(std::string_view text);
    // True when the text (electronic form) starts with "RF": it is meant as
    // a creditor reference, and is judged as one.
    static bool looksLikeCreditorReference(std::string_view text);

    static Problem checkQrReference(std::string_view text);
    static Problem checkCreditorReference(std::string_view text);

    // The modulo-10 recursive check digit of a string of digits.
    static int mod10Recursive(std::string_view digits);

    // The printed forms: a QR reference in groups of five from the right
    // ("21 00000 00003 13947 14300 09017"), a creditor reference in groups
    // of four from the left.
    static std::string grouped(std::string_view text);
};

} // namespace fennick
