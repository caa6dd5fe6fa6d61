/*
 * Checks an e-invoice's mandatory data in a fixed order: the seller's country and VAT identifier,
 * the client's, the exemption reason, then the units. Which checks apply depends on whether a row
 * is taxed at 0 % and on the document's zero-rate category. Each issue names the field it belongs
 * to, and an empty result means that these checks found nothing.
 */
#include "EInvoiceValidation.h"

#include "CountryCodes.h"
#include "TaxBreakdown.h"
#include "UnicodeText.h"
#include "UnitCode.h"

#include <algorithm>

namespace fennick {

// Looks at the first two characters after trimming and no further. A shorter text fails, because
// isCountryCode wants exactly two, and so do lower-case letters.
bool hasVatIdPrefix(std::string_view vatId)
{
    const std::string_view prefix = trimmedView(vatId).substr(0, 2);
    return prefix == "EL" || isCountryCode(prefix);
}

// Uses the rate that applies to the row, with the document's rate passed in, so a document at 0 %
// can count even where no row sets a rate.
bool hasZeroRatedRows(const InvoiceDocument &doc)
{
    return std::any_of(doc.items.begin(), doc.items.end(),
                       [&](const LineItem &item) { return rowTaxRate(item, doc.taxRate) == 0; });
}

std::optional<ValidationIssue> validateEInvoice(const InvoiceDocument &doc)
{
    const bool zeroRows = hasZeroRatedRows(doc);
    // zeroRows also guards the empty item list, for which std::all_of alone would be true. One
    // taxed row is enough to make the seller's VAT identifier mandatory again.
    const bool onlyExempt = zeroRows && doc.zeroRateCategory == ZeroRateCategory::exempt &&
                            std::all_of(doc.items.begin(), doc.items.end(),
                                        [&](const LineItem &item) { return rowTaxRate(item, doc.taxRate) == 0; });
    const bool needsBuyerVatId = zeroRows && (doc.zeroRateCategory == ZeroRateCategory::reverseCharge ||
                                              doc.zeroRateCategory == ZeroRateCategory::intraCommunity);

    if (!isCountryCode(doc.businessCountry))
        return ValidationIssue{"businessCountry", "Add your country as a two-letter code, such as DE."};
    // A seller whose every row is exempt may have a tax number and no VAT
    // identifier; the e-invoice then carries the tax number.
    if (isBlank(doc.businessVatId) && !(onlyExempt && !isBlank(doc.businessTaxId)))
        return ValidationIssue{"businessVatId", "Add your VAT identifier for the e-invoice."};
    // An identifier that was typed must have a proper prefix even where leaving it out is allowed.
    // The client's is treated the same way below.
    if (!isBlank(doc.businessVatId) && !hasVatIdPrefix(doc.businessVatId))
        return ValidationIssue{"businessVatId",
                               "Check the VAT identifier: it starts with a country code, such as DE123456789."};
    if (!isCountryCode(doc.clientCountry))
        return ValidationIssue{"clientCountry", "Add the client's country as a two-letter code, such as FR."};
    if (needsBuyerVatId && isBlank(doc.clientVatId))
        return ValidationIssue{"clientVatId",
                               "Add the client's VAT identifier: reverse charge and intra-community supplies need it."};
    if (!isBlank(doc.clientVatId) && !hasVatIdPrefix(doc.clientVatId))
        return ValidationIssue{"clientVatId",
                               "Check the VAT identifier: it starts with a country code, such as DE123456789."};
    if (zeroRows && doc.zeroRateCategory == ZeroRateCategory::exempt && isBlank(doc.exemptionReason))
        return ValidationIssue{"exemptionReason", "Add the reason why the rows at 0 % are exempt from tax."};
    for (const LineItem &item : doc.items) {
        if (!unitCode(item.unit))
            return ValidationIssue{"items", "Use units an e-invoice knows (h, day, pcs) or a UN/ECE code such as KGM."};
    }
    return std::nullopt;
}

} // namespace fennick
