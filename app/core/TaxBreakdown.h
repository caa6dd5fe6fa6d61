#pragma once

#include "InvoiceDocument.h"
#include "Money.h"

#include <vector>

namespace fennick {

// The rows of one tax rate, after the document's discount took its share.
struct TaxGroup
{
    double rate = 0;     // percent, 0 to 100
    double amount = 0;   // the rows' amounts, before the document discount
    double discount = 0; // this group's share of the document discount
    double base = 0;     // amount less discount: what the tax is charged on
    double tax = 0;

    friend bool operator==(const TaxGroup &, const TaxGroup &) = default;
};

// A document's totals with the tax broken down by rate, every figure rounded
// to the cent. The groups are in ascending rate order, one for each rate a
// row uses; the totals are their sums.
struct TaxBreakdown
{
    Totals totals;
    std::vector<TaxGroup> groups;

    friend bool operator==(const TaxBreakdown &, const TaxBreakdown &) = default;
};

// Whether each row's amount is rounded to the minor units before it is
// added: an e-invoice states every line's amount and its totals as their sums.
enum class RowRounding
{
    exact,
    perRow
};

// Rounded to `digits` minor units: 2 for cents, 0 for yen, 3 for dinars.
TaxBreakdown taxBreakdown(const std::vector<LineItem> &items, double discountRate, double taxRate, int digits = 2,
                          RowRounding rounding = RowRounding::exact);
// A document's breakdown; an e-invoice's rows count in its amount digits
// (DocumentTotals.cpp).
TaxBreakdown taxBreakdown(const InvoiceDocument &doc);

// The decimals a document's amounts are stated with: its currency's minor
// units, and at most two in an e-invoice (EN 16931 amounts have two), so the
// page of an e-invoice shows exactly the figures of its XML.
int amountDigits(const InvoiceDocument &doc);

// The rate a row is taxed at: its own, or the document's; clamped to 0..100.
double rowTaxRate(const LineItem &item, double documentTaxRate);

// A row's amount as it counts towards the totals: quantity times rate, less
// its own discount. A row without a discount of its own keeps the exact
// product, so that a document without row discounts sums exactly as it
// always did; a discounted row's amount is rounded to the cent.
double rowAmount(const LineItem &item, int digits = 2);

// True when rows are taxed at more than one rate.
bool hasSeveralTaxRates(const InvoiceDocument &doc);
// True when any row has a discount or a unit of its own.
bool hasRowDiscounts(const InvoiceDocument &doc);
bool hasUnits(const InvoiceDocument &doc);

} // namespace fennick
