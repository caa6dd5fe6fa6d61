/*
 * Builds catalogue items from a CSV. The shared reader gives a table, the header row is turned
 * into a list of column meanings, and each later row is read cell by cell through that list.
 * Problems with the file or its header end the import before any item is made, while a bad row is
 * only skipped and counted.
 */
#include "ItemImport.h"

#include "ImportText.h"
#include "RegisterRecord.h"
#include "core/DocumentLanguage.h"

#include <algorithm>

namespace fennick {

namespace {
constexpr std::size_t maxDescriptionLength = 140;
constexpr double maxPrice = 1e9;

// A column: what it holds, and for a description the language ("" the
// item's own).
struct Column
{
    enum class Kind
    {
        ignored,
        description,
        price,
        unit,
        taxRate
    } kind = Kind::ignored;
    std::string language;
};

// Finds a column's meaning from its heading, ignoring case; a heading that matches nothing gives
// an ignored column.
Column columnNamed(const std::string &heading)
{
    const std::string folded = foldedForSearch(ImportText::cleaned(heading, 60));
    for (const char *name : {"description", "item", "product", "service"}) {
        const std::string_view prefix(name);
        if (folded == prefix)
            return {Column::Kind::description, {}};
        // "Description de", "description (de)", "description:de"
        if (folded.starts_with(prefix) && folded.size() > prefix.size()) {
            std::string language;
            // Only the letters after the prefix are kept, so " (de)" and ":de" both give "de".
            // "Item number" gives "number", which is no language, and the search goes on.
            for (const char c : std::string_view(folded).substr(prefix.size())) {
                if (c >= 'a' && c <= 'z')
                    language += c;
            }
            if (isDocumentLanguage(language) && language != "en")
                return {Column::Kind::description, language};
        }
    }
    for (const char *name : {"price", "unit price", "rate"}) {
        if (folded == name)
            return {Column::Kind::price, {}};
    }
    if (folded == "unit")
        return {Column::Kind::unit, {}};
    for (const char *name : {"tax", "tax rate", "vat", "vat rate"}) {
        if (folded == name)
            return {Column::Kind::taxRate, {}};
    }
    return {};
}

// Reads a number from 0 to max, with an optional percent sign at the end; none when it cannot be
// read or is out of range.
std::optional<double> decimal(std::string_view text, double max)
{
    std::string cleaned = ImportText::cleaned(text, 20);
    if (!cleaned.empty() && cleaned.back() == '%')
        cleaned.pop_back();
    // Parsed as whole ten-thousandths, then divided back: "1250,50" becomes 12505000 and then
    // 1250.5.
    const auto minor = parseMinorUnits(cleaned, 4);
    if (!minor || *minor < 0 || double(*minor) / 1e4 > max)
        return std::nullopt;
    return double(*minor) / 1e4;
}
} // namespace

ItemImport ItemImport::fromCsv(std::string_view bytes)
{
    ItemImport import;
    // maxItems does not count the header row.
    ImportText::Table table = ImportText::readCsv(bytes, maxBytes, maxItems);
    switch (table.problem) {
    case ImportText::Problem::tooLarge:
        import.problem = Problem::tooLarge;
        return import;
    case ImportText::Problem::notUtf8:
        import.problem = Problem::notUtf8;
        return import;
    case ImportText::Problem::notCsv:
        import.problem = Problem::notCsv;
        import.line = table.line;
        return import;
    case ImportText::Problem::tooMany:
        import.problem = Problem::tooMany;
        return import;
    case ImportText::Problem::none:
        break;
    }
    // Kept in the header's order, so that a cell's index in a row finds its column.
    std::vector<Column> columns;
    if (!table.rows.empty()) {
        for (const std::string &heading : table.rows.front())
            columns.push_back(columnNamed(heading));
    }
    // A translated description alone is not enough, since the item's own description is required
    // of each row. A file without rows also ends here, not as empty.
    const bool described = std::any_of(columns.begin(), columns.end(), [](const Column &c) {
        return c.kind == Column::Kind::description && c.language.empty();
    });
    if (!described) {
        import.problem = Problem::noDescriptionColumn;
        return import;
    }
    for (std::size_t r = 1; r < table.rows.size(); ++r) {
        const std::vector<std::string> &row = table.rows[r];
        ItemRecord item;
        // A short row leaves the remaining fields at their defaults, and cells beyond the header
        // are ignored.
        for (std::size_t c = 0; c < row.size() && c < columns.size(); ++c) {
            const Column &column = columns[c];
            switch (column.kind) {
            case Column::Kind::description: {
                std::string text = ImportText::cleaned(row[c], maxDescriptionLength);
                // An empty translation is not stored, so the item has no entry for that language.
                if (column.language.empty())
                    item.description = std::move(text);
                else if (!text.empty())
                    item.descriptions[column.language] = std::move(text);
                break;
            }
            case Column::Kind::price:
                // A price that cannot be read becomes 0 and the row is still imported.
                item.unitPrice = decimal(row[c], maxPrice).value_or(0);
                break;
            case Column::Kind::unit:
                item.unit = ImportText::cleaned(row[c], 12);
                break;
            case Column::Kind::taxRate:
                // With max 100, "19%" gives 19 and "101" gives none, which leaves the rate to the
                // document.
                item.taxRate = decimal(row[c], 100);
                break;
            case Column::Kind::ignored:
                break;
            }
        }
        // Tested after all cells, because the description may stand in any column.
        if (item.description.empty()) {
            ++import.skipped;
            continue;
        }
        import.items.push_back(std::move(item));
    }
    // Reached when there was only a header or when every row was skipped; the skipped count tells
    // the two apart.
    if (import.items.empty())
        import.problem = Problem::empty;
    return import;
}

} // namespace fennick
