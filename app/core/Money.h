#pragma once

#include "InvoiceDocument.h"

#include <string>
#include <string_view>
#include <vector>

namespace fennick {

// A document's totals, each rounded to the currency's minor units (the cent
// for most).
struct Totals
{
    double subtotal = 0;
    double discountRate = 0;
    double discount = 0;
    double taxRate = 0;
    double tax = 0;
    double total = 0;

    friend bool operator==(const Totals &, const Totals &) = default;
};

// Rounds half up to cents; the 2^-52 nudge lifts values such as 1.005 that
// sit a hair below the half in binary.
double roundCents(double x);
// The same rule for a currency with `digits` minor-unit digits (0 to 3):
// roundMinorUnits(x, 2) is roundCents(x).
double roundMinorUnits(double x, int digits);

// The totals of rows taxed at their own rates or the document's; with one
// rate and no row discounts, exactly the single-rate arithmetic. The groups
// by rate behind them: taxBreakdown (TaxBreakdown.h).
Totals computeTotals(const std::vector<LineItem> &items, double discountRate, double taxRate, int digits = 2);
// A document's totals in its currency's minor units (yen totals are whole,
// dinar totals have three decimals); an e-invoice's rows count in whole
// cents, as its XML states them (DocumentTotals.cpp).
Totals computeTotals(const InvoiceDocument &doc);

// Quantity times rate, before the row's own discount.
inline double lineAmount(const LineItem &item)
{
    return item.qty * item.rate;
}

std::string currencySymbol(std::string_view code);
// "$1,234.50"; a negative amount reads "-$5.00". Never depends on the locale.
// As many decimals as the currency has minor units ("JPY 1,234").
std::string formatMoney(std::string_view code, double amount);
// The same with `digits` decimals (an e-invoice's dinars have two).
std::string formatMoney(std::string_view code, double amount, int digits);
// The digits of a non-negative amount with thousands separators and two (or
// `digits`) decimals, rounded half up from its shortest decimal form:
// 1.005 -> "1.01".
std::string formatAmount(double x, int digits = 2);
// The same rounding without separators: "1234.50", "-5.00", "1235" for 0 digits.
std::string plainDecimal(double x, int digits);
// A stored date text as "Mar 05, 2025", or "-" when it is not a date.
std::string displayDate(std::string_view text);
// The text an input starts with for a number: "1", "2400", "8.5", "1e-7".
std::string numberFieldText(double x);

} // namespace fennick
