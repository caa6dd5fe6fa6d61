#include "Bic.h"

#include "Iban.h"

namespace fennick {

std::string Bic::compact(std::string_view text)
{
    return Iban::compact(text); // the same blanks are dropped from both
}

std::string Bic::electronic(std::string_view text)
{
    return Iban::electronic(text);
}

bool Bic::isValid(std::string_view text)
{
    const std::string bic = electronic(text);
    if (bic.size() != 8 && bic.size() != 11)
        return false;
    for (std::size_t i = 0; i < bic.size(); ++i) {
        const char c = bic[i];
        const bool letter = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        // The country code is letters only; every other place takes both.
        if (i == 4 || i == 5 ? !letter : !(letter || digit))
            return false;
    }
    return true;
}

} // namespace fennick
