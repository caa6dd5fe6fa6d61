/*
 * Builds the tax wording of the totals and picks the legal note for rows at 0 %. taxGroupLabel
 * takes its label from the caller and its rate from percentText.
 */
#include "TaxTexts.h"

#include "DocumentTexts.h"
#include "core/EInvoiceValidation.h"
#include "core/Money.h"
#include "core/NumberText.h"
#include "core/UnicodeText.h"

namespace fennick {

std::string taxLabelOf(const InvoiceDocument &doc)
{
    const std::string_view label = trimmedView(doc.taxLabel);
    return std::string(label.empty() ? defaultTaxLabel : label);
}

std::string taxGroupLabel(std::string_view label, const TaxGroup &group, std::string_view currency)
{
    return std::string(label) + " " + percentText(group.rate) + "% on " + formatMoney(currency, group.base);
}

std::string percentText(double rate)
{
    std::string text = fixedHalfUp(rate, 2);
    // The length test comes first because compare would throw if its start wrapped below zero on a
    // shorter text.
    if (text.size() > 3 && text.compare(text.size() - 3, 3, ".00") == 0)
        text.resize(text.size() - 3);
    return text;
}

std::string taxNote(const InvoiceDocument &doc, const DocumentTexts &texts)
{
    // Tested before the category, so a category set on a document without rows at 0 % yields no
    // note.
    if (!hasZeroRatedRows(doc))
        return {};
    switch (doc.zeroRateCategory) {
    case ZeroRateCategory::exempt:
        return trimmed(doc.exemptionReason);
    case ZeroRateCategory::reverseCharge:
        return std::string(texts("Reverse charge: the recipient is liable for the VAT."));
    case ZeroRateCategory::intraCommunity:
        return std::string(texts("Tax-free intra-community supply."));
    case ZeroRateCategory::zeroRated:
        break;
    }
    return {};
}

} // namespace fennick
