/*
 * Turns numbers, colours, text and references into the characters a PDF file holds. Most numbers
 * pass through whole ten-thousandths and integer arithmetic, and std::to_chars takes those that do
 * not fit that form. Text becomes either an escaped literal or UTF-16 hex. The append functions
 * add to the caller's string, while the others return a new one.
 */
#include "PdfSyntax.h"

#include "core/UnicodeText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace fennick {

namespace pdfsyntax {

// Splits n into a whole part and four decimals: -12500 gives 1 and 2500, and without the trailing
// zeros that is -1.25.
void appendTenThousandths(std::string &out, long long n)
{
    if (n == 0) {
        out += '0';
        return;
    }
    char buffer[32];
    char *p = buffer;
    unsigned long long u = static_cast<unsigned long long>(n);
    if (n < 0) {
        *p++ = '-';
        // Negated as unsigned, since the lowest long long has no positive counterpart.
        u = 0ull - u;
    }
    // The whole part has at most 15 digits, which leaves room for the point and four decimals.
    p = std::to_chars(p, buffer + 24, u / 10000).ptr;
    if (const unsigned fraction = static_cast<unsigned>(u % 10000)) {
        const char digits[4] = {static_cast<char>('0' + fraction / 1000), static_cast<char>('0' + fraction / 100 % 10),
                                static_cast<char>('0' + fraction / 10 % 10), static_cast<char>('0' + fraction % 10)};
        int length = 4;
        // Stops without a bounds check because a nonzero fraction has a nonzero digit.
        while (digits[length - 1] == '0')
            --length;
        *p++ = '.';
        for (int i = 0; i < length; ++i)
            *p++ = digits[i];
    }
    out.append(buffer, p);
}

long long tenThousandths(double x)
{
    return static_cast<long long>(std::round(x * 10000));
}

std::string exactNumber(double x)
{
    // Most are whole or half font units (advance x 1000 / 2000): when four
    // decimals hold the value exactly, they are its shortest form too.
    const double scaled = x * 10000;
    // Dividing back proves that nothing was lost: 595.5 becomes 5955000 and returns as 595.5.
    // Negative values, -0.0 among them, take the general path.
    if (std::fabs(scaled) < 1e13 && scaled == std::round(scaled) && scaled / 10000 == x && !std::signbit(x)) {
        std::string out;
        appendTenThousandths(out, static_cast<long long>(scaled));
        return out;
    }
    // Fixed notation of a double can run past 300 characters, for very large and very small values
    // alike.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// Writes the low 16 bits only, so larger code points must be split into surrogates first.
void appendHex16(std::string &out, unsigned value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out += digits[(value >> 12) & 15];
    out += digits[(value >> 8) & 15];
    out += digits[(value >> 4) & 15];
    out += digits[value & 15];
}

void appendColor(std::string &out, const RgbColor &c, const char *op)
{
    appendPdfNumber(out, c.red);
    out += ' ';
    appendPdfNumber(out, c.green);
    out += ' ';
    appendPdfNumber(out, c.blue);
    out += ' ';
    out += op;
    out += '\n';
}

void appendUtf16Hex(std::string &out, std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0xFFFD;
        const std::size_t length = decodeUtf8(text, pos, c);
        // A failed decode still moves on one byte, or the loop would never end.
        pos += length ? length : 1;
        if (!length)
            c = 0xFFFD;
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction, giving the pair D83D DE00.
            appendHex16(out, 0xD800 + ((c - 0x10000) >> 10));
            appendHex16(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            appendHex16(out, c);
        }
    }
}

std::string infoString(std::string_view text)
{
    // Control characters and bytes above 0x7E force the hex form; empty text counts as plain and
    // gives ().
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    std::string out;
    if (plain) {
        out += '(';
        for (char c : text) {
            if (c == '(' || c == ')' || c == '\\')
                out += '\\';
            out += c;
        }
        out += ')';
        return out;
    }
    out = "<FEFF";
    appendUtf16Hex(out, text);
    out += '>';
    return out;
}

// Unlike infoString, passes all other bytes through unchanged, whatever their encoding.
std::string literalString(std::string_view text)
{
    std::string out = "(";
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ')';
}

std::string ref(int id)
{
    // Generation 0 matches the header that PdfObjects::begin writes.
    return std::to_string(id) + " 0 R";
}

} // namespace pdfsyntax

void appendPdfNumber(std::string &out, double x)
{
    // Four decimals as a whole number of ten-thousandths, written with
    // integer arithmetic: the same text std::to_chars gives for the rounded
    // double (the shortest form of n / 10000 is n / 10000 itself, trailing
    // zeros dropped), at a fraction of the cost. Content streams are mostly
    // such numbers.
    const double scaled = std::round(x * 10000);
    // Written as a negation so that NaN also takes this branch; neither it nor a huge value may
    // reach the integer cast below.
    if (!(std::fabs(scaled) < 1e13)) {
        char buffer[400];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, scaled / 10000, std::chars_format::fixed);
        out.append(buffer, result.ptr);
        return;
    }
    // The cast also drops the sign of a negative zero: -0.00001 rounds to -0.0 and is written as
    // 0.
    pdfsyntax::appendTenThousandths(out, static_cast<long long>(scaled));
}

} // namespace fennick
