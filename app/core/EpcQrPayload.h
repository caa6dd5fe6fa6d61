#pragma once

#include "InvoiceDocument.h"
#include "PaymentDetails.h"

#include <optional>
#include <string>

namespace fennick {

// The text of a "SEPA credit transfer" payment QR code as banking apps read
// it (EPC069-12, version 002, UTF-8): service tag, version, character set,
// SCT, BIC, payee name, IBAN, amount, purpose, structured and unstructured
// remittance, one per line.
class EpcQrPayload
{
public:
    static constexpr std::size_t maxNameCharacters = 70;
    static constexpr std::size_t maxRemittanceCharacters = 140;
    static constexpr std::size_t maxBytes = 331; // the whole payload, as the guideline caps it
    static constexpr double minAmount = 0.01;
    static constexpr double maxAmount = 999999999.99;

    // The payload for a document, or nothing when it cannot carry one: no
    // valid IBAN, a BIC that is not valid, no payee name, a currency other
    // than EUR, or a total outside 0.01 to 999,999,999.99.
    static std::optional<std::string> forDocument(const InvoiceDocument &doc);

    // The payload for checked details and an amount in euros. Line breaks and
    // other control characters inside a field become blanks (a line break
    // would shift every later field); the name is cut to 70 characters and
    // the reference, sent as unstructured remittance, to 140, at character
    // boundaries, and the reference (then the name) further until the whole
    // text fits in 331 bytes.
    static std::string build(const PaymentDetails &details, double amount);
};

} // namespace fennick
