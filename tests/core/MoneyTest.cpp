/*
 * Checks the path from invoice rows to printed amounts: totals with discount and tax, rounding to
 * cents, and the fixed text forms of amounts, dates and editable numbers. Totals are compared
 * exactly, without a tolerance, which works because the amounts are rounded before they are
 * returned. Rounding and formatting must therefore agree on where a half goes, and several values
 * appear in both tests for that reason.
 */
#include "core/Money.h"
#include "TestClock.h"
#include "core/SampleDocument.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace fennick;

TEST(Money, SampleTotals)
{
    const FixedClock clock(test::pinnedNow());
    const Totals totals = computeTotals(sampleDocument(clock));
    // 5 % of 3590.00 is 179.50, which leaves 3410.50. Tax is taken on that remainder: 8.5 % is
    // 289.8925, rounded to 289.89, and the total is 3700.39.
    EXPECT_EQ(totals, (Totals{3590.00, 5, 179.50, 8.5, 289.89, 3700.39}));
}

TEST(Money, TotalsEdgeCases)
{
    EXPECT_EQ(computeTotals({}, 5, 8.5), (Totals{0, 5, 0, 8.5, 0, 0}));
    EXPECT_EQ(computeTotals({{"", 0, 100}}, 0, 0), (Totals{}));
    // Added as doubles, three times 0.1 is slightly more than 0.3; the rounding makes the exact
    // comparison hold.
    EXPECT_EQ(computeTotals({{"a", 0.1, 1}, {"b", 0.1, 1}, {"c", 0.1, 1}}, 0, 0).subtotal, 0.3);
    // The discount rate is limited to 100, so it takes the whole 200 and leaves nothing to tax.
    // The result reports the limited rate, not the 150 passed in.
    EXPECT_EQ(computeTotals({{"a", 1, 200}}, 150, 20), (Totals{200, 100, 200, 20, 0, 0}));
    // Out-of-range rows count as clamped; NaN counts as 0.
    EXPECT_EQ(computeTotals({{"a", 2e6, 1}, {"b", -4, 10}, {"c", std::nan(""), 5}}, 0, 0).subtotal, 999999);
    // Rates are limited at both ends: -5 becomes 0 and 1000 becomes 100, which doubles the amount.
    EXPECT_EQ(computeTotals({{"a", 1, 100}}, -5, 1000), (Totals{100, 0, 0, 100, 100, 200}));
}

TEST(Money, RoundCentsLiftsBinaryHalves)
{
    // The double nearest to 1.005 lies just below it, so plain rounding would give 1.00. The next
    // two values have the same trouble, while 0.1249 is truly below the half and must stay down.
    EXPECT_EQ(roundCents(1.005), 1.01);
    EXPECT_EQ(roundCents(1.015), 1.02);
    EXPECT_EQ(roundCents(2.675), 2.68);
    EXPECT_EQ(roundCents(0.1249), 0.12);
    EXPECT_EQ(roundCents(-1.5), -1.5);
}

TEST(Money, FormatAmount)
{
    // Rounding comes before grouping: 999.995 becomes 1,000.00 and gains a separator. 1e21 is
    // written out in full, without an exponent.
    const std::pair<double, const char *> cases[] = {
        {0, "0.00"},
        {1234.5, "1,234.50"},
        {0.125, "0.13"},
        {1.005, "1.01"},
        {2.675, "2.68"},
        {0.1249, "0.12"},
        {999.995, "1,000.00"},
        {1234567, "1,234,567.00"},
        {0.005, "0.01"},
        {0.00000015, "0.00"},
        {100, "100.00"},
        {1e21, "1,000,000,000,000,000,000,000.00"},
        {99999.999, "100,000.00"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(formatAmount(value), expected) << expected;
}

TEST(Money, FormatMoney)
{
    EXPECT_EQ(formatMoney("USD", 1234.5), "$1,234.50");
    EXPECT_EQ(formatMoney("USD", -5), "-$5.00");
    // Negative zero keeps its sign, and the sign stands before the symbol.
    EXPECT_EQ(formatMoney("USD", -0.0), "-$0.00");
    EXPECT_EQ(formatMoney("INR", 1234567.891), "\u20b91,234,567.89");
    EXPECT_EQ(formatMoney("PKR", 0), "PKR\u00a00.00");
    EXPECT_EQ(formatMoney("AED", 10), "AED\u00a010.00");
    EXPECT_EQ(formatMoney("EUR", 3.5), "\u20ac3.50");
    EXPECT_EQ(formatMoney("GBP", 3.5), "\u00a33.50");
    EXPECT_EQ(formatMoney("CAD", 3.5), "CA$3.50");
    EXPECT_EQ(formatMoney("AUD", 3.5), "A$3.50");
    EXPECT_EQ(formatMoney("XYZ", 3.5), "XYZ 3.50");
}

TEST(Money, DisplayDateAndNumberFieldText)
{
    EXPECT_EQ(displayDate("2025-03-05"), "Mar 05, 2025");
    EXPECT_EQ(displayDate("2025-04-31"), "May 01, 2025");
    EXPECT_EQ(displayDate("2025-12-01"), "Dec 01, 2025");
    EXPECT_EQ(displayDate(""), "-");
    EXPECT_EQ(displayDate("31/12/2025"), "-");

    // Text for an input field has no grouping and no padding, unlike formatAmount: 2400 and not
    // 2,400.00. Very small values use an exponent, but 1e9 is written out.
    EXPECT_EQ(numberFieldText(1), "1");
    EXPECT_EQ(numberFieldText(2400), "2400");
    EXPECT_EQ(numberFieldText(0), "0");
    EXPECT_EQ(numberFieldText(8.5), "8.5");
    EXPECT_EQ(numberFieldText(0.1), "0.1");
    EXPECT_EQ(numberFieldText(1e-7), "1e-7");
    EXPECT_EQ(numberFieldText(1e9), "1000000000");
}
