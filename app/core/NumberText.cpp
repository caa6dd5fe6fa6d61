/*
 * Converts doubles to decimal text and back with to_chars and from_chars, so the locale plays no
 * part. shortestFixed and scriptNumberText print digits that read back as the same double, whereas
 * fixedHalfUp rounds the exact binary value. parseNumberPrefix reads a number from the start of a
 * text, ignores whatever follows it, and gives NaN when there is none.
 */
#include "NumberText.h"

#include "UnicodeText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace fennick {

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Shortest round-trip digits of a positive finite x and its decimal point
// position n, so that x = 0.d1d2...dk × 10^n.
void shortestDigits(double x, std::string &digits, int &pointPosition)
{
    char buffer[64];
    // 1234.5 prints as "1.2345e+03": the digits are "12345" and the exponent 3 puts the point at
    // position 4.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    digits.clear();
    for (char c : text.substr(0, e)) {
        if (isDigit(c))
            digits += c;
    }
    int exponent = 0;
    // from_chars accepts a leading minus but not a plus, so the plus has to be stepped over.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    pointPosition = exponent + 1;
}
} // namespace

std::string shortestFixed(double x)
{
    // Room enough for any double: the largest have 309 integer digits, and the tiniest need fewer
    // than 330 characters.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string scriptNumberText(double x)
{
    if (std::isnan(x))
        return "NaN";
    // Also catches -0.0, which prints without a sign. Together with the checks around it this
    // leaves shortestDigits only the positive finite values it requires.
    if (x == 0)
        return "0";
    if (x < 0)
        return "-" + scriptNumberText(-x);
    if (std::isinf(x))
        return "Infinity";
    std::string digits;
    int n = 0;
    shortestDigits(x, digits, n);
    const int k = static_cast<int>(digits.size());
    // Whole numbers are padded with zeros up to the point: 2400 has digits "24" and n = 4, so two
    // zeros follow.
    if (k <= n && n <= 21)
        return digits + std::string(static_cast<std::size_t>(n - k), '0');
    if (0 < n && n <= 21)
        return digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
    // 0.000001 has n = -5 and still prints in full; 1e-7 has n = -6 and falls through to the
    // exponent form.
    if (-6 < n && n <= 0)
        return "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    const int e = n - 1;
    std::string text = digits.substr(0, 1);
    if (k > 1)
        text += "." + digits.substr(1);
    text += e < 0 ? "e-" : "e+";
    text += std::to_string(std::abs(e));
    return text;
}

std::string fixedHalfUp(double x, int decimals)
{
    if (!std::isfinite(x))
        x = 0;
    const bool negative = std::signbit(x) && x != 0;
    // Every double has a finite decimal expansion of at most 1074 fraction
    // digits, so this precision prints it exactly.
    static thread_local char buffer[1500];
    // Works on the exact value, so 1.005, stored slightly below the half, gives "1.00" at two
    // decimals where formatAmount gives "1.01". The 1100 places also guarantee a digit after the
    // last kept one; `decimals` must lie in 0 to 1099.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::fixed, 1100);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t point = text.find('.');
    std::string kept(text.substr(0, point));
    kept += text.substr(point + 1, static_cast<std::size_t>(decimals));
    if (text[point + 1 + static_cast<std::size_t>(decimals)] >= '5')
        kept = incrementDigits(kept);
    // Measured after the increment, since a carry may have added a digit: 9.999 at two decimals
    // goes from "999" to "1000" and reads "10.00".
    const std::size_t integerLength = kept.size() - static_cast<std::size_t>(decimals);
    std::string out = negative ? "-" : "";
    out += kept.substr(0, integerLength);
    if (decimals > 0)
        out += "." + kept.substr(integerLength);
    return out;
}

// Adds one to a string of digits, turning trailing nines into zeros until a digit can take the
// carry: "199" gives "200". When all are nines the result is one longer, "999" giving "1000", so
// callers must split it from the right.
std::string incrementDigits(std::string_view digits)
{
    std::string out(digits);
    for (std::size_t i = out.size(); i-- > 0;) {
        if (out[i] != '9') {
            ++out[i];
            return out;
        }
        out[i] = '0';
    }
    return "1" + out;
}

double parseNumberPrefix(std::string_view text)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c;
        const std::size_t length = decodeUtf8(text, pos, c);
        if (length == 0 || !isTrimmedSpace(c))
            break;
        pos += length;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (text.substr(pos, 8) == "Infinity")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    const auto digitRun = [&](std::size_t from) {
        std::size_t to = from;
        while (to < text.size() && isDigit(text[to]))
            ++to;
        return text.substr(from, to - from);
    };
    const std::string_view integerDigits = digitRun(pos);
    pos += integerDigits.size();
    std::string_view fractionDigits;
    if (pos < text.size() && text[pos] == '.') {
        fractionDigits = digitRun(pos + 1);
        // A point needs a digit on at least one side: ".5" and "5." are numbers, "." is not.
        if (integerDigits.empty() && fractionDigits.empty())
            return nan;
        pos += 1 + fractionDigits.size();
    } else if (integerDigits.empty()) {
        return nan;
    }
    std::string_view exponentText;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t at = pos + 1;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        const std::string_view exponentDigits = digitRun(at);
        // An "e" without digits after it is not part of the number, so "2em" reads as 2.
        if (!exponentDigits.empty())
            exponentText = text.substr(pos, at + exponentDigits.size() - pos);
    }

    // from_chars gets a normalised copy: ".5" becomes "0.5", "5." loses its point, and the sign is
    // left out to be applied at the end.
    std::string number(integerDigits.empty() ? std::string_view("0") : integerDigits);
    if (!fractionDigits.empty())
        number.append(".").append(fractionDigits);
    number.append(exponentText);
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves `value` untouched in this case, so infinity or zero has to be chosen here.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: decide which from the position
        // of the first significant digit and the exponent.
        long long magnitude = 0;
        std::size_t firstNonZero = integerDigits.find_first_not_of('0');
        if (firstNonZero != std::string_view::npos) {
            magnitude = static_cast<long long>(integerDigits.size() - firstNonZero);
        } else {
            firstNonZero = fractionDigits.find_first_not_of('0');
            if (firstNonZero == std::string_view::npos)
                return negative ? -0.0 : 0.0;
            magnitude = -static_cast<long long>(firstNonZero);
        }
        long long exponent = 0;
        bool exponentNegative = false;
        // The exponent stops growing once it reaches 1,000,000,000, so a long run of digits cannot
        // overflow it.
        for (char c : exponentText.empty() ? exponentText : exponentText.substr(1)) {
            if (c == '-')
                exponentNegative = true;
            else if (isDigit(c) && exponent < 1'000'000'000)
                exponent = exponent * 10 + (c - '0');
        }
        // "1e400" gives 1 + 400 = 401 and so infinity; "0.001e-400" gives -2 - 400 = -402 and so
        // zero.
        magnitude += exponentNegative ? -exponent : exponent;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

} // namespace fennick
