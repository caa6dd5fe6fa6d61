/*
 * Turns a document into its stored JSON and back. Writing leaves the newer keys out while they
 * hold their defaults, and reading puts those defaults back, so the two sides must agree on each
 * one. Reading repairs field by field instead of rejecting the whole, and the result has at least
 * one row. Some fields depend on earlier ones: the issue date is settled before the due date, and
 * the tax rate before the rows.
 */
#include "DocumentJson.h"

#include "Bic.h"
#include "CurrencyInfo.h"
#include "DocumentLanguage.h"
#include "EInvoiceFields.h"
#include "Iban.h"
#include "IsoDate.h"
#include "LocaleFormat.h"
#include "Logo.h"
#include "NumberText.h"
#include "StreamSafeText.h"
#include "SwissQrFields.h"
#include "TaxFieldsJson.h"
#include "UnicodeText.h"

#include <algorithm>
#include <cmath>

namespace fennick {

namespace {
// NaN has to be caught before the clamp, whose comparisons would all be false and let it through.
double clampNumber(double x, double max)
{
    if (!std::isfinite(x))
        return 0;
    return std::clamp(x, 0.0, max) + 0.0; // + 0.0 turns -0 into 0
}

// The fallback stands in for a missing key or a value of another type. A stored empty string is
// kept, so an invoice number emptied on purpose does not come back as the default.
std::string textOr(const Json &object, const char *key, std::string_view fallback = {})
{
    const auto found = object.find(key);
    if (found != object.end() && found->is_string())
        return streamSafe(found->get_ref<const std::string &>());
    return std::string(fallback);
}

std::string asciiLower(std::string text)
{
    for (char &c : text)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return text;
}

// A missing key yields one shared null, so callers can hold a reference and treat "missing" like
// any other wrong type.
const Json &member(const Json &object, const char *key)
{
    static const Json null;
    const auto found = object.find(key);
    return found != object.end() ? *found : null;
}
} // namespace

// Booleans, null, arrays and objects all end at 0; numbers and strings share the same clamp.
double readNumber(const Json &value, double max)
{
    if (value.is_number())
        return clampNumber(value.get<double>(), max);
    if (value.is_string())
        return clampNumber(parseNumberPrefix(value.get_ref<const std::string &>()), max);
    return 0;
}

double readNumber(std::string_view typed, double max)
{
    return clampNumber(parseNumberPrefix(typed), max);
}

Json documentToJson(const InvoiceDocument &doc)
{
    Json items = Json::array();
    for (const LineItem &item : doc.items) {
        Json row{{"description", item.description}, {"qty", item.qty}, {"rate", item.rate}};
        writeRowTaxFields(row, item, doc.taxRate);
        items.push_back(std::move(row));
    }
    // Built key by key: an initializer list of pairs would be taken for an array.
    Json out = Json::object();
    out["documentType"] = kindText(doc.documentType);
    out["invoiceNumber"] = doc.invoiceNumber;
    out["currency"] = doc.currency;
    out["issueDate"] = doc.issueDate;
    out["dueDate"] = doc.dueDate;
    out["reference"] = doc.reference;
    out["businessName"] = doc.businessName;
    out["businessEmail"] = doc.businessEmail;
    out["businessPhone"] = doc.businessPhone;
    out["businessAddress"] = doc.businessAddress;
    out["businessTaxId"] = doc.businessTaxId;
    out["clientName"] = doc.clientName;
    out["clientEmail"] = doc.clientEmail;
    out["clientAddress"] = doc.clientAddress;
    out["discountRate"] = doc.discountRate;
    out["taxRate"] = doc.taxRate;
    writeTaxLabel(out, doc);
    out["notes"] = doc.notes;
    out["paymentInstructions"] = doc.paymentInstructions;
    // Newer keys, written only when set, so documents that do not use them
    // are stored byte for byte as before.
    writeUnlessEmpty(out, "payeeName", doc.payeeName);
    writeUnlessEmpty(out, "iban", doc.iban);
    writeUnlessEmpty(out, "bic", doc.bic);
    writeUnlessEmpty(out, "paymentReference", doc.paymentReference);
    // English is stored as no key at all, and documentFromJson turns a stored "en" into the empty
    // text too, so there is one form for it.
    writeUnlessEmpty(out, "documentLanguage", doc.documentLanguage == "en" ? std::string() : doc.documentLanguage);
    writeUnlessEmpty(out, "formatLocale", doc.formatLocale);
    // A4 is what the reader assumes without the key, so only the other size needs writing.
    if (doc.pageSize != PageSize::a4)
        out["pageSize"] = pageSizeText(doc.pageSize);
    writeEInvoiceFields(out, doc);
    writeSwissQrFields(out, doc);
    out["accentColor"] = doc.accentColor;
    out["template"] = templateText(doc.templateStyle);
    out["logo"] = doc.logo;
    out["items"] = std::move(items);
    return out;
}

InvoiceDocument documentFromJson(const Json &object, const Clock &clock)
{
    // With no object there are no fields to rescue, so a newly made document is returned.
    if (!object.is_object())
        return makeDocument({}, clock);
    InvoiceDocument doc;
    const std::string kind = textOr(object, "documentType");
    // The match is exact, and a missing or unknown kind reads as an invoice.
    doc.documentType = kind == "estimate"            ? DocumentKind::estimate
                       : kind == "creditNote"        ? DocumentKind::creditNote
                       : kind == "correctiveInvoice" ? DocumentKind::correctiveInvoice
                                                     : DocumentKind::invoice;
    doc.invoiceNumber = textOr(object, "invoiceNumber", defaultInvoiceNumber);
    const std::string currency = textOr(object, "currency");
    // Codes are matched in capitals, so "eur" is not known and becomes USD.
    doc.currency = CurrencyInfo::isKnown(currency) ? currency : "USD";

    const std::string issueDate = textOr(object, "issueDate");
    // Settled before the due date, whose fallback is worked out from this value and not from the
    // stored text.
    doc.issueDate = parseIsoDate(issueDate) ? issueDate : todayIsoDate(clock);
    const std::string dueDate = textOr(object, "dueDate");
    doc.dueDate = parseIsoDate(dueDate) ? dueDate : dueDateFor(doc.issueDate, clock);

    doc.reference = textOr(object, "reference");
    doc.businessName = textOr(object, "businessName");
    doc.businessEmail = textOr(object, "businessEmail");
    doc.businessPhone = textOr(object, "businessPhone");
    doc.businessAddress = textOr(object, "businessAddress");
    doc.businessTaxId = textOr(object, "businessTaxId");
    doc.clientName = textOr(object, "clientName");
    doc.clientEmail = textOr(object, "clientEmail");
    doc.clientAddress = textOr(object, "clientAddress");
    doc.notes = textOr(object, "notes");
    doc.paymentInstructions = textOr(object, "paymentInstructions");
    doc.payeeName = textOr(object, "payeeName");
    // Only the blanks are taken out here. Neither number is tested for validity, so a half-typed
    // one survives saving and loading.
    doc.iban = Iban::compact(textOr(object, "iban"));
    doc.bic = Bic::compact(textOr(object, "bic"));
    doc.paymentReference = textOr(object, "paymentReference");
    const std::string language = trimmed(textOr(object, "documentLanguage"));
    doc.documentLanguage = isDocumentLanguage(language) && language != "en" ? language : std::string();
    doc.formatLocale = LocaleFormat::canonicalTag(trimmed(textOr(object, "formatLocale")));
    const std::string pageSize = trimmed(textOr(object, "pageSize"));
    // Case does not matter for the page size: "Letter" and "LETTER" both count, and anything else
    // is A4.
    doc.pageSize = asciiLower(pageSize) == "letter" ? PageSize::letter : PageSize::a4;
    readEInvoiceFields(object, doc);
    readSwissQrFields(object, doc);
    doc.discountRate = readNumber(member(object, "discountRate"), maxPercent);
    // Must be set before the rows are read, since readRowTaxFields is given this rate.
    doc.taxRate = readNumber(member(object, "taxRate"), maxPercent);
    doc.taxLabel = readTaxLabel(member(object, "taxLabel"));

    const std::string accent = textOr(object, "accentColor");
    doc.accentColor = isAccentColorText(accent) ? accent : std::string(defaultAccentColor);
    const std::string style = textOr(object, "template");
    doc.templateStyle = style == "modern"    ? TemplateStyle::modern
                        : style == "minimal" ? TemplateStyle::minimal
                                             : TemplateStyle::classic;
    const std::string logo = textOr(object, "logo");
    // An unusable logo is dropped by itself; the rest of the document still loads.
    doc.logo = isValidLogo(logo) ? logo : std::string();

    // Clears the rows a new document may start with, so that only stored ones follow.
    doc.items.clear();
    const Json &items = member(object, "items");
    if (items.is_array()) {
        for (const Json &row : items) {
            // Counts the rows kept, not the entries seen: those that are no objects are skipped
            // below and use up none of the limit.
            if (doc.items.size() == maxItems)
                break;
            if (!row.is_object())
                continue;
            LineItem item{streamSafe(trimmedView(jsonPlainText(member(row, "description")))),
                          readNumber(member(row, "qty"), maxQuantity), readNumber(member(row, "rate"), maxRate)};
            readRowTaxFields(row, item, doc.taxRate);
            doc.items.push_back(std::move(item));
        }
    }
    // A missing, empty or unusable list still leaves one blank row.
    if (doc.items.empty())
        doc.items.push_back(LineItem{});
    return doc;
}

// The clock matters only where a date does not parse and is replaced, as on any load. The source
// document is left as it was.
InvoiceDocument normalisedCopy(const InvoiceDocument &doc, const Clock &clock)
{
    // The text always parses: it is our own output.
    return documentFromJson(*parseJsonText(toJsonText(documentToJson(doc))), clock);
}

} // namespace fennick
