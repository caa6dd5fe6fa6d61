// The totals of a whole document. An e-invoice states every line's net amount
// in cents and its totals as sums of those (EN 16931 BR-CO-10), so its rows
// are rounded to the cent before they are summed; the page shows the same
// figures. A document that is not an e-invoice sums the exact row amounts.
#include "CurrencyInfo.h"
#include "EInvoiceFields.h"
#include "Money.h"
#include "TaxBreakdown.h"

namespace fennick {

namespace {
std::vector<LineItem> centRows(const std::vector<LineItem> &items)
{
    std::vector<LineItem> rows;
    rows.reserve(items.size());
    for (const LineItem &item : items) {
        LineItem row;
        row.qty = 1;
        row.rate = roundCents(rowAmount(item));
        row.taxRate = item.taxRate;
        rows.push_back(std::move(row));
    }
    return rows;
}
} // namespace

TaxBreakdown taxBreakdown(const InvoiceDocument &doc)
{
    if (isEInvoice(doc))
        return taxBreakdown(centRows(doc.items), doc.discountRate, doc.taxRate);
    return taxBreakdown(doc.items, doc.discountRate, doc.taxRate, CurrencyInfo::minorUnits(doc.currency));
}

Totals computeTotals(const InvoiceDocument &doc)
{
    return taxBreakdown(doc).totals;
}

} // namespace fennick
