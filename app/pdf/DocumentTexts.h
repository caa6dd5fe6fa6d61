#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fennick {

// The fixed texts of the page (titles, labels, column heads, placeholders)
// in a document's language. The tables are assets/document-l10n/<code>.json,
// English text to translation, built into the composer; English has none.
// A text without a translation stays English.
class DocumentTexts
{
public:
    // The table of a language code; English (the empty table) for any code
    // without one.
    static const DocumentTexts &forLanguage(std::string_view code);

    std::string_view operator()(std::string_view english) const;
    // The translation with each "{name}" replaced by its value.
    std::string format(std::string_view english,
                       std::initializer_list<std::pair<std::string_view, std::string_view>> values) const;
    bool empty() const { return m_table.empty(); }
    std::size_t size() const { return m_table.size(); }

    // Every English text the page can show, for the tables' completeness test.
    static const std::vector<std::string_view> &pageTexts();
    // And every text of the mail that carries a document (MailDraft).
    static const std::vector<std::string_view> &mailTexts();

private:
    static DocumentTexts parse(std::string_view text);

    // Looked up by the English text as a view: a page asks for some thirty
    // texts at every keystroke.
    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> m_table;
};

} // namespace fennick
