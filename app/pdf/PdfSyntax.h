#pragma once

#include "core/InvoiceDocument.h"

#include <string>
#include <string_view>

namespace fennick {

// A number as content streams write it: at most four decimals, no exponent.
void appendPdfNumber(std::string &out, double x);

// How the writer spells values in a PDF file: numbers, colours, hex and
// text strings, references.
namespace pdfsyntax {

// n / 10000 as the shortest decimal text: trailing zeros and a bare point
// dropped, no "-0".
void appendTenThousandths(std::string &out, long long n);
// A page position in whole ten-thousandths, as appendPdfNumber writes it
// (for |x| up to 1e9, which every page position is).
long long tenThousandths(double x);
// Exact form, for values that must not be rounded (MediaBox, /W widths).
std::string exactNumber(double x);
void appendHex16(std::string &out, unsigned value);
// "r g b op".
void appendColor(std::string &out, const RgbColor &c, const char *op);
// UTF-16BE code units of UTF-8 text, as hex; invalid bytes become U+FFFD.
void appendUtf16Hex(std::string &out, std::string_view text);
// A text string of the document information: a literal when it is plain
// printable ASCII, otherwise UTF-16BE with the byte-order mark.
std::string infoString(std::string_view text);
// A literal string, its parentheses and backslashes escaped.
std::string literalString(std::string_view text);
// "12 0 R".
std::string ref(int id);

} // namespace pdfsyntax
} // namespace fennick
