// The totals of a whole document. An e-invoice states every line's net amount
// with at most two decimals and its totals as sums of those (EN 16931
// BR-CO-10), so its rows are rounded before they are summed; the page shows
// the same figures. A document that is not an e-invoice sums the exact row
// amounts.
#include "CurrencyInfo.h"
#include "EInvoiceFields.h"
#include "Money.h"
#include "TaxBreakdown.h"

#include <algorithm>

namespace fennick {

int amountDigits(const InvoiceDocument &doc)
{
    const int digits = CurrencyInfo::minorUnits(doc.currency);
    return isEInvoice(doc) ? std::min(digits, 2) : digits;
}

TaxBreakdown taxBreakdown(const InvoiceDocument &doc)
{
    if (isEInvoice(doc))
        return taxBreakdown(doc.items, doc.discountRate, doc.taxRate, amountDigits(doc), RowRounding::perRow);
    return taxBreakdown(doc.items, doc.discountRate, doc.taxRate, amountDigits(doc));
}

Totals computeTotals(const InvoiceDocument &doc)
{
    return taxBreakdown(doc).totals;
}

} // namespace fennick
