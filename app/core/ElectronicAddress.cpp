/*
 * Checks an electronic address against the rules of its scheme, and chooses the address a party is
 * given. electronicAddressProblem returns a phrase that the validation puts into its own message,
 * or an empty string when it finds nothing. electronicAddressOf prefers a typed identifier and
 * otherwise derives one, without checking the result. Both use the vatSchemes table, the first
 * from scheme to prefix, the second from prefix to scheme.
 */
#include "ElectronicAddress.h"

#include "UnicodeText.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace fennick {

namespace {
// The VAT schemes of the EAS list, by the VAT identifier's prefix.
constexpr std::pair<std::string_view, std::string_view> vatSchemes[] = {
    {"AD", "9922"}, {"AL", "9923"}, {"AT", "9914"}, {"BA", "9924"}, {"BE", "9925"}, {"BG", "9926"}, {"CH", "9927"},
    {"CY", "9928"}, {"CZ", "9929"}, {"DE", "9930"}, {"EE", "9931"}, {"EL", "9933"}, {"ES", "9920"}, {"FR", "9957"},
    {"GB", "9932"}, {"HR", "9934"}, {"HU", "9910"}, {"IE", "9935"}, {"IT", "0211"}, {"LI", "9936"}, {"LT", "9937"},
    {"LU", "9938"}, {"LV", "9939"}, {"MC", "9940"}, {"ME", "9941"}, {"MK", "9942"}, {"MT", "9943"}, {"NL", "9944"},
    {"PL", "9945"}, {"PT", "9946"}, {"RO", "9947"}, {"RS", "9948"}, {"SI", "9949"}, {"SK", "9950"}, {"SM", "9951"},
    {"TR", "9952"}, {"VA", "9953"}};

// Empty text is refused explicitly, since all_of is true for an empty range.
bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A GS1 number's last digit: weights 3 and 1 from the right.
bool hasGs1CheckDigit(std::string_view digits)
{
    // For 1234567890128 the digits before the last give 26 at weight 1 and 22 at weight 3, so 26 +
    // 66 = 92, and 10 - 2 = 8 matches the last digit. The text must be digits only and not empty,
    // which the caller tests first.
    int sum = 0;
    for (std::size_t i = 0; i + 1 < digits.size(); ++i) {
        const int weight = (digits.size() - 1 - i) % 2 == 1 ? 3 : 1;
        sum += (digits[i] - '0') * weight;
    }
    // The outer modulo turns 10 into 0 when the sum is a multiple of ten.
    return (10 - sum % 10) % 10 == digits.back() - '0';
}
} // namespace

bool isEasScheme(std::string_view scheme)
{
    return std::find(easSchemes.begin(), easSchemes.end(), scheme) != easSchemes.end();
}

std::string electronicAddressProblem(std::string_view scheme, std::string_view id)
{
    id = trimmedView(id);
    // EM must be handled before the list of schemes, which does not contain it. An empty
    // identifier has no @, so front() and back() are not reached for it.
    if (scheme == "EM")
        return id.find('@') == std::string_view::npos || id.front() == '@' || id.back() == '@'
                   ? "an e-mail address has an @ between its two parts"
                   : "";
    if (!isEasScheme(scheme))
        return "the scheme is not one of the electronic address schemes (EAS), such as 0208 or 9930";
    if (id.empty())
        return "the identifier is missing";
    if (scheme == "0208") {
        // A Belgian enterprise number: ten digits, the last two 97 minus the
        // first eight modulo 97.
        if (id.size() != 10 || !allDigits(id))
            return "a Belgian enterprise number has ten digits, such as 0417865904";
        // For 0417865904: 4178659 modulo 97 is 93, and 97 - 93 = 4 matches the final 04. A
        // remainder of 0 calls for 97.
        const long first = std::stol(std::string(id.substr(0, 8)));
        if (97 - first % 97 != std::stol(std::string(id.substr(8))))
            return "the enterprise number's check digits do not match (a digit is mistyped)";
        return "";
    }
    if (scheme == "0088") {
        if (id.size() != 13 || !allDigits(id) || !hasGs1CheckDigit(id))
            return "a GLN has thirteen digits, the last a check digit";
        return "";
    }
    // The prefix must be in capitals, as in the table. Under 0211 the prefix is not required, and
    // a listed scheme that has no entry here passes without a check of its form.
    for (const auto &[prefix, code] : vatSchemes) {
        if (code == scheme && code != "0211" && !id.starts_with(prefix))
            return "this VAT number starts with " + std::string(prefix);
    }
    return "";
}

std::optional<ElectronicAddress> electronicAddressOf(const InvoiceDocument &doc, bool client, bool peppol)
{
    // A typed identifier wins even when its scheme is blank; the scheme is then returned empty.
    const std::string id = trimmed(client ? doc.clientEndpointId : doc.businessEndpointId);
    if (!id.empty())
        return ElectronicAddress{trimmed(client ? doc.clientEndpointScheme : doc.businessEndpointScheme), id};
    if (peppol) {
        const std::string vatId = trimmed(client ? doc.clientVatId : doc.businessVatId);
        for (const auto &[prefix, code] : vatSchemes) {
            // A bare prefix such as "DE" is not an identifier. The one returned keeps its prefix,
            // as electronicAddressProblem expects: DE123456789 under 9930.
            if (code != "0211" && vatId.size() > 2 && vatId.starts_with(prefix))
                return ElectronicAddress{std::string(code), vatId};
        }
        return std::nullopt;
    }
    const std::string email = trimmed(client ? doc.clientEmail : doc.businessEmail);
    if (!email.empty())
        return ElectronicAddress{"EM", email};
    return std::nullopt;
}

} // namespace fennick
