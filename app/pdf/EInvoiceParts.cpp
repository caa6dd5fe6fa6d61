#include "EInvoiceParts.h"

#include "DocumentTexts.h"
#include "TaxTexts.h"
#include "core/Money.h"
#include "core/UnicodeText.h"

#include <charconv>

namespace fennick {

// Amounts in `digits` decimals (two, none for yen), with a point whatever
// the locale.
InvoiceDocument asEInvoice(const InvoiceDocument &document)
{
    InvoiceDocument stated = document;
    stated.eInvoice = true;
    if (isEstimate(stated))
        stated.documentType = DocumentKind::invoice;
    return stated;
}

const char *typeCodeOf(const InvoiceDocument &doc)
{
    return isCreditNote(doc) ? "381" : isCorrectiveInvoice(doc) ? "384" : "380";
}

std::string amountText(double amount, int digits)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, roundMinorUnits(amount, digits) + 0.0,
                                      std::chars_format::fixed, digits);
    return std::string(buffer, result.ptr);
}

// Quantities, prices and percentages: the shortest decimal form.
std::string decimalText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::vector<std::string> addressLines(const std::string &address)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= address.size()) {
        const std::size_t end = address.find('\n', start);
        const std::string line = trimmed(address.substr(start, end == std::string::npos ? end : end - start));
        if (!line.empty())
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // CII has three address lines; the rest joins the third.
    while (lines.size() > 3) {
        lines[2] += ", " + lines[3];
        lines.erase(lines.begin() + 3);
    }
    return lines;
}

TaxCategory categoryOf(const InvoiceDocument &doc, double rate)
{
    if (rate > 0)
        return {"S", {}};
    // The reason is the note the page prints, in the document's language.
    std::string note = taxNote(doc, DocumentTexts::forLanguage(doc.documentLanguage));
    switch (doc.zeroRateCategory) {
    case ZeroRateCategory::exempt:
        return {"E", std::move(note)};
    case ZeroRateCategory::reverseCharge:
        return {"AE", std::move(note), "VATEX-EU-AE"};
    case ZeroRateCategory::intraCommunity:
        return {"K", std::move(note), "VATEX-EU-IC"};
    case ZeroRateCategory::zeroRated:
        break;
    }
    return {"Z", {}};
}

} // namespace fennick
