/*
 * Does exact decimal arithmetic on a 128-bit whole number and a count of digits after the point,
 * so that 12.50 is 1250 units at scale 2. Sums and comparisons first bring both sides to the
 * larger scale; products add the scales and shed digits where the limits demand it. Trailing zeros
 * stay part of a value, yet 1.5 and 1.50 compare as equal.
 */
#include "Decimal.h"

#include <algorithm>

namespace fennick {

namespace {
// 18 digits before the point and 12 after: any value rescaled to 12 places
// still fits 128 bits with room for the sums of millions of lines.
constexpr int maxIntegerDigits = 18;
constexpr int maxScale = 12;

Int128 powerOfTen(int exponent)
{
    Int128 value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Divides by 10^digits, halves away from zero.
Int128 dividedHalfAway(Int128 units, int digits)
{
    const Int128 divisor = powerOfTen(digits);
    const Int128 half = divisor / 2;
    // Division cuts toward zero, so the sign is taken off first: -25 less one digit is -((25 + 5)
    // / 10) = -3.
    return units < 0 ? -((-units + half) / divisor) : (units + half) / divisor;
}
} // namespace

std::optional<Decimal> Decimal::parse(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    Int128 units = 0;
    bool anyDigit = false;
    int integerDigits = 0;
    int scale = 0;
    bool point = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        anyDigit = true;
        // Leading zeros leave the units at 0 and are not counted: "007.50" has one integer digit
        // and ends as 750 at scale 2.
        if (point) {
            if (++scale > maxScale)
                return std::nullopt;
        } else if ((units != 0 || c != '0') && ++integerDigits > maxIntegerDigits) {
            return std::nullopt;
        }
        units = units * 10 + (c - '0');
    }
    // Reached by an empty text, a lone sign or a lone point; "5." and ".5" have a digit and pass.
    if (!anyDigit)
        return std::nullopt;
    return Decimal(negative ? -units : units, scale);
}

Decimal Decimal::rescaled(int scale) const
{
    // Only ever raises the scale; a smaller one returns the value as it is, so no digit is lost
    // here.
    return scale > m_scale ? Decimal(m_units * powerOfTen(scale - m_scale), scale) : *this;
}

Decimal Decimal::operator+(const Decimal &other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    return Decimal(rescaled(scale).m_units + other.rescaled(scale).m_units, scale);
}

Decimal Decimal::operator-(const Decimal &other) const
{
    return *this + -other;
}

Decimal Decimal::operator*(const Decimal &other) const
{
    // Digits the result would not keep, or that would overflow 128 bits, are
    // cut from the side with more of them first.
    Decimal left = *this;
    Decimal right = other;
    Int128 product = 0;
    // Scales 8 and 6 make 14, so the left side is cut to 7 and then to 6, and the product has 12.
    // Each pass removes one digit, so the loop ends.
    while (left.m_scale + right.m_scale > maxScale || __builtin_mul_overflow(left.m_units, right.m_units, &product)) {
        Decimal &longer = left.m_scale >= right.m_scale ? left : right;
        if (longer.m_scale == 0) // beyond anything an invoice holds: the largest value
            return Decimal((left.m_units < 0) != (right.m_units < 0) ? -powerOfTen(36) : powerOfTen(36), 0);
        longer = Decimal(dividedHalfAway(longer.m_units, 1), longer.m_scale - 1);
    }
    return Decimal(product, left.m_scale + right.m_scale);
}

Decimal Decimal::percent() const
{
    // Only the scale moves: 19 at scale 0 becomes 19 at scale 2, which is 0.19.
    return m_scale + 2 <= maxScale ? Decimal(m_units, m_scale + 2) : Decimal(dividedHalfAway(m_units, 2), m_scale);
}

Decimal Decimal::round(int digits) const
{
    if (m_scale <= digits)
        return *this;
    const Int128 divisor = powerOfTen(m_scale - digits);
    // floor(x + 0.5) at the kept precision: halves go up, also below zero.
    Int128 shifted = m_units + divisor / 2;
    // Division cuts toward zero, so a negative with a remainder goes one lower. To two places,
    // -2.345 gives -2340 / 10 = -234, but -2.346 gives -2341 / 10 and then -235.
    Int128 quotient = shifted / divisor;
    if (shifted % divisor != 0 && shifted < 0)
        --quotient;
    return Decimal(quotient, digits);
}

int Decimal::compare(const Decimal &other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    const Int128 a = rescaled(scale).m_units;
    const Int128 b = other.rescaled(scale).m_units;
    return a < b ? -1 : a > b ? 1 : 0;
}

std::string Decimal::toString(int minDigits) const
{
    const Decimal value = rescaled(std::max(m_scale, minDigits));
    Int128 units = value.m_units < 0 ? -value.m_units : value.m_units;
    // Written backwards, then turned round.
    std::string text;
    // Runs on past the last digit until one stands before the point: 5 units at scale 2 are
    // written as 5, 0, point, 0 and turn into "0.05".
    for (int place = 0; units != 0 || place <= value.m_scale; ++place) {
        if (place == value.m_scale && place > 0)
            text.push_back('.');
        text.push_back(static_cast<char>('0' + static_cast<int>(units % 10)));
        units /= 10;
    }
    if (value.m_units < 0)
        text.push_back('-');
    return {text.rbegin(), text.rend()};
}

double Decimal::toDouble() const
{
    return static_cast<double>(m_units) / static_cast<double>(powerOfTen(m_scale));
}

} // namespace fennick
