#pragma once

#include "InvoiceDocument.h"

#include <optional>
#include <string>

namespace fennick {

// A structured address as the Swiss Payments Code carries it (type "S").
struct SwissQrAddress
{
    std::string name;
    std::string street;
    std::string buildingNumber;
    std::string postcode;
    std::string town;
    std::string country; // ISO 3166-1 alpha-2

    friend bool operator==(const SwissQrAddress &, const SwissQrAddress &) = default;
};

// What a QR-bill says, resolved from a document: the payment part, the
// receipt and the code all show this.
struct SwissQrBill
{
    std::string account; // the IBAN or QR-IBAN, electronic form
    SwissQrAddress creditor;
    std::optional<double> amount; // none: the payer fills it in
    std::string currency;         // "CHF" or "EUR"
    std::optional<SwissQrAddress> debtor;
    std::string referenceType; // "QRR", "SCOR" or "NON"
    std::string reference;     // electronic form, "" with NON
    std::string message;
    std::string billingInformation;

    friend bool operator==(const SwissQrBill &, const SwissQrBill &) = default;
};

// The Swiss Payments Code, version 0200, coding type 1 (UTF-8): every field
// on a line of its own, CR LF between lines, the empty ones kept in their
// places, "EPD" closing the payment data.
class SwissQrPayload
{
public:
    static constexpr std::size_t maxNameCharacters = 70;
    static constexpr std::size_t maxStreetCharacters = 70;
    static constexpr std::size_t maxBuildingNumberCharacters = 16;
    static constexpr std::size_t maxPostcodeCharacters = 16;
    static constexpr std::size_t maxTownCharacters = 35;
    static constexpr std::size_t maxMessageCharacters = 140; // message and billing information together
    static constexpr double maxAmount = 999999999.99;

    // The bill a document asks for; nothing unless it is a QR-bill invoice.
    // Its texts are as typed (trimmed); build() makes them fit.
    static std::optional<SwissQrBill> billOf(const InvoiceDocument &doc);

    // The payload of a checked bill. Characters outside the standard's set
    // become a full stop (one for each run of them), line breaks and other
    // control characters blanks; each field is cut to its length.
    static std::string build(const SwissQrBill &bill);

    // billOf() then build(), or nothing when the document is no QR-bill.
    static std::optional<std::string> forDocument(const InvoiceDocument &doc);

    // The text in the standard's character set (as build() writes a field),
    // cut after `maxCharacters` characters and trimmed.
    static std::string permitted(std::string_view text, std::size_t maxCharacters);
    // True when every character of the text is in the standard's set.
    static bool isPermitted(std::string_view text);
};

} // namespace fennick
