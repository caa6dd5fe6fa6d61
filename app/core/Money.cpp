/*
 * Rounds amounts and writes amounts, dates and field values in one fixed form. roundCents and
 * roundMinorUnits work in binary arithmetic and return a double, while formatAmount and
 * plainDecimal round the decimal digits as text through roundedDigits. formatMoney puts the sign
 * and the currency symbol in front of formatAmount's digits. No state is kept between calls.
 */
#include "Money.h"

#include "CurrencyInfo.h"
#include "IsoDate.h"
#include "NumberText.h"
#include "TaxBreakdown.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fennick {

double roundCents(double x)
{
    // Taking the floor after adding a half sends ties towards positive infinity: 0.125 gives 0.13,
    // but -0.125 gives -0.12.
    return std::floor((x + 2.220446049250313e-16) * 100 + 0.5) / 100;
}

double roundMinorUnits(double x, int digits)
{
    if (digits == 2)
        return roundCents(x);
    const double scale = std::pow(10.0, std::clamp(digits, 0, 6));
    return std::floor((x + 2.220446049250313e-16) * scale + 0.5) / scale;
}

Totals computeTotals(const std::vector<LineItem> &items, double discountRate, double taxRate, int digits)
{
    return taxBreakdown(items, discountRate, taxRate, digits).totals;
}

std::string currencySymbol(std::string_view code)
{
    if (code == "USD")
        return "$";
    if (code == "EUR")
        return "\u20ac";
    if (code == "GBP")
        return "\u00a3";
    if (code == "PKR")
        return "PKR\u00a0";
    if (code == "AED")
        return "AED\u00a0";
    if (code == "CAD")
        return "CA$";
    if (code == "AUD")
        return "A$";
    if (code == "INR")
        return "\u20b9";
    // Any other code stands for itself with an ordinary space after it, while PKR and AED above
    // carry a no-break space.
    return std::string(code) + " ";
}

std::string formatMoney(std::string_view code, double amount)
{
    return formatMoney(code, amount, CurrencyInfo::minorUnits(code));
}

std::string formatMoney(std::string_view code, double amount, int digits)
{
    // The sign is settled here because formatAmount turns a negative value into 0 and so must get
    // the absolute one. signbit catches negative zero, which compares equal to 0.
    const bool negative = amount < 0 || (amount == 0 && std::signbit(amount));
    return (negative ? "-" : "") + currencySymbol(code) + formatAmount(std::fabs(amount), digits);
}

namespace {
// The integer and fraction digits of |x| rounded half up at `digits` places
// of its shortest decimal form.
std::pair<std::string, std::string> roundedDigits(double x, int digits)
{
    const std::size_t places = std::size_t(std::clamp(digits, 0, 6));
    const std::string text = shortestFixed(std::fabs(x) + 0.0);
    const std::size_t point = text.find('.');
    std::string integer = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    if (fraction.size() > places) {
        // The first dropped digit alone decides. 9.999 at 2 places is cut to "9" and "99", joined
        // and incremented from "999" to "1000", then split two digits from the end into "10" and
        // "00", so a carry reaches the integer part.
        const bool roundUp = fraction[places] >= '5';
        fraction.resize(places);
        if (roundUp) {
            const std::string sum = incrementDigits(integer + fraction);
            integer = sum.substr(0, sum.size() - places);
            fraction = sum.substr(sum.size() - places);
        }
    }
    fraction.resize(places, '0');
    return {integer, fraction};
}
} // namespace

std::string plainDecimal(double x, int digits)
{
    if (!std::isfinite(x))
        x = 0;
    const auto [integer, fraction] = roundedDigits(x, digits);
    // The minus sign stays only when a nonzero digit survives the rounding: -0.001 at 2 places
    // gives "0.00".
    const bool negative = x < 0 && (integer.find_first_not_of('0') != std::string::npos ||
                                    fraction.find_first_not_of('0') != std::string::npos);
    return (negative ? "-" : "") + integer + (fraction.empty() ? "" : "." + fraction);
}

std::string formatAmount(double x, int digits)
{
    if (!std::isfinite(x) || x < 0)
        x = 0;
    const auto [integer, fraction] = roundedDigits(x, digits);
    std::string grouped;
    grouped.reserve(integer.size() + integer.size() / 3);
    for (std::size_t i = 0; i < integer.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: for 1234567 at i = 1 and
        // i = 4.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += ',';
        grouped += integer[i];
    }
    return fraction.empty() ? grouped : grouped + "." + fraction;
}

std::string displayDate(std::string_view text)
{
    static constexpr const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto date = parseIsoDate(text);
    if (!date)
        return "-";
    char day[8];
    std::snprintf(day, sizeof day, "%02d", date->day);
    return std::string(months[date->month - 1]) + " " + day + ", " + std::to_string(date->year);
}

std::string numberFieldText(double x)
{
    // The finite check is needed because infinity equals its own truncation and shortestFixed
    // takes finite values only. Adding 0.0 turns negative zero into plain zero.
    if (std::isfinite(x) && x == std::trunc(x))
        return shortestFixed(x + 0.0);
    return scriptNumberText(x);
}

} // namespace fennick
