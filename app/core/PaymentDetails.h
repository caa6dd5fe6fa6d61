#pragma once

#include "InvoiceDocument.h"

#include <optional>
#include <string>

namespace fennick {

// The bank transfer a document asks for, with the fallbacks resolved: what
// the PDF prints and the payment QR code and an e-invoice carry.
struct PaymentDetails
{
    std::string payee;     // the payee name, else the business name (trimmed; may be empty)
    std::string iban;      // electronic form: no blanks, capitals
    std::string bic;       // electronic form, or "" when none is given
    std::string reference; // the payment reference, else the document number

    friend bool operator==(const PaymentDetails &, const PaymentDetails &) = default;
};

// Present exactly when the document gives an IBAN. The IBAN and BIC are
// taken as they are, valid or not: validation decides about an export.
std::optional<PaymentDetails> paymentDetailsOf(const InvoiceDocument &doc);

} // namespace fennick
