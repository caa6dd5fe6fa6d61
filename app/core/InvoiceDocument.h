#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fennick {

class Clock;

enum class DocumentKind
{
    invoice,
    estimate,
    creditNote,       // cites the invoice it credits (precedingInvoiceNumber)
    correctiveInvoice // replaces an issued invoice, which it cites the same way
};
enum class PageSize
{
    a4,
    letter
};
enum class TemplateStyle
{
    classic,
    modern,
    minimal
};

// How the rows taxed at 0 % are treated in an e-invoice (EN 16931 categories
// Z, E, AE and K). A breakdown holds one group per category, so one choice
// covers all 0 % rows of a document.
enum class ZeroRateCategory
{
    zeroRated,
    exempt,
    reverseCharge,
    intraCommunity
};

// Which e-invoice the switch makes: the hybrid PDF (Factur-X / ZUGFeRD,
// EN 16931 profile) or XRechnung 3.0 in CII, the XML German public buyers
// ask for.
enum class EInvoiceProfile
{
    facturX,
    xrechnung
};

// How the page asks to be paid: a bank transfer (with the SEPA payment code
// where it applies) or the Swiss QR-bill's payment part and receipt.
enum class PaymentKind
{
    transfer,
    swissQr
};

std::string_view kindText(DocumentKind kind);
std::string_view templateText(TemplateStyle style);
std::string_view pageSizeText(PageSize size);

// The eight long-standing currencies, first in the editor's list and shown
// with their own short symbols; a document may be in any active ISO 4217
// currency (CurrencyInfo).
inline constexpr std::array<std::string_view, 8> currencyCodes{"USD", "EUR", "GBP", "PKR", "AED", "CAD", "AUD", "INR"};
bool isCurrencyCode(std::string_view code);

inline constexpr std::string_view defaultAccentColor = "#036efc";
inline constexpr std::string_view defaultInvoiceNumber = "INV-0001";
inline constexpr std::string_view defaultCreditNoteNumber = "CN-0001";
inline constexpr double maxQuantity = 999999;
inline constexpr double maxRate = 1000000000;
inline constexpr double maxPercent = 100;
inline constexpr std::size_t maxItems = 50;
inline constexpr std::string_view defaultTaxLabel = "Tax";
inline constexpr std::size_t maxUnitLength = 12;     // characters
inline constexpr std::size_t maxTaxLabelLength = 20; // characters

struct LineItem
{
    std::string description;
    double qty = 1;
    double rate = 0;
    std::optional<double> taxRate; // percent; none: the document's tax rate
    double discountRate = 0;       // percent, taken off this row's amount
    std::string unit;              // "h", "day", "pcs"; at most maxUnitLength characters

    friend bool operator==(const LineItem &, const LineItem &) = default;
};

// The one record the program edits: an invoice or an estimate. A plain value;
// the editor assigns its fields in place, and every copy the program keeps is
// made through the stored JSON form (normalisedCopy).
struct InvoiceDocument
{
    DocumentKind documentType = DocumentKind::invoice;
    std::string invoiceNumber{defaultInvoiceNumber};
    std::string issueDate; // YYYY-MM-DD; makeDocument fills in today when left empty
    std::string dueDate;   // YYYY-MM-DD; makeDocument fills in issueDate + 14 days when left empty
    std::string reference;
    std::string currency{"USD"};
    std::string businessName;
    std::string businessEmail;
    std::string businessPhone;
    std::string businessAddress;
    std::string businessTaxId;
    std::string clientName;
    std::string clientEmail;
    std::string clientAddress;
    std::string notes;
    std::string paymentInstructions;
    // The bank transfer; the stored form holds each only when it is set.
    std::string payeeName;        // "" prints the business name
    std::string iban;             // stored without blanks
    std::string bic;              // stored without blanks
    std::string paymentReference; // "" prints the document number
    // The Swiss QR-bill (SwissQrFields.h); the stored form holds each only
    // when it is set. The account is `iban`, the addresses' postcode, town
    // and country the e-invoice fields below.
    PaymentKind paymentKind = PaymentKind::transfer;
    std::string qrReference;          // a QR reference (27 digits) or an RF creditor reference, or ""
    std::string qrMessage;            // the unstructured message
    std::string qrBillingInformation; // structured billing information, sent as it is typed
    std::string businessStreet;
    std::string businessBuildingNumber;
    std::string clientStreet;
    std::string clientBuildingNumber;
    // The page's own language and formats; the stored form holds each only
    // when set. "" is English with the fixed formats.
    std::string documentLanguage; // one of documentLanguages other than "en", or ""
    std::string formatLocale;     // a canonical tag such as "de-DE", or ""
    PageSize pageSize = PageSize::a4;
    // The e-invoice switch and what an e-invoice needs beyond the page; the
    // stored form holds each only when it is set (EInvoiceFields.h).
    bool eInvoice = false;
    std::string businessCountry; // ISO 3166-1 alpha-2, "DE"
    std::string businessPostcode;
    std::string businessCity;
    std::string businessVatId;
    std::string businessRegistrationId; // the trade register entry, for a seller without a VAT identifier
    std::string clientCountry;
    std::string clientPostcode;
    std::string clientCity;
    std::string clientVatId;
    std::string buyerReference; // the routing identifier some public buyers ask for
    // The parties' electronic addresses (BT-34, BT-49): an identifier and its
    // EAS scheme ("0208" and a Belgian enterprise number, "EM" and an
    // e-mail). Without one, the e-invoice gives the party's e-mail.
    std::string businessEndpointId;
    std::string businessEndpointScheme;
    std::string clientEndpointId;
    std::string clientEndpointScheme;
    // The invoice a credit note credits or a corrective invoice replaces
    // (BT-25, BT-26; YYYY-MM-DD).
    std::string precedingInvoiceNumber;
    std::string precedingInvoiceDate;
    ZeroRateCategory zeroRateCategory = ZeroRateCategory::zeroRated;
    std::string exemptionReason; // why exempt rows carry no tax
    EInvoiceProfile eInvoiceProfile = EInvoiceProfile::facturX;
    // When the goods were supplied or the service was done (YYYY-MM-DD, each
    // optional): one date, or a period.
    std::string deliveryDate;
    std::string servicePeriodStart;
    std::string servicePeriodEnd;
    std::string accentColor{defaultAccentColor};
    TemplateStyle templateStyle = TemplateStyle::classic; // stored under the key "template"
    double discountRate = 0;
    double taxRate = 0;
    std::string taxLabel{defaultTaxLabel}; // "VAT", "GST", "MwSt."
    std::string logo;                      // base64 of a PNG or JPEG, or ""
    std::vector<LineItem> items{LineItem{}};

    friend bool operator==(const InvoiceDocument &, const InvoiceDocument &) = default;
};

// Completes a document given as named fields: an empty issue date becomes
// today, an empty due date 14 days after the issue date, no rows one blank row.
//   makeDocument({.invoiceNumber = "INV-0042", .clientName = "Acme"}, clock)
InvoiceDocument makeDocument(InvoiceDocument fields, const Clock &clock);

inline bool isEstimate(const InvoiceDocument &doc)
{
    return doc.documentType == DocumentKind::estimate;
}

inline bool isCreditNote(const InvoiceDocument &doc)
{
    return doc.documentType == DocumentKind::creditNote;
}

inline bool isCorrectiveInvoice(const InvoiceDocument &doc)
{
    return doc.documentType == DocumentKind::correctiveInvoice;
}

// Credit notes and corrective invoices stand for an issued invoice they must
// name (BT-25, BT-26).
inline bool citesInvoice(const InvoiceDocument &doc)
{
    return isCreditNote(doc) || isCorrectiveInvoice(doc);
}

bool isAccentColorText(std::string_view text);
// The accent colour if it is "#" and six hex digits, else the default blue.
std::string validAccentColor(const InvoiceDocument &doc);

struct RgbColor
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    friend bool operator==(const RgbColor &, const RgbColor &) = default;
};
RgbColor accentRgb(const InvoiceDocument &doc);

} // namespace fennick
