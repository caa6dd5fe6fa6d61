#pragma once

#include "ItemRecord.h"

#include <string_view>
#include <vector>

namespace fennick {

// Catalogue items read from a CSV file: a header row naming the columns
// (Description, Price, Unit, Tax rate, and "Description de" and so on for
// other document languages). Prices and rates are plain decimals with a
// point or a comma ("1250.50", "1250,50"). A file that cannot be read gives a
// problem and no items; rows without a description are skipped and counted.
struct ItemImport
{
    enum class Problem
    {
        none,
        tooLarge,
        notUtf8,
        notCsv,
        noDescriptionColumn,
        tooMany,
        empty
    };
    static constexpr std::size_t maxBytes = 4 * 1024 * 1024;
    static constexpr std::size_t maxItems = 10000;

    std::vector<ItemRecord> items;
    Problem problem = Problem::none;
    int line = 0;
    int skipped = 0;

    static ItemImport fromCsv(std::string_view bytes);
};

} // namespace fennick
