// Amounts and dates of a format locale against the texts CLDR gives for
// them, the currencies and their minor units, and the stored form's new keys.
#include "core/LocaleFormat.h"
#include "TestClock.h"
#include "core/CurrencyInfo.h"
#include "core/DocumentJson.h"
#include "core/JsonText.h"
#include "core/Money.h"
#include "core/SampleDocument.h"

#include <gtest/gtest.h>

using namespace fennick;

namespace {
// Spaces and marks CLDR puts into these texts, spelt out so the table reads.
#define NBSP "\u00a0"
// These are macros because adjacent string literals join at compile time, which named constants
// would not do. The namespace does not limit them, so the tests further down use them too.
#define NNBSP "\u202f"
#define RLM "\u200f"
} // namespace

TEST(LocaleFormat, MatchesCldrForEachLocale)
{
    // The expected texts also fix the rounding: halves go away from zero. 0.125 GBP is exactly
    // half a penny over and gives 0.13, where rounding to even would give 0.12. The number of
    // decimals follows the currency and not the locale: en-US shows 1234.5 JPY as 1,235 and
    // 1234.5675 KWD with three decimals.
    struct Case
    {
        const char *locale;
        const char *currency;
        double amount;
        const char *money;
        const char *date; // of 2026-12-20
    };
    const Case cases[] = {
        {"de-DE", "EUR", 1234567.891, "1.234.567,89" NBSP "\u20ac", "20.12.2026"},
        {"fr-FR", "EUR", 1234567.891, "1" NNBSP "234" NNBSP "567,89" NBSP "\u20ac", "20 d\u00e9c. 2026"},
        {"de-CH", "CHF", 1234567.891, "CHF" NBSP "1\u2019234\u2019567.89", "20.12.2026"},
        {"en-IN", "INR", 1234567.89, "\u20b912,34,567.89", "20-Dec-2026"},
        {"hi-IN", "INR", 1234567.89, "\u20b912,34,567.89", "20 \u0926\u093f\u0938\u0970 2026"},
        {"ja-JP", "JPY", 1234, "\uffe51,234", "2026/12/20"},
        {"en-US", "JPY", 1234.5, "\u00a51,235", "Dec 20, 2026"},
        {"en-US", "KWD", 1234.5675, "KWD" NBSP "1,234.568", "Dec 20, 2026"},
        // Arabic-Indic digits, the Arabic separators and the marks that keep
        // the number's order inside right-to-left text.
        {"ar-EG", "EGP", 1234.5, RLM "\u0661\u066c\u0662\u0663\u0664\u066b\u0665\u0660" NBSP "\u062c.\u0645." RLM,
         "\u0662\u0660" RLM "/\u0661\u0662" RLM "/\u0662\u0660\u0662\u0666"},
        {"en-GB", "GBP", 0.125, "\u00a30.13", "20 Dec 2026"},
        {"pt-BR", "BRL", 1005.005, "R$" NBSP "1.005,01", "20 de dez. de 2026"},
    };
    for (const Case &c : cases) {
        LocaleFormat format(c.locale);
        // Without this check a locale that failed to load would show up as a list of puzzling text
        // differences from the fixed formats.
        ASSERT_TRUE(format.localised()) << c.locale;
        EXPECT_EQ(format.money(c.currency, c.amount), c.money) << c.locale << " " << c.currency;
        EXPECT_EQ(format.date("2026-12-20"), c.date) << c.locale;
        // An impossible month gives the same dash in every locale listed, not a carried-over date.
        EXPECT_EQ(format.date("2026-13-01"), "-") << c.locale;
    }
    LocaleFormat german("de-DE");
    EXPECT_EQ(german.number(2.5), "2,5");
    EXPECT_EQ(german.number(1234567), "1.234.567");
    // A rate with a fraction is padded to two decimals, a whole one has none. number() does not
    // pad: 2.5 stays "2,5".
    EXPECT_EQ(german.rate(8.5), "8,50");
    EXPECT_EQ(german.rate(19), "19");
    EXPECT_EQ(german.money("EUR", -5), "-5,00" NBSP "\u20ac");
}

TEST(LocaleFormat, WithoutALocaleTheFixedFormatsHold)
{
    // Several of these tags begin with a usable "de-DE" or "en-US". They are refused whole instead
    // of being cut down to that part, so an extension such as the one for Thai digits cannot
    // change the output. An empty tag takes the same path.
    for (const char *tag : {"", "xx-YY", "de_DE", "de-DE; rm -rf", "de-DE-u-nu-thai", "de-DE-1901",
                            "en-US-x-private-and-far-too-long-for-a-tag"}) {
        LocaleFormat format(tag);
        EXPECT_FALSE(format.localised()) << tag;
        EXPECT_EQ(format.money("USD", 1234.5), "$1,234.50");
        // PKR is followed by a no-break space, while the codes JPY and KWD below are followed by a
        // plain blank. The two look alike in a failure message.
        EXPECT_EQ(format.money("PKR", 0), "PKR" NBSP "0.00");
        EXPECT_EQ(format.date("2025-03-05"), "Mar 05, 2025");
        EXPECT_EQ(format.number(2.5), "2.5");
        EXPECT_EQ(format.rate(12.5), "12.50");
    }
    // The other currencies: the code and a blank, in their own minor units.
    EXPECT_EQ(formatMoney("JPY", 1234.5), "JPY 1,235");
    EXPECT_EQ(formatMoney("KWD", 1234.5675), "KWD 1,234.568");
    // The fixed format groups by thousands for rupees too; 12,34,567 needs an Indian locale.
    EXPECT_EQ(formatMoney("INR", 1234567.891), "\u20b91,234,567.89");
    // The case of a tag is repaired, whereas an unknown language gives an empty text, the value
    // that stands for no locale.
    EXPECT_EQ(LocaleFormat::canonicalTag("de-de"), "de-DE");
    EXPECT_EQ(LocaleFormat::canonicalTag("EN-in"), "en-IN");
    EXPECT_EQ(LocaleFormat::canonicalTag("zz-ZZ"), "");
}

TEST(CurrencyInfo, ActiveCodesAndMinorUnits)
{
    const std::pair<const char *, int> units[] = {{"USD", 2}, {"EUR", 2}, {"JPY", 0}, {"KRW", 0}, {"KWD", 3},
                                                  {"BHD", 3}, {"TND", 3}, {"CHF", 2}, {"VND", 0}};
    for (const auto &[code, digits] : units) {
        EXPECT_TRUE(CurrencyInfo::isKnown(code)) << code;
        EXPECT_EQ(CurrencyInfo::minorUnits(code), digits) << code;
    }
    // Codes match in upper case and at full length. XXX and XAU are ISO codes but not money one
    // can invoice in, and DEM has been withdrawn.
    for (const char *code : {"usd", "XXX", "XAU", "DEM", "", "EURO"})
        EXPECT_FALSE(CurrencyInfo::isKnown(code)) << code;
    const auto &listed = CurrencyInfo::listed();
    // The size check has to stop the test on failure, because the lines below step eight entries
    // past the start.
    ASSERT_GT(listed.size(), 140u);
    // The first eight have a fixed order of their own; sorting starts with the ninth. Sorting the
    // whole list would break this.
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 8),
              (std::vector<std::string>{"USD", "EUR", "GBP", "PKR", "AED", "CAD", "AUD", "INR"}));
    EXPECT_TRUE(std::is_sorted(listed.begin() + 8, listed.end()));
}

TEST(CurrencyInfo, TotalsRoundToTheCurrencysMinorUnits)
{
    const FixedClock clock(test::pinnedNow());
    InvoiceDocument doc = sampleDocument(clock);
    // 3 times 333.3333 is 999.9999, which rounds to 1000 in yen and in dinars alike. 5 % off
    // leaves 950, and 8.5 % of that is 80.75. Yen have no minor unit, so the tax becomes 81 and
    // the total 1031; dinars keep 80.75 and 1030.75.
    doc.items = {{"Consulting", 3, 333.3333}};
    doc.discountRate = 5;
    doc.taxRate = 8.5;
    doc.currency = "JPY";
    EXPECT_EQ(computeTotals(doc), (Totals{1000, 5, 50, 8.5, 81, 1031}));
    doc.currency = "KWD";
    EXPECT_EQ(computeTotals(doc), (Totals{1000, 5, 50, 8.5, 80.75, 1030.75}));
    // One amount, two results: 1.0005 rounds up to 1.001 with three decimals and down to 1.00 with
    // two.
    doc.items = {{"Consulting", 1, 1.0005}};
    EXPECT_EQ(computeTotals(doc).subtotal, 1.001);
    doc.currency = "EUR";
    EXPECT_EQ(computeTotals(doc).subtotal, 1.0);
}

TEST(StoredDocumentFormat, LanguageFormatAndPaperAreStoredOnlyWhenSet)
{
    const FixedClock clock(test::pinnedNow());
    const InvoiceDocument sample = sampleDocument(clock);
    // The sample leaves these three settings at their defaults, so their keys must be absent from
    // its stored text.
    const std::string plain = toJsonText(documentToJson(sample));
    for (const char *key : {"documentLanguage", "formatLocale", "pageSize"})
        EXPECT_EQ(plain.find(key), std::string::npos) << key;

    InvoiceDocument doc = sample;
    doc.documentLanguage = "de";
    doc.formatLocale = "de-CH";
    doc.pageSize = PageSize::letter;
    doc.currency = "CHF";
    // Values that are set and already canonical must come through unchanged, or a document would
    // differ from itself after being stored.
    const InvoiceDocument back = normalisedCopy(doc, clock);
    EXPECT_EQ(back, doc);
    const Json stored = documentToJson(doc);
    EXPECT_EQ(stored["documentLanguage"], "de");
    EXPECT_EQ(stored["formatLocale"], "de-CH");
    EXPECT_EQ(stored["pageSize"], "letter");

    // Read leniently: trimmed, canonical, wrong values and types give the defaults.
    struct Case
    {
        const char *json;
        const char *language;
        const char *locale;
        PageSize page;
        const char *currency;
    };
    // Leniency differs by field. " ar-eg " is trimmed and becomes "ar-EG", and "LETTER" counts as
    // letter, but the currency "jpy" is not raised to upper case and falls back to USD. The
    // language "en" reads as empty, just like the unsupported "nl". Wrong types, such as a number
    // or an array, give the defaults and do not make the read fail.
    const Case cases[] = {
        {R"({"documentLanguage":" ar ","formatLocale":" ar-eg ","pageSize":"letter","currency":"KWD"})", "ar", "ar-EG",
         PageSize::letter, "KWD"},
        {R"({"documentLanguage":"en","formatLocale":"en-IN","pageSize":"LETTER","currency":"JPY"})", "", "en-IN",
         PageSize::letter, "JPY"},
        {R"({"documentLanguage":"nl","formatLocale":"xx-QQ","pageSize":"a3","currency":"jpy"})", "", "", PageSize::a4,
         "USD"},
        {R"({"documentLanguage":7,"formatLocale":["de-DE"],"pageSize":true,"currency":"XAU"})", "", "", PageSize::a4,
         "USD"},
    };
    for (const Case &c : cases) {
        // Dereferences the parse result unchecked, which is fine for the literals above because
        // they are valid JSON; a new row has to be valid too.
        const InvoiceDocument read = documentFromJson(*parseJsonText(c.json), clock);
        EXPECT_EQ(read.documentLanguage, c.language) << c.json;
        EXPECT_EQ(read.formatLocale, c.locale) << c.json;
        EXPECT_EQ(read.pageSize, c.page) << c.json;
        EXPECT_EQ(read.currency, c.currency) << c.json;
    }
}
