#pragma once

#include "core/InvoiceDocument.h"
#include "core/TaxBreakdown.h"

#include <string>
#include <string_view>

namespace fennick {

class DocumentTexts;

// The English texts of rows with their own rates, discounts and units, as the
// PDF prints them (and the totals card repeats them, untranslated).

// The document's tax label, trimmed; "Tax" when blank.
std::string taxLabelOf(const InvoiceDocument &doc);
// "VAT 19% on €1,200.00": one rate's row of the totals.
std::string taxGroupLabel(std::string_view label, const TaxGroup &group, std::string_view currency);
// "10", "12.50", "7.25", "0.50": two decimals with a final ".00" removed.
std::string percentText(double rate);

// The legal note an e-invoice's rows at 0 % call for, in the page's
// language: reverse charge, an intra-community supply, or the exemption
// reason as typed; "" when no row is at 0 % or they are simply zero-rated.
// The page prints it and the XML states it as the exemption reason.
std::string taxNote(const InvoiceDocument &doc, const DocumentTexts &texts);

} // namespace fennick
