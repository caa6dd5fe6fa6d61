/*
 * Checks invoice arithmetic with tax rates and discounts per row. Where one rate applies to all
 * rows, the totals must equal a reference calculation kept here, first on chosen cases and then on
 * random ones. Mixed rates are checked against worked invoices, group by group, and the helpers
 * for single rows and for detecting mixed rates come last. Amounts are compared exactly, so a
 * change in the order of rounding shows up as a failure.
 */
#include "core/TaxBreakdown.h"
#include "TestClock.h"
#include "core/SampleDocument.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace fennick;

namespace {
// The single-rate totals as they were computed before rows had rates and
// discounts of their own, kept verbatim as the reference.
Totals singleRateTotals(const std::vector<LineItem> &items, double discountRate, double taxRate)
{
    // Non-finite input is turned into 0 before clamping, because std::clamp would pass NaN
    // through. A quantity of NaN therefore adds nothing to the sum.
    const auto clamped = [](double x, double max) { return std::isfinite(x) ? std::clamp(x, 0.0, max) : 0.0; };
    double sum = 0;
    for (const LineItem &item : items)
        sum += clamped(item.qty, maxQuantity) * clamped(item.rate, maxRate);
    Totals totals;
    // The sum is rounded once, after the loop. Three rows of 0.005 are summed to 0.015 first;
    // rounding them one by one to 0.01 would give 0.03.
    totals.subtotal = roundCents(sum);
    totals.discountRate = clamped(discountRate, maxPercent);
    totals.taxRate = clamped(taxRate, maxPercent);
    // The order of rounding is part of the reference: discount, then the taxable amount, then the
    // tax, each from values already rounded. Merging two steps could move a result by a cent.
    totals.discount = roundCents(totals.subtotal * totals.discountRate / 100);
    double taxable = totals.subtotal - totals.discount;
    taxable = roundCents(taxable <= 0 ? 0 : taxable);
    totals.tax = roundCents(taxable * totals.taxRate / 100);
    totals.total = roundCents(taxable + totals.tax);
    return totals;
}

// Without a tax rate the row holds nullopt, which means it follows the document's rate. That
// differs from 0, which is a rate of its own.
LineItem row(double qty, double rate, std::optional<double> taxRate = std::nullopt, double discount = 0)
{
    return LineItem{.description = "x", .qty = qty, .rate = rate, .taxRate = taxRate, .discountRate = discount};
}
} // namespace

TEST(TaxBreakdown, OneRateWithoutRowDiscountsIsTheSingleRateArithmetic)
{
    const FixedClock clock(test::pinnedNow());
    const InvoiceDocument sample = sampleDocument(clock);
    struct Case
    {
        std::vector<LineItem> items;
        double discount, tax;
    };
    // The cases cover an empty list, percentages outside 0 to 100, a quantity above the limit,
    // negative and NaN quantities, half cents and very large sums.
    const Case cases[] = {
        {sample.items, 5, 8.5},
        {{}, 5, 8.5},
        {{{"", 0, 100}}, 0, 0},
        {{{"a", 0.1, 1}, {"b", 0.1, 1}, {"c", 0.1, 1}}, 0, 0},
        {{{"a", 1, 200}}, 150, 20},
        {{{"a", 2e6, 1}, {"b", -4, 10}, {"c", std::nan(""), 5}}, 0, 0},
        {{{"a", 1, 100}}, -5, 1000},
        {{{"a", 1, 1.005}}, 0, 0},
        {{{"a", 1, 1.015}}, 0, 0},
        {{{"a", 0.005, 1}, {"b", 0.005, 1}, {"c", 0.005, 1}}, 0, 0},
        {{{"a", 999999, 1e9}, {"b", 999999, 1e9}}, 33.3, 99.9},
        // Every row naming the document's rate itself is still one rate.
        {{row(3, 19.99, 8.5), row(1, 0.125, 8.5)}, 5, 8.5},
    };
    for (const Case &c : cases) {
        const Totals expected = singleRateTotals(c.items, c.discount, c.tax);
        EXPECT_EQ(computeTotals(c.items, c.discount, c.tax), expected) << c.items.size() << " rows";
    }
    // The fields are subtotal, discount rate, discount, tax rate, tax and total. 5 % of 3590.00 is
    // 179.50, which leaves 3410.50; 8.5 % of that is 289.8925, rounded to 289.89, and the total is
    // 3700.39.
    EXPECT_EQ(computeTotals(sample), (Totals{3590.00, 5, 179.50, 8.5, 289.89, 3700.39}));

    // Random documents, rates and amounts on and off the cent grid.
    std::mt19937_64 random(18);
    std::uniform_int_distribution<int> rowCount(0, 50), pick(0, 9);
    std::uniform_real_distribution<double> any(0, 1);
    // Numbers 0 to 4 each pick one special kind of value, and 5 to 9 fall to the default, so about
    // half of the values are ordinary amounts with two decimals.
    const auto number = [&](double max) {
        switch (pick(random)) {
        case 0:
            return 0.0;
        case 1:
            return max;
        case 2:
            return -any(random) * 10;
        case 3:
            return std::round(any(random) * max * 0.01 * 1000) / 1000; // three decimals
        case 4:
            // A draw of 314 becomes 3.14 and then 3.145, which lies on or next to the border
            // between two cents.
            return std::round(any(random) * 1000) / 100 + 0.005; // half cents
        default:
            return std::round(any(random) * std::min(max, 5000.0) * 100) / 100;
        }
    };
    for (int round = 0; round < 20000; ++round) {
        std::vector<LineItem> items;
        const int rows = rowCount(random);
        for (int i = 0; i < rows; ++i)
            items.push_back(LineItem{"r", number(maxQuantity), number(maxRate)});
        // Percentages reach up to 120, so the clamp to 100 is exercised together with the
        // rounding.
        const double discount = number(120), tax = number(120);
        const Totals expected = singleRateTotals(items, discount, tax);
        const Totals got = computeTotals(items, discount, tax);
        // ASSERT stops at the first differing round, which avoids up to 20000 failure messages.
        ASSERT_EQ(got, expected) << "round " << round;
    }
}

TEST(TaxBreakdown, WorkedInvoices)
{
    struct Case
    {
        const char *name;
        std::vector<LineItem> items;
        double discount, tax;
        std::vector<TaxGroup> groups; // rate, amount, discount, base, tax
        Totals totals;                // subtotal, discount rate, discount, tax rate, tax, total
    };
    std::vector<LineItem> fifty;
    // Quantities run from 1 to 7 and the rate follows i % 3, so row 1 has 7 %, row 2 has 19 % and
    // row 3 has 0 %. That gives 17, 17 and 16 rows.
    for (int i = 1; i <= 50; ++i)
        fifty.push_back(row(i % 7 + 1, 85.5 * i, std::array{0.0, 7.0, 19.0}[i % 3]));
    // Groups are expected in ascending order of rate, and discount and tax are rounded per group
    // before they are added. In the first case 7 % has 50 less 2.50, and 7 % of 47.50 is 3.325, so
    // 3.33. With 216.60 from the other group the tax is 219.93, and 1250 - 62.50 + 219.93 gives
    // 1407.43.
    const Case cases[] = {
        {"19 % and 7 % with a 5 % document discount",
         {row(10, 120), row(2, 25, 7)},
         5,
         19,
         {{7, 50, 2.5, 47.5, 3.33}, {19, 1200, 60, 1140, 216.6}},
         {1250, 5, 62.5, 19, 219.93, 1407.43}},
        {"0 % next to 20 %",
         {row(1, 100, 0), row(1, 200)},
         0,
         20,
         {{0, 100, 0, 100, 0}, {20, 200, 0, 200, 40}},
         {300, 0, 0, 20, 40, 340}},
        {"a row discount of 100 %",
         {row(1, 500, std::nullopt, 100), row(1, 100)},
         0,
         10,
         {{10, 100, 0, 100, 10}},
         {100, 0, 0, 10, 10, 110}},
        {"a group whose discounted amount rounds to 0",
         {row(1, 0.01, 7), row(1, 100)},
         50,
         19,
         {{7, 0.01, 0.01, 0, 0}, {19, 100, 50, 50, 9.5}},
         {100.01, 50, 50.01, 19, 9.5, 59.5}},
        {"50 rows across three rates",
         fifty,
         5,
         19,
         {{0, 144666, 7233.3, 137432.7, 0},
          {7, 136543.5, 6827.18, 129716.32, 9080.14},
          {19, 150480, 7524, 142956, 27161.64}},
         {431689.5, 5, 21584.48, 19, 36241.78, 446346.8}},
        {"half cents inside the groups",
         {row(1, 1.005, 7), row(1, 1.015), row(1, 2.01, 20, 50), row(1, 50, 21)},
         0,
         19,
         {{7, 1.01, 0, 1.01, 0.07}, {19, 1.02, 0, 1.02, 0.19}, {20, 1.01, 0, 1.01, 0.2}, {21, 50, 0, 50, 10.5}},
         {53.04, 0, 0, 19, 10.96, 64}},
        // A group rounds the binary sum of its rows once, as the single-rate
        // subtotal always has: 1.005 + 1.01 + 0.05 is 2.06499... in binary.
        {"a group's rows summed before rounding",
         {row(1, 1.005, 7), row(1, 2.01, 7, 50), row(1, 0.1, 7, 50), row(1, 10)},
         0,
         19,
         {{7, 2.06, 0, 2.06, 0.14}, {19, 10, 0, 10, 1.9}},
         {12.06, 0, 0, 19, 2.04, 14.1}},
        {"every row at its own rate, one rate in all",
         {row(1, 100, 7), row(2, 50, 7)},
         0,
         19,
         {{7, 200, 0, 200, 14}},
         {200, 0, 0, 7, 14, 214}},
    };
    for (const Case &c : cases) {
        const TaxBreakdown breakdown = taxBreakdown(c.items, c.discount, c.tax);
        EXPECT_EQ(breakdown.groups, c.groups) << c.name;
        EXPECT_EQ(breakdown.totals, c.totals) << c.name;
    }
}

TEST(TaxBreakdown, RowAmountsAndRates)
{
    // Without a row discount the product stays unrounded; a discount brings it to whole cents, as
    // the 1.005 below that becomes 1.01.
    EXPECT_EQ(rowAmount(row(3, 19.99)), 3 * 19.99); // exact, as before
    EXPECT_EQ(rowAmount(row(10, 120, std::nullopt, 10)), 1080);
    EXPECT_EQ(rowAmount(row(1, 2.01, std::nullopt, 50)), 1.01);
    EXPECT_EQ(rowAmount(row(1, 0.005, std::nullopt, 100)), 0);
    EXPECT_EQ(rowAmount(row(1, 100, std::nullopt, 250)), 0); // clamped to 100 %
    EXPECT_EQ(rowAmount(row(1, 100, std::nullopt, -5)), 100);
    EXPECT_EQ(rowTaxRate(row(1, 1), 19), 19);
    EXPECT_EQ(rowTaxRate(row(1, 1, 7), 19), 7);
    EXPECT_EQ(rowTaxRate(row(1, 1, 170), 19), 100);
    // A NaN rate counts as a rate the row has, and reads 0. It does not fall back to the
    // document's 19.
    EXPECT_EQ(rowTaxRate(row(1, 1, std::nan("")), 19), 0);

    InvoiceDocument doc;
    doc.taxRate = 19;
    // The second row names 19 itself, which equals the document's rate, so there is still one
    // rate.
    doc.items = {row(1, 1), row(1, 1, 19)};
    EXPECT_FALSE(hasSeveralTaxRates(doc));
    EXPECT_FALSE(hasRowDiscounts(doc));
    EXPECT_FALSE(hasUnits(doc));
    doc.items[1].taxRate = 7;
    doc.items[0].unit = "h";
    doc.items[0].discountRate = 10;
    EXPECT_TRUE(hasSeveralTaxRates(doc));
    EXPECT_TRUE(hasRowDiscounts(doc));
    EXPECT_TRUE(hasUnits(doc));
}
