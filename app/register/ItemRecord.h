#pragma once

#include "core/InvoiceDocument.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace fennick {

// A catalogue item: what a row of an issued document held, or what the
// items screen set.
struct ItemRecord
{
    std::int64_t id = 0; // 0: not in the register yet
    std::string description;
    double unitPrice = 0;
    std::string unit;
    std::optional<double> taxRate; // none: the document's rate
    // The description in other document languages, by language code.
    std::map<std::string, std::string> descriptions;

    friend bool operator==(const ItemRecord &, const ItemRecord &) = default;
};

// The items of a document's rows that have a description.
std::vector<ItemRecord> itemRecordsOf(const InvoiceDocument &document);
// Fills the row from the item: its description in the document's language
// when it has one, its price, unit and rate. The quantity stays.
void fillItem(LineItem &row, const ItemRecord &item, const std::string &language);
// The text two records of one item share: the case-folded, trimmed description.
std::string itemKey(const std::string &description);

// The other languages' descriptions as the register stores them (a JSON
// object), and back; a text that is not such an object reads as none.
std::string descriptionsText(const std::map<std::string, std::string> &descriptions);
std::map<std::string, std::string> descriptionsFromText(const std::string &text);

} // namespace fennick
