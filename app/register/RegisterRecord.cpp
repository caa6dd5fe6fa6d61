/*
 * Turns an invoice document into the flat record the register stores, and converts amounts between
 * floating point, whole minor units and text. The currency's digit count is looked up once per
 * document, and every amount in the summary is scaled by it. Amounts become integers before they
 * are written as text, so the figures and the per-rate tax text share one rounding. Typed amounts
 * are parsed with integers alone and refused rather than rounded.
 */
#include "RegisterRecord.h"

#include "core/CurrencyInfo.h"
#include "core/DocumentJson.h"
#include "core/JsonText.h"
#include "core/Money.h"
#include "core/TaxBreakdown.h"

#include <unicode/unistr.h>

#include <cmath>
#include <limits>

namespace fennick {

namespace {
std::int64_t power10(int digits)
{
    std::int64_t scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    return scale;
}
} // namespace

std::int64_t toMinorUnits(double amount, int digits)
{
    // Infinity and NaN have no integer value to round to, so they count as zero.
    if (!std::isfinite(amount))
        return 0;
    // The totals are already rounded to the minor units: this only takes
    // away the binary fraction's error.
    return std::int64_t(std::llround(amount * double(power10(digits))));
}

std::string minorUnitsText(std::int64_t amount, int digits)
{
    const bool negative = amount < 0;
    // Negating in unsigned arithmetic keeps the lowest 64-bit value valid, whose positive
    // counterpart does not fit the signed type.
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(amount) : std::uint64_t(amount);
    const std::uint64_t scale = std::uint64_t(power10(digits));
    std::string text = std::to_string(magnitude / scale);
    if (digits > 0) {
        std::string fraction = std::to_string(magnitude % scale);
        // The remainder loses its leading zeros as a number: 1205 with two digits leaves "5",
        // padded to "05" for "12.05".
        text += '.' + std::string(std::size_t(digits) - fraction.size(), '0') + fraction;
    }
    return negative ? '-' + text : text;
}

std::optional<std::int64_t> parseMinorUnits(std::string_view text, int digits)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int fractionDigits = -1; // no separator yet
    int wholeDigits = 0;
    for (const char c : text) {
        // Point and comma both mean the decimal separator, never grouping, so "1,234.50" is
        // refused at its second one.
        if (c == '.' || c == ',') {
            if (fractionDigits >= 0)
                return std::nullopt;
            fractionDigits = 0;
        } else if (c >= '0' && c <= '9') {
            if (fractionDigits >= 0) {
                if (++fractionDigits > digits)
                    return std::nullopt;
                fraction = fraction * 10 + (c - '0');
            } else {
                // Leading zeros count towards the fifteen digits too; the limit keeps the whole
                // part itself from overflowing.
                if (++wholeDigits > 15)
                    return std::nullopt;
                whole = whole * 10 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    // Refuses empty text and a lone separator, while ".5" and "5." pass.
    if (wholeDigits == 0 && fractionDigits <= 0)
        return std::nullopt;
    // Scales a short fraction up to minor units: "12.5" with two digits turns 5 into 50, giving
    // 1250.
    for (int i = std::max(fractionDigits, 0); i < digits; ++i)
        fraction *= 10;
    // Fifteen whole digits in ten-thousandths pass what 64 bits hold: such
    // an amount is refused, never wrapped.
    std::int64_t minor = 0;
    if (__builtin_mul_overflow(whole, power10(digits), &minor) || __builtin_add_overflow(minor, fraction, &minor))
        return std::nullopt;
    return minor;
}

std::string foldedForSearch(std::string_view text)
{
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    unicode.foldCase();
    std::string folded;
    unicode.toUTF8String(folded);
    return folded;
}

RegisterRecord registerRecordOf(std::string id, std::string savedAt, const InvoiceDocument &document)
{
    RegisterRecord record;
    RegisterSummary &s = record.summary;
    s.id = std::move(id);
    s.savedAt = std::move(savedAt);
    s.kind = std::string(kindText(document.documentType));
    s.number = document.invoiceNumber;
    s.client = document.clientName;
    s.clientVat = document.clientVatId;
    s.issueDate = document.issueDate;
    s.dueDate = document.dueDate;
    s.currency = document.currency;
    s.digits = CurrencyInfo::minorUnits(document.currency);
    const TaxBreakdown breakdown = taxBreakdown(document);
    s.gross = toMinorUnits(breakdown.totals.total, s.digits);
    s.tax = toMinorUnits(breakdown.totals.tax, s.digits);
    // Subtracting the rounded figures, rather than rounding the net separately, makes net and tax
    // add up to gross exactly.
    s.net = s.gross - s.tax;
    for (const TaxGroup &group : breakdown.groups) {
        if (!s.taxPerRate.empty())
            s.taxPerRate += ';';
        s.taxPerRate +=
            numberFieldText(group.rate) + "%=" + minorUnitsText(toMinorUnits(group.tax, s.digits), s.digits);
    }
    if (citesInvoice(document)) {
        s.citesNumber = document.precedingInvoiceNumber;
        s.citesDate = document.precedingInvoiceDate;
    }
    // The line breaks keep the end of one field from running into the next and matching as one
    // word.
    std::string searched = document.invoiceNumber + '\n' + document.clientName + '\n';
    for (const LineItem &item : document.items)
        searched += item.description + '\n';
    searched += document.notes;
    s.search = foldedForSearch(searched);
    record.data = toJsonText(documentToJson(document));
    return record;
}

} // namespace fennick
