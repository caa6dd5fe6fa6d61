// Exercises the static ICU and FriBidi that fennick-render.exe links, the way
// the core and the composer use them: character properties, normalisation,
// currency data, number and date formats from the locale data, and bidi
// reordering. One "key=value" line each, non-ASCII written as \uXXXX so the
// test compares plain text; a library error ends the program with status 1.
#include <fribidi.h>
#include <unicode/uchar.h>
#include <unicode/ucurr.h>
#include <unicode/udat.h>
#include <unicode/unorm2.h>
#include <unicode/unum.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Printable ASCII passes through and everything else is escaped, control characters included. The
// output therefore does not depend on the console's code page.
void print(const char *key, const std::u32string &text)
{
    std::string line = key;
    line += '=';
    for (char32_t c : text) {
        if (c >= 0x20 && c < 0x7f) {
            line += static_cast<char>(c);
        } else {
            char escape[16];
            std::snprintf(escape, sizeof escape, c > 0xffff ? "\\U%08x" : "\\u%04x", static_cast<unsigned>(c));
            line += escape;
        }
    }
    std::printf("%s\n", line.c_str());
}

// Warnings pass, because U_FAILURE covers errors only. A result that fills a caller's 64 units
// exactly is therefore accepted without its terminating null, while a longer one is an overflow
// error and ends the program.
void check(UErrorCode status, const char *what)
{
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "%s: %s\n", what, u_errorName(status));
        std::exit(1);
    }
}

std::u32string fromUtf16(const std::u16string &text)
{
    std::u32string result;
    // No increment here: U16_NEXT advances i itself, by one unit or by two for a surrogate pair,
    // which becomes a single code point.
    for (std::size_t i = 0; i < text.size();) {
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        result += static_cast<char32_t>(c);
    }
    return result;
}

void printUtf16(const char *key, const std::u16string &text)
{
    print(key, fromUtf16(text));
}

std::u16string normalise(const UNormalizer2 *normaliser, const std::u16string &text)
{
    UErrorCode status = U_ZERO_ERROR;
    UChar out[64];
    int32_t length = unorm2_normalize(normaliser, text.data(), static_cast<int32_t>(text.size()), out, 64, &status);
    check(status, "unorm2_normalize");
    // Built from the returned length, not from a terminator, which a full buffer would not have.
    // The formatting functions below do the same.
    return std::u16string(out, out + length);
}

// The currency is given apart from the locale, so euros can be written the American way. The
// currency decides the decimals: yen have none, so 1234567.891 rounds to 1,234,568.
std::u16string currency(const char *locale, double amount, const char16_t *code)
{
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat *format = unum_open(UNUM_CURRENCY, nullptr, 0, locale, nullptr, &status);
    // Checked before the next call, because ICU functions do nothing once the status holds an
    // error. The message thus names the call that failed.
    check(status, "unum_open");
    UChar out[64];
    // The cast only satisfies the C signature, which takes the code as a non-const pointer.
    int32_t length = unum_formatDoubleCurrency(format, amount, const_cast<UChar *>(code), out, 64, nullptr, &status);
    check(status, "unum_formatDoubleCurrency");
    unum_close(format);
    return std::u16string(out, out + length);
}

std::u16string decimal(const char *locale, double amount)
{
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat *format = unum_open(UNUM_DECIMAL, nullptr, 0, locale, nullptr, &status);
    check(status, "unum_open");
    UChar out[64];
    int32_t length = unum_formatDouble(format, amount, out, 64, nullptr, &status);
    check(status, "unum_formatDouble");
    unum_close(format);
    return std::u16string(out, out + length);
}

std::u16string longDate(const char *locale, UDate when)
{
    UErrorCode status = U_ZERO_ERROR;
    // No time style, so only the date is written. The zone is fixed because midnight UTC would
    // still be the day before on a machine set to a zone further west.
    UDateFormat *format = udat_open(UDAT_NONE, UDAT_LONG, locale, u"UTC", -1, nullptr, 0, &status);
    check(status, "udat_open");
    UChar out[64];
    int32_t length = udat_format(format, when, out, 64, nullptr, &status);
    check(status, "udat_format");
    udat_close(format);
    return std::u16string(out, out + length);
}

int fractionDigits(const char16_t *code)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t digits = ucurr_getDefaultFractionDigits(code, &status);
    check(status, "ucurr_getDefaultFractionDigits");
    return digits;
}

// Returns the characters in display order, left to right. The direction is passed by address
// because FriBidi writes the resolved one back, here into the local copy. The null arguments
// decline the position maps and embedding levels.
std::u32string visual(const std::u32string &logical, FriBidiParType direction)
{
    std::vector<FriBidiChar> in(logical.begin(), logical.end());
    std::vector<FriBidiChar> out(in.size());
    // FriBidi reports failure by returning zero and has no ICU status, so check() cannot be used.
    if (!fribidi_log2vis(in.data(), static_cast<FriBidiStrIndex>(in.size()), &direction, out.data(), nullptr, nullptr,
                         nullptr)) {
        std::fprintf(stderr, "fribidi_log2vis failed\n");
        std::exit(1);
    }
    return std::u32string(out.begin(), out.end());
}
} // namespace

int main()
{
    UErrorCode status = U_ZERO_ERROR;
    // Both normalisers are shared instances owned by ICU and must not be closed.
    const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
    check(status, "unorm2_getNFCInstance");
    const UNormalizer2 *nfkc = unorm2_getNFKCInstance(&status);
    check(status, "unorm2_getNFKCInstance");
    // The letter e and the combining accent compose into the single U+00E9.
    printUtf16("nfc", normalise(nfc, u"Cafe\u0301"));
    // The compatibility form also replaces the ligature and the circled digit, giving plain "fi1".
    printUtf16("nfkc", normalise(nfkc, u"\ufb01\u2460"));

    std::printf("direction.alef=%d\n", u_charDirection(0x05d0) == U_RIGHT_TO_LEFT);
    std::printf("alphabetic.cyrillic=%d\n", u_isUAlphabetic(0x0416) ? 1 : 0);
    std::printf("script.han=%d\n", u_getIntPropertyValue(0x65e5, UCHAR_SCRIPT) == USCRIPT_HAN);

    // Three different answers, 0, 3 and 2, so a fixed default of two decimals would show.
    std::printf("digits.JPY=%d\n", fractionDigits(u"JPY"));
    std::printf("digits.KWD=%d\n", fractionDigits(u"KWD"));
    std::printf("digits.EUR=%d\n", fractionDigits(u"EUR"));
    printUtf16("currency.de_DE", currency("de_DE", 1234567.891, u"EUR"));
    printUtf16("currency.en_US", currency("en_US", 1234567.891, u"EUR"));
    printUtf16("currency.ja_JP", currency("ja_JP", 1234567.891, u"JPY"));
    // The locale data also picks the digits and the grouping: Arabic-Indic digits here, and
    // 12,34,567.5 for Hindi below.
    printUtf16("decimal.ar_EG", decimal("ar_EG", 1234.5));
    printUtf16("decimal.hi_IN", decimal("hi_IN", 1234567.5));

    // 2026-12-20 00:00 UTC.
    const UDate when = 1797724800000.0;
    printUtf16("date.de_DE", longDate("de_DE", when));
    printUtf16("date.fr_FR", longDate("fr_FR", when));
    printUtf16("date.ja_JP", longDate("ja_JP", when));

    // The number follows Hebrew, so it lands left of the reversed word, yet its own digits keep
    // their order: Total, 42, then the word.
    print("bidi.ltr", visual(U"Total \u05e9\u05dc\u05d5\u05dd 42", FRIBIDI_PAR_LTR));
    // In a right-to-left paragraph the Latin word comes out first, at the left, with its letters
    // unreversed.
    print("bidi.rtl", visual(U"\u05e9\u05dc\u05d5\u05dd abc", FRIBIDI_PAR_RTL));
    std::printf("bidi.version=%s\n", FRIBIDI_VERSION);
    return 0;
}
