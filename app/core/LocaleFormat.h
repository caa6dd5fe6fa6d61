#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace fennick {

// The display text of amounts, dates and plain numbers for a format locale,
// from CLDR through ICU: separators, grouping (12,34,567.89 in India),
// digits, the currency symbol's place and spacing, the medium date. With no
// locale it gives the program's own fixed formats (formatMoney,
// displayDate, numberFieldText), character for character.
//
// One instance serves one composition; it is not shared between threads.
class LocaleFormat
{
public:
    // "" (or a tag ICU does not know) gives the fixed formats.
    explicit LocaleFormat(std::string_view localeTag);
    ~LocaleFormat();
    LocaleFormat(const LocaleFormat &) = delete;
    LocaleFormat &operator=(const LocaleFormat &) = delete;

    // A tag such as "de-DE", "fr-CH" or "en-IN" in its canonical spelling
    // when ICU has number and date data for it; "" otherwise (also for "").
    static std::string canonicalTag(std::string_view tag);

    bool localised() const;
    // An amount rounded half up to the currency's minor units.
    std::string money(std::string_view currency, double amount);
    // The same with `digits` decimals in place of the currency's own.
    std::string money(std::string_view currency, double amount, int digits);
    // A stored YYYY-MM-DD text in the medium form ("20.12.2026"), "-" when it
    // is not a date. Always the Gregorian calendar: stored dates are.
    std::string date(std::string_view isoText);
    // A quantity in its shortest decimal form, in the locale's digits.
    std::string number(double x);
    // A percentage rate with two decimals, a final zero pair dropped.
    std::string rate(double x);

    struct Icu; // the opened ICU formatters of one locale

private:
    static std::string canonicalTagUncached(std::string_view tag);

    std::unique_ptr<Icu> m_icu;
};

} // namespace fennick
