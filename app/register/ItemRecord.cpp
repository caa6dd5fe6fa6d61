/*
 * Moves catalogue items between document rows and item records, and turns an item's translated
 * descriptions into JSON text and back. Taking items from a document drops rows without a
 * description but keeps repeated ones, which share a key from itemKey.
 */
#include "ItemRecord.h"

#include "RegisterRecord.h"
#include "core/DocumentLanguage.h"
#include "core/JsonText.h"

#include <cmath>

namespace fennick {

namespace {
std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}
} // namespace

std::string itemKey(const std::string &description)
{
    return foldedForSearch(trimmed(description));
}

std::vector<ItemRecord> itemRecordsOf(const InvoiceDocument &document)
{
    std::vector<ItemRecord> items;
    for (const LineItem &row : document.items) {
        ItemRecord item;
        item.description = trimmed(row.description);
        // Tested after trimming, so a row of blanks gives no item either.
        if (item.description.empty())
            continue;
        item.unitPrice = row.rate;
        item.unit = row.unit;
        item.taxRate = row.taxRate;
        items.push_back(std::move(item));
    }
    return items;
}

void fillItem(LineItem &row, const ItemRecord &item, const std::string &language)
{
    // A language without an entry, or with an empty one, falls back to the item's own description.
    const auto translated = item.descriptions.find(language);
    row.description =
        translated != item.descriptions.end() && !translated->second.empty() ? translated->second : item.description;
    // A price that is infinite or not a number leaves the row's rate as it was.
    if (std::isfinite(item.unitPrice))
        row.rate = item.unitPrice;
    row.unit = item.unit;
    // An item without a rate clears the one the row had.
    row.taxRate = item.taxRate;
}

std::string descriptionsText(const std::map<std::string, std::string> &descriptions)
{
    // Begun as an object so that an empty map is written as one too.
    Json object = Json::object();
    for (const auto &[language, text] : descriptions)
        object[language] = text;
    return toJsonText(object);
}

std::map<std::string, std::string> descriptionsFromText(const std::string &text)
{
    std::map<std::string, std::string> descriptions;
    const std::optional<Json> object = parseJsonText(text);
    if (!object || !object->is_object())
        return descriptions;
    for (const auto &[language, value] : object->items()) {
        // Entries are judged one by one: a value that is not a string or an unknown language is
        // dropped and the others are kept.
        if (value.is_string() && isDocumentLanguage(language))
            descriptions[language] = value.get<std::string>();
    }
    return descriptions;
}

} // namespace fennick
