#include "UnitCode.h"

#include "UnicodeText.h"
#include "UnitCodeList.h"

#include <algorithm>
#include <array>
#include <utility>

namespace fennick {

namespace {
// Names people type, lower case, and their codes. German abbreviations are
// here because "Stk" typed as a code would be STK, a stick of cigarettes.
constexpr std::array<std::pair<std::string_view, std::string_view>, 45> names{{
    {"h", "HUR"},      {"hr", "HUR"},      {"hrs", "HUR"},     {"hour", "HUR"},       {"hours", "HUR"},
    {"std", "HUR"},    {"stunde", "HUR"},  {"stunden", "HUR"}, {"day", "DAY"},        {"days", "DAY"},
    {"d", "DAY"},      {"tag", "DAY"},     {"tage", "DAY"},    {"pcs", "H87"},        {"pc", "H87"},
    {"piece", "H87"},  {"pieces", "H87"},  {"stk", "H87"},     {"st\u00fcck", "H87"}, {"min", "MIN"},
    {"week", "WEE"},   {"weeks", "WEE"},   {"wk", "WEE"},      {"woche", "WEE"},      {"month", "MON"},
    {"months", "MON"}, {"monat", "MON"},   {"year", "ANN"},    {"years", "ANN"},      {"jahr", "ANN"},
    {"kg", "KGM"},     {"g", "GRM"},       {"t", "TNE"},       {"m", "MTR"},          {"km", "KMT"},
    {"m2", "MTK"},     {"m\u00b2", "MTK"}, {"m3", "MTQ"},      {"m\u00b3", "MTQ"},    {"l", "LTR"},
    {"kwh", "KWH"},    {"psch", "LS"},     {"pauschal", "LS"}, {"lump sum", "LS"},    {"set", "SET"},
}};

bool isListedCode(std::string_view unit)
{
    return std::binary_search(unitCodeList.begin(), unitCodeList.end(), unit);
}
} // namespace

std::optional<std::string> unitCode(std::string_view unit)
{
    const std::string_view text = trimmedView(unit);
    if (text.empty())
        return "C62";
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (lower.size() > 1 && lower.back() == '.')
        lower.pop_back(); // "pcs." and "Std." as often written
    if (lower == "st\u00dcck")
        lower = "st\u00fcck";
    // A name comes first: "STK" typed in capitals still means pieces.
    for (const auto &[name, code] : names) {
        if (lower == name)
            return std::string(code);
    }
    if (isListedCode(text))
        return std::string(text);
    return std::nullopt;
}

} // namespace fennick
