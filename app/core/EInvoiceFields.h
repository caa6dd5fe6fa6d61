#pragma once

#include "InvoiceDocument.h"
#include "JsonText.h"

#include <string_view>

namespace fennick {

// The stored keys of the e-invoice data. Each is written only when it is set,
// so a document that never used the e-invoice is stored exactly as before.

inline constexpr std::size_t maxCountryLength = 2;
inline constexpr std::size_t maxPostcodeLength = 16;
inline constexpr std::size_t maxCityLength = 80;
inline constexpr std::size_t maxVatIdLength = 30;
inline constexpr std::size_t maxRegistrationIdLength = 60;
inline constexpr std::size_t maxBuyerReferenceLength = 80;
inline constexpr std::size_t maxExemptionReasonLength = 200;
inline constexpr std::size_t maxEndpointIdLength = 100;
inline constexpr std::size_t maxEndpointSchemeLength = 4;
inline constexpr std::size_t maxPrecedingNumberLength = 40;

// True when the document is exported as an e-invoice: the switch is on and
// it is an invoice (an estimate is never one).
inline bool isEInvoice(const InvoiceDocument &doc)
{
    return doc.eInvoice && !isEstimate(doc);
}

inline bool isXRechnung(const InvoiceDocument &doc)
{
    return isEInvoice(doc) && doc.eInvoiceProfile == EInvoiceProfile::xrechnung;
}

// "zeroRated", "exempt", "reverseCharge", "intraCommunity".
std::string_view zeroRateCategoryText(ZeroRateCategory category);

// The address as the page prints it: the typed lines, then "postcode city"
// when either is given, then the country code when the two parties are in
// different countries. Without those fields, the typed lines alone.
std::string postalAddress(const InvoiceDocument &doc, bool client);

void writeEInvoiceFields(Json &document, const InvoiceDocument &doc);
// Reads the keys leniently: texts trimmed and capped (country codes in
// capitals), the switch only from a JSON true, an unknown category as
// zero-rated.
void readEInvoiceFields(const Json &document, InvoiceDocument &doc);

} // namespace fennick
