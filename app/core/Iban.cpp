/*
 * Brings typed IBANs into their electronic form, groups them for reading and checks them. The
 * public functions build on electronic, which itself uses compact, so they accept text with blanks
 * and small letters. check goes from country to length to characters to check digits, and each
 * step relies on the ones before it: the length test makes the indexing valid, and the character
 * tests make the text fit for mod97. The first step that fails gives the Problem returned.
 */
#include "Iban.h"

#include "UnicodeText.h"

#include <algorithm>

namespace fennick {

namespace {
// One country's IBAN form. The views point at string literals, so an entry owns nothing.
struct CountryLayout
{
    std::string_view country;
    // The account part after the check digits, in the registry's notation:
    // "8!n10!n" is 8 digits then 10 digits; n digits, a capital letters,
    // c letters or digits.
    std::string_view bban;
};

// The SWIFT IBAN registry's countries, sorted by code.
constexpr CountryLayout layouts[] = {
    {"AD", "4!n4!n12!c"},       {"AE", "3!n16!n"},
    {"AL", "8!n16!c"},          {"AT", "5!n11!n"},
    {"AZ", "4!a20!c"},          {"BA", "3!n3!n8!n2!n"},
    {"BE", "3!n7!n2!n"},        {"BG", "4!a4!n2!n8!c"},
    {"BH", "4!a14!c"},          {"BI", "5!n5!n11!n2!n"},
    {"BR", "8!n5!n10!n1!a1!c"}, {"BY", "4!c4!n16!c"},
    {"CH", "5!n12!c"},          {"CR", "4!n14!n"},
    {"CY", "3!n5!n16!c"},       {"CZ", "4!n6!n10!n"},
    {"DE", "8!n10!n"},          {"DJ", "5!n5!n11!n2!n"},
    {"DK", "4!n9!n1!n"},        {"DO", "4!c20!n"},
    {"EE", "2!n2!n11!n1!n"},    {"EG", "4!n4!n17!n"},
    {"ES", "4!n4!n1!n1!n10!n"}, {"FI", "3!n11!n"},
    {"FK", "2!a12!n"},          {"FO", "4!n9!n1!n"},
    {"FR", "5!n5!n11!c2!n"},    {"GB", "4!a6!n8!n"},
    {"GE", "2!a16!n"},          {"GI", "4!a15!c"},
    {"GL", "4!n9!n1!n"},        {"GR", "3!n4!n16!c"},
    {"GT", "4!c20!c"},          {"HR", "7!n10!n"},
    {"HU", "3!n4!n1!n15!n1!n"}, {"IE", "4!a6!n8!n"},
    {"IL", "3!n3!n13!n"},       {"IQ", "4!a3!n12!n"},
    {"IS", "4!n2!n6!n10!n"},    {"IT", "1!a5!n5!n12!c"},
    {"JO", "4!a4!n18!c"},       {"KW", "4!a22!c"},
    {"KZ", "3!n13!c"},          {"LB", "4!n20!c"},
    {"LC", "4!a24!c"},          {"LI", "5!n12!c"},
    {"LT", "5!n11!n"},          {"LU", "3!n13!c"},
    {"LV", "4!a13!c"},          {"LY", "3!n3!n15!n"},
    {"MC", "5!n5!n11!c2!n"},    {"MD", "2!c18!c"},
    {"ME", "3!n13!n2!n"},       {"MK", "3!n10!c2!n"},
    {"MN", "4!n12!n"},          {"MR", "5!n5!n11!n2!n"},
    {"MT", "4!a5!n18!c"},       {"MU", "4!a2!n2!n12!n3!n3!a"},
    {"NI", "4!a20!n"},          {"NL", "4!a10!n"},
    {"NO", "4!n6!n1!n"},        {"OM", "3!n16!c"},
    {"PK", "4!a16!c"},          {"PL", "8!n16!n"},
    {"PS", "4!a21!c"},          {"PT", "4!n4!n11!n2!n"},
    {"QA", "4!a21!c"},          {"RO", "4!a16!c"},
    {"RS", "3!n13!n2!n"},       {"RU", "9!n5!n15!c"},
    {"SA", "2!n18!c"},          {"SC", "4!a2!n2!n16!n3!a"},
    {"SD", "2!n12!n"},          {"SE", "3!n16!n1!n"},
    {"SI", "5!n8!n2!n"},        {"SK", "4!n6!n10!n"},
    {"SM", "1!a5!n5!n12!c"},    {"SO", "4!n3!n12!n"},
    {"ST", "4!n4!n11!n2!n"},    {"SV", "4!a20!n"},
    {"TL", "3!n14!n2!n"},       {"TN", "2!n3!n13!n2!n"},
    {"TR", "5!n1!n16!c"},       {"UA", "6!n19!c"},
    {"VA", "3!n15!n"},          {"VG", "4!a16!n"},
    {"XK", "4!n10!n2!n"},       {"YE", "4!a4!n18!c"},
};

// Returns a pointer into the constant table, valid for the whole run, or null for a country that
// is not listed. The code must be in capitals.
const CountryLayout *layoutFor(std::string_view country)
{
    for (const CountryLayout &layout : layouts)
        if (layout.country == country)
            return &layout;
    return nullptr;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

// The layout written out one class letter per character: "2!n3!a" gives "nnaaa".
std::string expanded(std::string_view bban)
{
    // In "8!n10!n" the digits 1 and 0 build the count 10, and the letter n then writes it out and
    // resets it: eight n and ten n, eighteen in all. The '!' is skipped, so each count is taken as
    // an exact length.
    std::string classes;
    std::size_t count = 0;
    for (char c : bban) {
        if (isDigit(c))
            count = count * 10 + std::size_t(c - '0');
        else if (c != '!') {
            classes.append(count, c);
            count = 0;
        }
    }
    return classes;
}

// Small letters fit no class; electronic has raised them before this is asked.
bool fits(char c, char kind)
{
    switch (kind) {
    case 'n':
        return isDigit(c);
    case 'a':
        return isCapital(c);
    default:
        return isDigit(c) || isCapital(c);
    }
}

// ISO 7064 mod 97-10 over the rearranged IBAN: the first four characters
// move to the end, each letter stands for the two digits 10 to 35.
int mod97(std::string_view iban)
{
    // The number has far too many digits for an integer type, so the remainder is taken after each
    // character. It stays below 97, and the largest value in between is 96 * 100 + 35.
    int remainder = 0;
    const auto feed = [&](char c) {
        if (isDigit(c)) {
            remainder = (remainder * 10 + (c - '0')) % 97;
        } else {
            // A letter adds two decimal digits, hence the factor 100: after a remainder of 5, D is
            // 13, and 513 modulo 97 is 28.
            const int value = c - 'A' + 10;
            remainder = (remainder * 100 + value) % 97;
        }
    };
    // Needs at least four characters, as substr(4) throws on a shorter text, and nothing but
    // digits and capitals.
    for (char c : iban.substr(4))
        feed(c);
    for (char c : iban.substr(0, 4))
        feed(c);
    return remainder;
}
} // namespace

// Drops blanks anywhere in the text, not only at its ends. It steps by whole UTF-8 characters, so
// a byte inside a longer character is not taken for a blank.
std::string Iban::compact(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        std::size_t length = decodeUtf8(text, pos, c);
        if (length == 0)
            length = 1; // not UTF-8: keep the byte, the check refuses it
        else if (isTrimmedSpace(c)) {
            pos += length;
            continue;
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

// Raises only the letters a to z. Any other character is kept, so that check can refuse it instead
// of passing a text the user did not type.
std::string Iban::electronic(std::string_view text)
{
    std::string out = compact(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
    return out;
}

// A German IBAN of 22 characters becomes five groups of four and one of two, with no blank at the
// end. The text is not checked first.
std::string Iban::grouped(std::string_view text)
{
    const std::string iban = electronic(text);
    std::string out;
    for (std::size_t i = 0; i < iban.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            out += ' ';
        out += iban[i];
    }
    return out;
}

// True for a Swiss or Liechtenstein IBAN whose five digits after the check digits lie from 30000
// to 31999: 31999 counts, 32000 does not. The check digits themselves are not verified, so this
// does not replace check.
bool Iban::isQrIban(std::string_view text)
{
    const std::string iban = electronic(text);
    if (iban.size() != 21 || (iban.substr(0, 2) != "CH" && iban.substr(0, 2) != "LI"))
        return false;
    int institution = 0;
    for (char c : std::string_view(iban).substr(4, 5)) {
        if (!isDigit(c))
            return false;
        institution = institution * 10 + (c - '0');
    }
    return institution >= 30000 && institution <= 31999;
}

Iban::Problem Iban::check(std::string_view text)
{
    const std::string iban = electronic(text);
    // The size is tested first so that both letters can be read.
    if (iban.size() < 2 || !isCapital(iban[0]) || !isCapital(iban[1]))
        return Problem::unknownCountry;
    const CountryLayout *layout = layoutFor(std::string_view(iban).substr(0, 2));
    if (!layout)
        return Problem::unknownCountry;
    const std::string classes = expanded(layout->bban);
    // The 4 stands for the country code and check digits, which the layout leaves out: DE has 18
    // more, so 22 in all.
    if (iban.size() != 4 + classes.size())
        return Problem::wrongLength;
    // The layout does not cover these two positions, so they are tested on their own.
    if (!isDigit(iban[2]) || !isDigit(iban[3]))
        return Problem::badCharacters;
    for (std::size_t i = 0; i < classes.size(); ++i)
        if (!fits(iban[4 + i], classes[i]))
            return Problem::badCharacters;
    // A valid IBAN leaves the remainder 1, not 0.
    return mod97(iban) == 1 ? Problem::none : Problem::checkDigits;
}

} // namespace fennick
