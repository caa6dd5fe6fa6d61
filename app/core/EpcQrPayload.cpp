#include "EpcQrPayload.h"

#include "Bic.h"
#include "Iban.h"
#include "Money.h"
#include "NumberText.h"
#include "UnicodeText.h"

#include <vector>

namespace fennick {

namespace {
// The code points of a field, with control characters and line separators
// as blanks and bytes that are not UTF-8 as U+FFFD, trimmed.
std::vector<std::string> characters(std::string_view text)
{
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8(text, pos, c);
        if (length == 0) {
            out.emplace_back("\uFFFD");
            ++pos;
            continue;
        }
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
        out.emplace_back(control ? std::string(" ") : std::string(text.substr(pos, length)));
        pos += length;
    }
    const auto blank = [](const std::string &ch) {
        char32_t c = 0;
        return decodeUtf8(ch, 0, c) == ch.size() && isTrimmedSpace(c);
    };
    while (!out.empty() && blank(out.back()))
        out.pop_back();
    std::size_t lead = 0;
    while (lead < out.size() && blank(out[lead]))
        ++lead;
    out.erase(out.begin(), out.begin() + std::ptrdiff_t(lead));
    return out;
}

// The first `count` characters, without a blank the cut left at the end.
std::string cut(const std::vector<std::string> &chars, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count && i < chars.size(); ++i)
        out += chars[i];
    return trimmed(out);
}
} // namespace

std::string EpcQrPayload::build(const PaymentDetails &details, double amount)
{
    const std::vector<std::string> name = characters(details.payee);
    const std::vector<std::string> remittance = characters(details.reference);
    std::size_t nameCount = std::min(name.size(), maxNameCharacters);
    std::size_t remittanceCount = std::min(remittance.size(), maxRemittanceCharacters);
    const std::string head = "BCD\n002\n1\nSCT\n" + details.bic + "\n";
    const std::string middle = "\n" + details.iban + "\nEUR" + fixedHalfUp(amount, 2) + "\n\n\n";
    while (true) {
        std::string payload = head + cut(name, nameCount) + middle + cut(remittance, remittanceCount);
        if (payload.size() <= maxBytes || (nameCount == 0 && remittanceCount == 0))
            return payload;
        --(remittanceCount > 0 ? remittanceCount : nameCount);
    }
}

std::optional<std::string> EpcQrPayload::forDocument(const InvoiceDocument &doc)
{
    if (doc.currency != "EUR")
        return std::nullopt;
    const std::optional<PaymentDetails> details = paymentDetailsOf(doc);
    if (!details || !Iban::isValid(details->iban) || (!details->bic.empty() && !Bic::isValid(details->bic)))
        return std::nullopt;
    if (characters(details->payee).empty())
        return std::nullopt;
    const double total = computeTotals(doc).total;
    if (!(total >= minAmount && total <= maxAmount))
        return std::nullopt;
    return build(*details, total);
}

} // namespace fennick
