/*
 * Answers which currencies a document may be in, how many decimals their amounts have and what
 * they are called. A table is built from ICU's data the first time it is needed and then kept
 * unchanged. The eight long-standing codes are answered before that table is touched, while the
 * list and the other codes read from it. Names come straight from ICU on each call and need no
 * table.
 */
#include "CurrencyInfo.h"

#include "IcuDataSource.h"
#include "InvoiceDocument.h"

#include <algorithm>
#include <unicode/ucurr.h>
#include <unicode/uenum.h>
#include <unicode/ustring.h>

namespace fennick {

namespace {
struct Table
{
    std::vector<std::string> listed;
    std::vector<std::pair<std::string, int>> digits; // sorted by code
};

const Table &table()
{
    // Built on the first call only; the references and pointers handed out from it stay valid
    // because it never changes afterwards.
    static const Table built = [] {
        IcuDataSource::ensure();
        Table t;
        UErrorCode status = U_ZERO_ERROR;
        UEnumeration *codes = ucurr_openISOCurrencies(UCURR_COMMON | UCURR_NON_DEPRECATED, &status);
        std::vector<std::string> others;
        if (U_SUCCESS(status)) {
            const char *code = nullptr;
            while ((code = uenum_next(codes, nullptr, &status)) && U_SUCCESS(status)) {
                const std::string text(code);
                // The test and precious-metal units (XAU, XTS, ...) are no money to invoice in.
                if (text.size() != 3 || text == "XXX" || text == "XTS" || text == "XAU" || text == "XAG" ||
                    text == "XPD" || text == "XPT" || text == "XDR" || text == "XSU" || text == "XUA")
                    continue;
                // Three letters and the closing NUL: ICU expects a terminated UTF-16 code, and the
                // length test above makes it fit.
                UChar wide[4];
                u_charsToUChars(code, wide, 4);
                UErrorCode digitStatus = U_ZERO_ERROR;
                const int32_t digits = ucurr_getDefaultFractionDigits(wide, &digitStatus);
                t.digits.emplace_back(text, U_SUCCESS(digitStatus) ? int(digits) : 2);
                if (!isCurrencyCode(text))
                    others.push_back(text);
            }
        }
        // Closing a null enumeration does nothing, so this also holds when opening failed.
        uenum_close(codes);
        // The eight are money whatever ICU's data says.
        for (std::string_view code : currencyCodes) {
            t.listed.emplace_back(code);
            // A plain search, because the digits are not sorted until the end.
            const bool present =
                std::any_of(t.digits.begin(), t.digits.end(), [&](const auto &entry) { return entry.first == code; });
            if (!present)
                t.digits.emplace_back(std::string(code), 2);
        }
        std::sort(others.begin(), others.end());
        t.listed.insert(t.listed.end(), others.begin(), others.end());
        // find() searches by halves and relies on this order.
        std::sort(t.digits.begin(), t.digits.end());
        return t;
    }();
    return built;
}

const std::pair<std::string, int> *find(std::string_view code)
{
    const auto &digits = table().digits;
    const auto found = std::lower_bound(digits.begin(), digits.end(), code,
                                        [](const auto &entry, std::string_view c) { return entry.first < c; });
    // lower_bound gives the first entry not below the code, which may be another currency, so
    // equality is tested as well.
    return found != digits.end() && found->first == code ? &*found : nullptr;
}
} // namespace

// The eight long-standing currencies have two decimals whatever ICU's data
// says, and are nearly every document: answering them without the table
// keeps the walk through ICU's currency data out of the runs that never
// need another currency.
bool CurrencyInfo::isKnown(std::string_view code)
{
    return isCurrencyCode(code) || find(code) != nullptr;
}

int CurrencyInfo::minorUnits(std::string_view code)
{
    if (isCurrencyCode(code))
        return 2;
    const auto *entry = find(code);
    return entry ? entry->second : 2;
}

const std::vector<std::string> &CurrencyInfo::listed()
{
    return table().listed;
}

std::string CurrencyInfo::name(std::string_view code, const std::string &locale)
{
    const std::string text(code);
    // Any other length would not match the four places below.
    if (text.size() != 3)
        return text;
    IcuDataSource::ensure();
    UChar wide[4];
    u_charsToUChars(text.c_str(), wide, 4);
    UBool isChoiceFormat = false;
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    const UChar *found = ucurr_getName(wide, locale.c_str(), UCURR_LONG_NAME, &isChoiceFormat, &length, &status);
    if (U_FAILURE(status) || !found || length <= 0)
        return text;
    // One UTF-16 unit needs at most three bytes in UTF-8, plus one for the NUL: "Euro" gets 13
    // bytes and is cut to the 4 written.
    std::string utf8(std::size_t(length) * 3 + 1, '\0');
    int32_t written = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8.data(), int32_t(utf8.size()), &written, found, length, &status);
    if (U_FAILURE(status))
        return text;
    utf8.resize(std::size_t(written));
    return utf8;
}

} // namespace fennick
