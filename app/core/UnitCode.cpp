/*
 * Maps the unit typed on a row to a code in three steps: a blank unit gets the code for "one", a
 * text already shaped like a code is passed through, and the rest is looked up by lower-case name.
 */
#include "UnitCode.h"

#include "UnicodeText.h"

#include <algorithm>
#include <array>
#include <utility>

namespace fennick {

namespace {
// Names people type, lower case, and their codes.
constexpr std::array<std::pair<std::string_view, std::string_view>, 30> names{{
    {"h", "HUR"},    {"hr", "HUR"},    {"hrs", "HUR"},     {"hour", "HUR"}, {"hours", "HUR"}, {"day", "DAY"},
    {"days", "DAY"}, {"d", "DAY"},     {"pcs", "H87"},     {"pc", "H87"},   {"piece", "H87"}, {"pieces", "H87"},
    {"min", "MIN"},  {"week", "WEE"},  {"weeks", "WEE"},   {"wk", "WEE"},   {"month", "MON"}, {"months", "MON"},
    {"year", "ANN"}, {"years", "ANN"}, {"kg", "KGM"},      {"g", "GRM"},    {"t", "TNE"},     {"m", "MTR"},
    {"km", "KMT"},   {"m2", "MTK"},    {"m\u00b2", "MTK"}, {"m3", "MTQ"},   {"l", "LTR"},     {"kwh", "KWH"},
}};

// Checks the shape alone, not whether such a code exists. "E48" passes, while "12" fails for want
// of a letter.
bool isTypedCode(std::string_view unit)
{
    if (unit.size() < 2 || unit.size() > 3)
        return false;
    const bool allowed =
        std::all_of(unit.begin(), unit.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
    return allowed && std::any_of(unit.begin(), unit.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}
} // namespace

std::optional<std::string> unitCode(std::string_view unit)
{
    const std::string_view text = trimmedView(unit);
    if (text.empty())
        return "C62";
    // This has to look at the text as typed; after lower-casing no capital would be left to
    // recognise.
    if (isTypedCode(text))
        return std::string(text);
    std::string lower(text);
    // Only ASCII capitals change, so the bytes of the "²" in "M²" stay intact and the text still
    // matches its entry.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    // Just one full stop is removed: "Hrs." becomes "hrs" and finds HUR, but "pcs.." finds
    // nothing.
    if (!lower.empty() && lower.back() == '.')
        lower.pop_back(); // "pcs." and "hrs." as often written
    for (const auto &[name, code] : names) {
        if (lower == name)
            return std::string(code);
    }
    return std::nullopt;
}

} // namespace fennick
