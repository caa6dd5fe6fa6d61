/*
 * Moves a row's tax rate, discount and unit, and the document's tax label, between the invoice and
 * its JSON, leaving defaults out when writing and restoring them when reading. Writing and reading
 * a row need the same document tax rate, because a missing row rate means that the row follows the
 * document. Texts read here are trimmed and cut through cappedText.
 */
#include "TaxFieldsJson.h"

#include "DocumentJson.h"
#include "UnicodeText.h"

namespace fennick {

namespace {
// The pointer leads into the object itself, so it must not be kept past a change to that object;
// null means the key is absent.
const Json *memberOf(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() ? &*found : nullptr;
}
} // namespace

void writeRowTaxFields(Json &row, const LineItem &item, double documentTaxRate)
{
    if (item.taxRate && *item.taxRate != documentTaxRate)
        row["taxRate"] = *item.taxRate;
    if (item.discountRate != 0)
        row["discountRate"] = item.discountRate;
    writeUnlessEmpty(row, "unit", item.unit);
}

void readRowTaxFields(const Json &row, LineItem &item, double documentTaxRate)
{
    // Cleared first, so an item that is filled again does not keep its earlier rate.
    item.taxRate.reset();
    if (const Json *rate = memberOf(row, "taxRate"); rate && (rate->is_number() || rate->is_string())) {
        const double read = readNumber(*rate, maxPercent);
        // An equal rate stays unset, so the row keeps following the document if its rate changes
        // later.
        if (read != documentTaxRate)
            item.taxRate = read;
    }
    const Json *discount = memberOf(row, "discountRate");
    item.discountRate = discount ? readNumber(*discount, maxPercent) : 0;
    const Json *unit = memberOf(row, "unit");
    item.unit = unit && unit->is_string() ? cappedText(unit->get_ref<const std::string &>(), maxUnitLength) : "";
}

void writeTaxLabel(Json &document, const InvoiceDocument &doc)
{
    if (doc.taxLabel != defaultTaxLabel)
        document["taxLabel"] = doc.taxLabel;
}

std::string readTaxLabel(const Json &value)
{
    if (!value.is_string())
        return std::string(defaultTaxLabel);
    std::string label = cappedText(value.get_ref<const std::string &>(), maxTaxLabelLength);
    return label.empty() ? std::string(defaultTaxLabel) : label;
}

// Steps by whole sequences, so a cut never splits a character. "ab cd" cut at 3 leaves "ab ",
// which the second trim makes "ab".
std::string cappedText(std::string_view text, std::size_t maxCharacters)
{
    const std::string_view inner = trimmedView(text);
    std::size_t pos = 0;
    for (std::size_t count = 0; pos < inner.size() && count < maxCharacters; ++count) {
        char32_t codePoint = 0;
        const std::size_t length = decodeUtf8(inner, pos, codePoint);
        pos += length == 0 ? 1 : length; // a stray byte counts as one character
    }
    return std::string(trimmedView(inner.substr(0, pos)));
}

std::string storedText(const Json &document, const char *key, std::size_t maxCharacters)
{
    const auto found = document.find(key);
    if (found == document.end() || !found->is_string())
        return {};
    return cappedText(found->get_ref<const std::string &>(), maxCharacters);
}

} // namespace fennick
