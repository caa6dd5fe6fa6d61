/*
 * Checks a document against the rules of the Swiss QR-bill and returns the first one it breaks, as
 * a field key and a message, or nothing. The order is fixed: paper and currency, then account,
 * reference, total, creditor address and text lengths. Later steps lean on earlier ones: which
 * reference is accepted depends on the kind of account found before it, and the name checks read
 * the bill built from the same document. A document without a QR-bill leaves at the first test, so
 * nothing after it runs for one.
 */
#include "SwissQrValidation.h"

#include "Iban.h"
#include "Money.h"
#include "SwissQrFields.h"
#include "SwissQrPayload.h"
#include "SwissQrReference.h"
#include "UnicodeText.h"

namespace fennick {

namespace {
// Counts code points by skipping UTF-8 continuation bytes, those whose top two bits are 10.
// "Zürich" has 7 bytes, but the second byte of "ü" (0xBC & 0xC0 is 0x80) is skipped, which gives
// 6. The limits below are in characters, so size() would refuse accented texts that fit.
std::size_t characterCount(std::string_view text)
{
    std::size_t n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

struct TextField
{
    // The key goes into the issue to name the field, the label opens its message.
    const char *key;
    const char *label;
    // A reference, not a copy: a row may be used only while the document and the bill it points
    // into are alive.
    const std::string &value;
    std::size_t maxCharacters;
};
} // namespace

std::optional<ValidationIssue> validateSwissQrBill(const InvoiceDocument &doc)
{
    if (!isSwissQrBill(doc))
        return std::nullopt;
    if (doc.pageSize != PageSize::a4)
        return ValidationIssue{"pageSize", "The Swiss QR-bill is printed on A4 paper: choose A4."};
    if (doc.currency != "CHF" && doc.currency != "EUR")
        return ValidationIssue{"currency", "The Swiss QR-bill takes CHF or EUR only: change the currency."};
    const std::string account = Iban::electronic(doc.iban);
    if (account.empty())
        return ValidationIssue{"iban", "Add the IBAN or QR-IBAN the Swiss QR-bill is paid into."};
    // Tested ahead of the check digits, so a German IBAN is reported for its country even when its
    // digits are wrong too.
    if (account.substr(0, 2) != "CH" && account.substr(0, 2) != "LI")
        return ValidationIssue{"iban", "The Swiss QR-bill is paid into a Swiss or Liechtenstein IBAN (CH or LI)."};
    if (!Iban::isValid(account))
        return ValidationIssue{"iban", "Check the IBAN: its check digits do not match."};

    const std::string reference = SwissQrReference::electronic(doc.qrReference);
    // Decides which references are allowed: a QR-IBAN needs a QR reference, while another IBAN
    // takes a creditor reference or none.
    const bool qrIban = Iban::isQrIban(account);
    if (reference.empty()) {
        if (qrIban)
            return ValidationIssue{"qrReference", "A QR-IBAN is paid with a QR reference: add its 27 digits."};
    } else if (SwissQrReference::looksLikeCreditorReference(reference)) {
        if (qrIban)
            return ValidationIssue{"qrReference",
                                   "A QR-IBAN is paid with a QR reference, not an RF creditor reference."};
        // Each problem returns its own message; only a sound reference falls out of the switch and
        // goes on to the amount.
        switch (SwissQrReference::checkCreditorReference(reference)) {
        case SwissQrReference::Problem::none:
            break;
        case SwissQrReference::Problem::wrongLength:
            return ValidationIssue{"qrReference", "Check the creditor reference: it has 5 to 25 characters."};
        case SwissQrReference::Problem::badCharacters:
            return ValidationIssue{"qrReference",
                                   "Check the creditor reference: RF, two check digits, then letters and digits."};
        case SwissQrReference::Problem::checkDigit:
            return ValidationIssue{"qrReference", "Check the creditor reference: its check digits do not match."};
        }
    } else {
        // Whatever does not look like a creditor reference is taken for a QR reference. With an
        // ordinary IBAN the pairing is reported first, before the digits are looked at.
        if (!qrIban)
            return ValidationIssue{"qrReference",
                                   "A QR reference is paid into a QR-IBAN: use an RF creditor reference or none."};
        switch (SwissQrReference::checkQrReference(reference)) {
        case SwissQrReference::Problem::none:
            break;
        case SwissQrReference::Problem::wrongLength:
            return ValidationIssue{"qrReference", "Check the QR reference: it has 27 digits."};
        case SwissQrReference::Problem::badCharacters:
            return ValidationIssue{"qrReference", "Check the QR reference: it has digits only."};
        case SwissQrReference::Problem::checkDigit:
            return ValidationIssue{"qrReference", "Check the QR reference: its check digit does not match."};
        }
    }

    // A total exactly at the limit passes.
    if (computeTotals(doc).total > SwissQrPayload::maxAmount)
        return ValidationIssue{"items", "The Swiss QR-bill carries amounts up to 999,999,999.99."};

    const std::optional<SwissQrBill> bill = SwissQrPayload::billOf(doc);
    // Reads the name the bill carries rather than doc.businessName, because that is the one that
    // gets printed and encoded.
    if (bill->creditor.name.empty())
        return ValidationIssue{"businessName", "Add your business name."};
    if (isBlank(doc.businessPostcode))
        return ValidationIssue{"businessPostcode", "Add your postcode: the Swiss QR-bill prints your address."};
    if (isBlank(doc.businessCity))
        return ValidationIssue{"businessCity", "Add your town: the Swiss QR-bill prints your address."};
    if (doc.businessCountry.empty())
        return ValidationIssue{"businessCountry", "Add your country: the Swiss QR-bill prints your address."};

    // The order of the rows decides which field is reported when several are too long. The bill's
    // creditor name is filed under "payeeName" here, but under "businessName" when it is missing.
    const TextField fields[] = {
        {"payeeName", "The payee name", bill->creditor.name, SwissQrPayload::maxNameCharacters},
        {"businessStreet", "Your street", doc.businessStreet, SwissQrPayload::maxStreetCharacters},
        {"businessBuildingNumber", "Your building number", doc.businessBuildingNumber,
         SwissQrPayload::maxBuildingNumberCharacters},
        {"businessPostcode", "Your postcode", doc.businessPostcode, SwissQrPayload::maxPostcodeCharacters},
        {"businessCity", "Your town", doc.businessCity, SwissQrPayload::maxTownCharacters},
        {"clientName", "The client name", doc.clientName, SwissQrPayload::maxNameCharacters},
        {"clientStreet", "The client's street", doc.clientStreet, SwissQrPayload::maxStreetCharacters},
        {"clientBuildingNumber", "The client's building number", doc.clientBuildingNumber,
         SwissQrPayload::maxBuildingNumberCharacters},
        {"clientPostcode", "The client's postcode", doc.clientPostcode, SwissQrPayload::maxPostcodeCharacters},
        {"clientCity", "The client's town", doc.clientCity, SwissQrPayload::maxTownCharacters},
        {"qrMessage", "The message", doc.qrMessage, SwissQrPayload::maxMessageCharacters},
        {"qrBillingInformation", "The billing information", doc.qrBillingInformation,
         SwissQrPayload::maxMessageCharacters},
    };
    for (const TextField &f : fields) {
        // Measured without the blanks at either end, so trailing spaces alone cannot push a text
        // over its limit.
        const std::string value = trimmed(f.value);
        if (characterCount(value) > f.maxCharacters)
            return ValidationIssue{f.key, std::string(f.label) + " is longer than the Swiss QR-bill's " +
                                              std::to_string(f.maxCharacters) + " characters."};
    }
    // The two texts share one limit, which the loop cannot see: 100 and 50 characters each fit
    // into 140, but together they make 150.
    if (characterCount(trimmed(doc.qrMessage)) + characterCount(trimmed(doc.qrBillingInformation)) >
        SwissQrPayload::maxMessageCharacters)
        return ValidationIssue{"qrMessage",
                               "The message and the billing information together are longer than 140 characters."};
    return std::nullopt;
}

} // namespace fennick
