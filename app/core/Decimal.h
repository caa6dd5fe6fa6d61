#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fennick {

// An exact decimal number as an e-invoice states it ("1190.00", "-0.5",
// "19"): a whole number of units and how many digits stand after the point.
// Sums and products are exact, so a check recomputes the rules' arithmetic
// without the drift of binary floating point; only round() loses digits.
// GCC's 128-bit integer (also MinGW's), named once so -Wpedantic is quiet.
__extension__ typedef __int128 Int128;

class Decimal
{
public:
    Decimal() = default;
    static Decimal fromInteger(long long value) { return Decimal(value, 0); }
    // XML Schema's xs:decimal: an optional sign, digits with at most one
    // point, surrounding blanks allowed; at most 18 digits before the point and
    // 12 after it. Anything else (exponents, "1,5", an empty text) is
    // nothing.
    static std::optional<Decimal> parse(std::string_view text);

    Decimal operator+(const Decimal &other) const;
    Decimal operator-(const Decimal &other) const;
    Decimal operator-() const { return Decimal(-m_units, m_scale); }
    // Exact up to 12 digits after the point; more are rounded half away
    // from zero (a quantity times a price seldom has more than eight).
    Decimal operator*(const Decimal &other) const;
    // this / 100, exactly (a percentage as a factor).
    Decimal percent() const;
    Decimal &operator+=(const Decimal &other) { return *this = *this + other; }

    // XPath's round(x * 100) div 100, which the e-invoice rules use: to
    // `digits` places, halves toward positive infinity.
    Decimal round(int digits = 2) const;
    Decimal abs() const { return m_units < 0 ? -*this : *this; }

    int compare(const Decimal &other) const;
    bool operator==(const Decimal &other) const { return compare(other) == 0; }
    bool operator!=(const Decimal &other) const { return compare(other) != 0; }
    bool operator<(const Decimal &other) const { return compare(other) < 0; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // Plain digits with a point: "-1190.5" (trailing zeros after the point
    // kept as stated, at least `minDigits` after the point).
    std::string toString(int minDigits = 0) const;
    double toDouble() const;
    int scale() const { return m_scale; }

private:
    Decimal(Int128 units, int scale) : m_units(units), m_scale(scale) {}
    Decimal rescaled(int scale) const;

    Int128 m_units = 0;
    int m_scale = 0;
};

} // namespace fennick
