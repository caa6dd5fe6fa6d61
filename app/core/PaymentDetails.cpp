/*
 * Turns a document's raw bank fields into the one set of transfer details, giving up as soon as
 * the electronic form of the IBAN comes out empty, so the fallbacks are resolved just for
 * documents that ask for a transfer.
 */
#include "PaymentDetails.h"

#include "Bic.h"
#include "Iban.h"
#include "UnicodeText.h"

namespace fennick {

std::optional<PaymentDetails> paymentDetailsOf(const InvoiceDocument &doc)
{
    const std::string iban = Iban::electronic(doc.iban);
    if (iban.empty())
        return std::nullopt;
    // A field of nothing but white space counts as missing, so a payee name of "  " falls back to
    // the business name.
    const auto orElse = [](std::string_view field, std::string_view fallback) {
        const std::string_view value = trimmedView(field);
        return std::string(value.empty() ? trimmedView(fallback) : value);
    };
    PaymentDetails details;
    details.payee = orElse(doc.payeeName, doc.businessName);
    details.iban = iban;
    details.bic = Bic::electronic(doc.bic);
    details.reference = orElse(doc.paymentReference, doc.invoiceNumber);
    if (details.reference.empty())
        details.reference = defaultInvoiceNumber; // what the page shows as the number
    return details;
}

} // namespace fennick
