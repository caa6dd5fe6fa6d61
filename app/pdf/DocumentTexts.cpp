/*
 * Looks up the fixed texts of pages and mails by their English wording and answers in the
 * document's language. A language's table is parsed on first use from JSON embedded in the
 * program, then kept for the life of the process and shared by the threads that ask for it. A text
 * that is missing at any stage, be it the language, the table or the single entry, comes out in
 * English, so callers have no failure to handle. Placeholders are filled in after the lookup,
 * which means that the English text with its braces is the key.
 */
#include "DocumentTexts.h"

#include "core/DocumentLanguage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <mutex>

namespace fennick {

// Pairs of language code and JSON text; forLanguage compares the first with the requested code and
// parses the second.
const std::vector<std::pair<std::string_view, std::string_view>> &embeddedDocumentTexts();

namespace {
// One table per language, read from its embedded text the first time a page
// in that language is composed: most runs only ever compose English, which
// has no table, and parsing all sixteen cost more than composing the sample.
struct LazyTable
{
    // A once_flag can be neither copied nor moved, so these tables live in an array of fixed size
    // and are filled in place.
    std::once_flag read;
    DocumentTexts texts;
};
} // namespace

DocumentTexts DocumentTexts::parse(std::string_view text)
{
    // Returned as it stands, empty, when the text is no JSON object; an empty table answers each
    // lookup in English.
    DocumentTexts texts;
    // Our own build input: a broken table is a build fault, caught by the
    // tables' test; here it only means English.
    const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    // With exceptions switched off, a syntax error yields a discarded value, which is not an
    // object either, so this one test covers both cases.
    if (!object.is_object())
        return texts;
    for (const auto &[key, value] : object.items()) {
        // An empty translation is left out so that the lookup falls back to English instead of
        // printing a blank label.
        if (value.is_string() && !value.get_ref<const std::string &>().empty())
            texts.m_table.emplace(key, value.get<std::string>());
    }
    return texts;
}

const DocumentTexts &DocumentTexts::forLanguage(std::string_view code)
{
    // The empty table, shared by English and by codes that are not in the list.
    static const DocumentTexts english;
    static std::array<LazyTable, documentLanguages.size()> tables;
    const auto language = std::find(documentLanguages.begin(), documentLanguages.end(), code);
    // The first entry of documentLanguages is taken to be English, so that list must keep it in
    // front. Its slot in the array is never read.
    if (language == documentLanguages.begin() || language == documentLanguages.end())
        return english;
    LazyTable &table = tables[std::size_t(language - documentLanguages.begin())];
    // Threads that ask at the same time wait here until the table is complete. Nothing writes to
    // it afterwards, so the returned reference can be read without a lock.
    std::call_once(table.read, [&] {
        for (const auto &[embedded, text] : embeddedDocumentTexts()) {
            // A listed language without an embedded text keeps its empty table and so reads as
            // English.
            if (embedded == code) {
                table.texts = parse(text);
                break;
            }
        }
    });
    return table.texts;
}

std::string_view DocumentTexts::operator()(std::string_view english) const
{
    // Searches by view, without building a std::string for the key.
    const auto found = m_table.find(english);
    // The view points into the table or, for a missing text, at the caller's own argument, which
    // must then outlive the result.
    return found != m_table.end() ? std::string_view(found->second) : english;
}

std::string DocumentTexts::format(std::string_view english,
                                  std::initializer_list<std::pair<std::string_view, std::string_view>> values) const
{
    // A copy, as the table's text is shared. "Page {page} of {count}" with page 2 and count 5
    // becomes "Page 2 of 5" in two rounds, one per pair.
    std::string text((*this)(english));
    for (const auto &[name, value] : values) {
        const std::string placeholder = "{" + std::string(name) + "}";
        // The search goes on behind the inserted value, so a value that contains its own
        // placeholder is not expanded again and the loop ends.
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    }
    return text;
}

const std::vector<std::string_view> &DocumentTexts::pageTexts()
{
    // These strings are lookup keys: they have to match, byte for byte, what the callers pass and
    // what the tables hold, placeholders included.
    static const std::vector<std::string_view> texts{"INVOICE",
                                                     "ESTIMATE",
                                                     "Invoice",
                                                     "Estimate",
                                                     "Your business",
                                                     "Business address",
                                                     "BILL TO",
                                                     "PREPARED FOR",
                                                     "Client name",
                                                     "Client address",
                                                     "Issue date",
                                                     "Due date",
                                                     "Estimate date",
                                                     "Valid until",
                                                     "Reference",
                                                     "DESCRIPTION",
                                                     "QTY",
                                                     "RATE",
                                                     "AMOUNT",
                                                     "Item",
                                                     "NOTES",
                                                     "PAYMENT",
                                                     "Subtotal",
                                                     "Discount ({rate}%)",
                                                     "Tax ({rate}%)",
                                                     "Total",
                                                     "Page {page} of {count}",
                                                     "BANK TRANSFER",
                                                     "Payee",
                                                     "IBAN",
                                                     "BIC",
                                                     "Scan to pay",
                                                     "TAX",
                                                     "{label} {rate}% on {amount}",
                                                     "VAT ID {id}",
                                                     "Reg. no. {id}",
                                                     "Buyer reference",
                                                     "Date of supply",
                                                     "Service period",
                                                     "TAX NOTE",
                                                     "Reverse charge: the recipient is liable for the VAT.",
                                                     "Tax-free intra-community supply.",
                                                     "CREDIT NOTE",
                                                     "Credit note",
                                                     "Credited invoice",
                                                     "CORRECTIVE INVOICE",
                                                     "Corrective invoice",
                                                     "Corrected invoice"};
    return texts;
}

const std::vector<std::string_view> &DocumentTexts::mailTexts()
{
    // Sentences with and without a date are separate keys, as a translation cannot simply drop the
    // last part.
    static const std::vector<std::string_view> texts{
        "Invoice {number} from {business}",
        "Estimate {number} from {business}",
        "Credit note {number} from {business}",
        "Please find attached invoice {number} for {total}, due on {date}.",
        "Please find attached invoice {number} for {total}.",
        "Please find attached estimate {number} for {total}, valid until {date}.",
        "Please find attached estimate {number} for {total}.",
        "Please find attached credit note {number} for {total}.",
        "Kind regards,",
        "Corrective invoice {number} from {business}",
        "Please find attached corrective invoice {number} for {total}, due on {date}.",
        "Please find attached corrective invoice {number} for {total}."};
    return texts;
}

} // namespace fennick
