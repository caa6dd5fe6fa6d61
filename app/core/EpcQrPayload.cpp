#include "EpcQrPayload.h"

#include "Bic.h"
#include "Iban.h"
#include "Money.h"
#include "NumberText.h"
#include "UnicodeText.h"

#include <vector>

namespace fennick {

namespace {
// The first `limit` code points of a field after its leading blanks, with
// control characters and line separators as blanks and bytes that are not
// UTF-8 as U+FFFD. Reads no further than it needs: a field may be megabytes.
std::vector<std::string> characters(std::string_view text, std::size_t limit)
{
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos < text.size() && out.size() < limit;) {
        char32_t c = 0xFFFD;
        std::size_t length = decodeUtf8(text, pos, c);
        std::string character;
        if (length == 0) {
            length = 1;
            character = "\uFFFD";
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029) {
            c = ' ';
            character = " ";
        } else {
            character = std::string(text.substr(pos, length));
        }
        pos += length;
        if (out.empty() && isTrimmedSpace(c))
            continue;
        out.push_back(std::move(character));
    }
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
    const std::vector<std::string> name = characters(details.payee, maxNameCharacters);
    const std::vector<std::string> remittance = characters(details.reference, maxRemittanceCharacters);
    std::size_t nameCount = name.size();
    std::size_t remittanceCount = remittance.size();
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
    // A credit note is owed to the client: a code would ask the client to pay
    // its amount to the seller.
    if (isCreditNote(doc) || doc.currency != "EUR")
        return std::nullopt;
    const std::optional<PaymentDetails> details = paymentDetailsOf(doc);
    if (!details || !Iban::isValid(details->iban) || (!details->bic.empty() && !Bic::isValid(details->bic)))
        return std::nullopt;
    if (characters(details->payee, 1).empty())
        return std::nullopt;
    const double total = computeTotals(doc).total;
    if (!(total >= minAmount && total <= maxAmount))
        return std::nullopt;
    return build(*details, total);
}

} // namespace fennick
