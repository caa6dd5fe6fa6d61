/*
 * Turns invoice rows into one tax group per rate and adds the groups up to the document's totals.
 * A row's quantity, rate, discount and tax rate are clamped before any arithmetic, so broken input
 * cannot spread into the sums. Each group is worked out in a chain: amount, share of the document
 * discount, base, tax, with every step rounded before the next one uses it.
 */
#include "TaxBreakdown.h"

#include <algorithm>
#include <cmath>

namespace fennick {

namespace {
double clamped(double x, double max)
{
    if (!std::isfinite(x))
        return 0;
    return std::clamp(x, 0.0, max) + 0.0;
}

double grossAmount(const LineItem &item)
{
    return clamped(item.qty, maxQuantity) * clamped(item.rate, maxRate);
}
} // namespace

double rowTaxRate(const LineItem &item, double documentTaxRate)
{
    // A row rate of 0 is a rate of its own and does not fall back to the document's; only an unset
    // one does.
    return clamped(item.taxRate.value_or(documentTaxRate), maxPercent);
}

double rowAmount(const LineItem &item, int digits)
{
    // With 10 % off, 19.99 becomes 19.99 * 90 / 100 = 17.991, rounded to 17.99 at two digits.
    const double discount = clamped(item.discountRate, maxPercent);
    if (discount == 0)
        return grossAmount(item);
    // Multiplying first keeps a 100 % discount at exactly 0.
    return roundMinorUnits(grossAmount(item) * (100 - discount) / 100, digits);
}

TaxBreakdown taxBreakdown(const std::vector<LineItem> &items, double discountRate, double taxRate, int digits,
                          RowRounding rounding)
{
    const auto toUnits = [digits](double x) { return roundMinorUnits(x, digits); };
    TaxBreakdown result;
    Totals &totals = result.totals;
    totals.discountRate = clamped(discountRate, maxPercent);
    totals.taxRate = clamped(taxRate, maxPercent);

    // Sums each group's rows in document order, as the single-rate sum
    // always did, and rounds once per group.
    std::vector<double> rates;
    for (const LineItem &item : items) {
        const double rate = rowTaxRate(item, totals.taxRate);
        // Comparing doubles exactly works because this loop and the summing one get a row's rate
        // from the same call with the same arguments.
        if (std::find(rates.begin(), rates.end(), rate) == rates.end())
            rates.push_back(rate);
    }
    std::sort(rates.begin(), rates.end());
    result.groups.reserve(rates.size());
    for (double rate : rates) {
        double sum = 0;
        for (const LineItem &item : items) {
            if (rowTaxRate(item, totals.taxRate) != rate)
                continue;
            // The two modes can differ by a cent: three rows of 0.333 sum to 0.999 and round to
            // 1.00, but rounded per row they give 3 * 0.33 = 0.99.
            sum += rounding == RowRounding::perRow ? toUnits(rowAmount(item, digits)) : rowAmount(item, digits);
        }
        TaxGroup group;
        group.rate = rate;
        group.amount = toUnits(sum);
        // An amount of 100 with a 10 % discount and 19 % tax gives a discount of 10, a base of 90
        // and a tax of 17.10.
        group.discount = toUnits(group.amount * totals.discountRate / 100);
        const double base = group.amount - group.discount;
        group.base = toUnits(base <= 0 ? 0 : base);
        group.tax = toUnits(group.base * rate / 100);
        result.groups.push_back(group);
    }

    if (result.groups.size() == 1) {
        // Exactly the one-rate arithmetic: no second rounding of the figures.
        const TaxGroup &only = result.groups.front();
        totals.subtotal = only.amount;
        totals.discount = only.discount;
        // The rate the rows really use replaces the document's: when all rows are at 7 in a
        // document at 19, the totals say 7.
        totals.taxRate = only.rate;
        totals.tax = only.tax;
        totals.total = toUnits(only.base + only.tax);
        return result;
    }
    // Also reached without any rows: the sums stay 0 and taxRate keeps the clamped document rate.
    double subtotal = 0, discount = 0, base = 0, tax = 0;
    for (const TaxGroup &group : result.groups) {
        subtotal += group.amount;
        discount += group.discount;
        base += group.base;
        tax += group.tax;
    }
    // Sums of cents: the rounding only removes the binary noise.
    totals.subtotal = toUnits(subtotal);
    totals.discount = toUnits(discount);
    totals.tax = toUnits(tax);
    totals.total = toUnits(base + tax);
    return result;
}

bool hasSeveralTaxRates(const InvoiceDocument &doc)
{
    // Compares the rates in effect, so a row whose own rate equals the document's does not count
    // as a second one.
    const double documentRate = clamped(doc.taxRate, maxPercent);
    const double first = doc.items.empty() ? documentRate : rowTaxRate(doc.items.front(), documentRate);
    return std::any_of(doc.items.begin(), doc.items.end(),
                       [&](const LineItem &item) { return rowTaxRate(item, documentRate) != first; });
}

bool hasRowDiscounts(const InvoiceDocument &doc)
{
    // Clamped first, so a negative or non-finite discount counts as none, just as in rowAmount.
    return std::any_of(doc.items.begin(), doc.items.end(),
                       [](const LineItem &item) { return clamped(item.discountRate, maxPercent) > 0; });
}

bool hasUnits(const InvoiceDocument &doc)
{
    return std::any_of(doc.items.begin(), doc.items.end(), [](const LineItem &item) { return !item.unit.empty(); });
}

} // namespace fennick
