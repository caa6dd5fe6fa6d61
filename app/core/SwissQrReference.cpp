/*
 * Normalises, checks and prints the two kinds of payment reference. The checks and grouped() first
 * bring their input to electronic form, so blanks and small letters in typed text do no harm.
 * Neither check picks the kind itself: a caller decides with looksLikeCreditorReference which one
 * applies.
 */
#include "SwissQrReference.h"

#include "Iban.h"

#include <algorithm>

namespace fennick {

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}
} // namespace

std::string SwissQrReference::electronic(std::string_view text)
{
    // An IBAN's electronic form is the same rule: no white space, capitals.
    return Iban::electronic(text);
}

bool SwissQrReference::looksLikeCreditorReference(std::string_view text)
{
    const std::string reference = electronic(text);
    return reference.size() >= 2 && reference[0] == 'R' && reference[1] == 'F';
}

// Each digit is added to the carry and looked up to give the next carry. For "21": 2 gives 4, then
// 4 + 1 = 5 gives 2, so the check digit is 10 - 2 = 8. The input must be digits only, since they
// index the table.
int SwissQrReference::mod10Recursive(std::string_view digits)
{
    static constexpr int table[] = {0, 9, 4, 6, 8, 2, 7, 1, 3, 5};
    int carry = 0;
    for (char c : digits)
        carry = table[(carry + (c - '0')) % 10];
    // The last modulo turns 10 into 0 when the carry is 0.
    return (10 - carry) % 10;
}

SwissQrReference::Problem SwissQrReference::checkQrReference(std::string_view text)
{
    const std::string reference = electronic(text);
    // Tested before the length, so a short text with a letter reports badCharacters; an empty one
    // passes here and reports wrongLength.
    if (!std::all_of(reference.begin(), reference.end(), isDigit))
        return Problem::badCharacters;
    if (reference.size() != qrReferenceLength)
        return Problem::wrongLength;
    const std::string_view body = std::string_view(reference).substr(0, qrReferenceLength - 1);
    return mod10Recursive(body) == reference.back() - '0' ? Problem::none : Problem::checkDigit;
}

SwissQrReference::Problem SwissQrReference::checkCreditorReference(std::string_view text)
{
    const std::string reference = electronic(text);
    // The length comes first here because the next test reads the first four characters.
    if (reference.size() < 5 || reference.size() > 25)
        return Problem::wrongLength;
    if (reference.substr(0, 2) != "RF" || !isDigit(reference[2]) || !isDigit(reference[3]) ||
        !std::all_of(reference.begin() + 4, reference.end(), [](char c) { return isDigit(c) || isCapital(c); }))
        return Problem::badCharacters;
    // ISO 7064 mod 97-10 with the head moved to the end, as for an IBAN.
    int remainder = 0;
    const auto feed = [&](char c) {
        // A letter counts as two digits, A as 10 to Z as 35, hence the factor 100. Reducing at
        // each step keeps the number small.
        remainder = isDigit(c) ? (remainder * 10 + (c - '0')) % 97 : (remainder * 100 + (c - 'A' + 10)) % 97;
    };
    for (char c : std::string_view(reference).substr(4))
        feed(c);
    for (char c : std::string_view(reference).substr(0, 4))
        feed(c);
    return remainder == 1 ? Problem::none : Problem::checkDigit;
}

std::string SwissQrReference::grouped(std::string_view text)
{
    const std::string reference = electronic(text);
    std::string out;
    if (looksLikeCreditorReference(reference)) {
        for (std::size_t i = 0; i < reference.size(); ++i) {
            if (i > 0 && i % 4 == 0)
                out += ' ';
            out += reference[i];
        }
        return out;
    }
    // The odd group goes first: 27 digits give a head of 2, so blanks fall before positions 2, 7,
    // 12 and so on. With a head of 0 the test i > 0 prevents a leading blank.
    const std::size_t head = reference.size() % 5;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (i > 0 && (i + 5 - head) % 5 == 0)
            out += ' ';
        out += reference[i];
    }
    return out;
}

} // namespace fennick
