#pragma once

// The documents the composer benchmarks compose, shared by composer_bench
// (milliseconds) and compose_count (instructions), so both measure the same.
#include "core/Clock.h"
#include "core/DocumentJson.h"
#include "core/SampleDocument.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace fennick::bench {

// The sample, or `rows` rows of design work. With several rates the rows
// cycle through 0 %, 7 % and the document's 19 %: a tax column, three totals
// rows per rate.
inline InvoiceDocument document(int rows, bool severalRates = false)
{
    InvoiceDocument doc = sampleDocument(Clock::system());
    if (rows > 3) {
        doc.items.clear();
        for (int i = 1; i <= rows; ++i)
            doc.items.push_back({"Design and implementation, phase " + std::to_string(i), double(i % 7 + 1), 85.5 * i});
    }
    if (severalRates) {
        doc.taxRate = 19;
        for (std::size_t i = 0; i < doc.items.size(); ++i)
            doc.items[i].taxRate = std::array{0.0, 7.0, 19.0}[i % 3];
    }
    return normalisedCopy(doc, Clock::system());
}

// The page in German (de-DE formats) or Arabic (ar-EG formats, right to
// left); any other code leaves the program's English page.
inline InvoiceDocument inLanguage(InvoiceDocument doc, std::string_view language)
{
    if (language == "de") {
        doc.documentLanguage = "de";
        doc.formatLocale = "de-DE";
    } else if (language == "ar") {
        doc.documentLanguage = "ar";
        doc.formatLocale = "ar-EG";
    }
    return normalisedCopy(doc, Clock::system());
}

// The letters a one-character edit types into the client name, one more
// each time: letters of the sample's client name ("Acme Creative Co."), so
// they are in its face's subset on every page, whatever the page's language.
// (A letter new to a face makes a new subset, which is not what a keystroke
// usually costs; "aeinorst" did so on the Arabic page, whose fixed texts
// leave out the Latin "n" and "s" in bold.)
inline constexpr std::string_view typedLetters = "aceimortv";

// A word of those letters for each number, a different one for each: what
// a run of edits types when each must be new text.
inline std::string lettersFor(std::uint64_t n)
{
    std::string word;
    do {
        word += typedLetters[n % typedLetters.size()];
        n /= typedLetters.size();
    } while (n > 0);
    return word;
}

} // namespace fennick::bench
