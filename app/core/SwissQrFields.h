#pragma once

#include "InvoiceDocument.h"
#include "JsonText.h"

namespace fennick {

// The stored keys of the Swiss QR-bill. Each is written only when it is set,
// so a document that never chose the QR-bill is stored exactly as before.

inline constexpr std::size_t maxStreetLength = 70;
inline constexpr std::size_t maxBuildingNumberLength = 16;
inline constexpr std::size_t maxQrReferenceLength = 40; // room for the blanks people group it with
inline constexpr std::size_t maxQrMessageLength = 140;
inline constexpr std::size_t maxQrBillingInformationLength = 140;

// True when the page carries the QR-bill: it is chosen and the document is
// an invoice (an estimate asks for no payment).
inline bool isSwissQrBill(const InvoiceDocument &doc)
{
    return doc.paymentKind == PaymentKind::swissQr && !isEstimate(doc);
}

void writeSwissQrFields(Json &document, const InvoiceDocument &doc);
// Reads the keys leniently: texts capped, an unknown payment kind as a
// transfer.
void readSwissQrFields(const Json &document, InvoiceDocument &doc);

} // namespace fennick
