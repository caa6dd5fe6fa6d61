#pragma once

#include "InvoiceDocument.h"
#include "JsonText.h"

#include <string>
#include <string_view>

namespace fennick {

// The stored keys of per-row tax, discount and unit and of the tax label.
// Each is written only when it differs from its default, so a document that
// uses none of them is stored exactly as one made before they existed.

// Adds "taxRate" (when the row's rate differs from the document's),
// "discountRate" (when not 0) and "unit" (when not empty) to a row object.
void writeRowTaxFields(Json &row, const LineItem &item, double documentTaxRate);
// Reads them leniently: rates as readNumber does, clamped to 0..100; a row
// rate equal to the document's (or of a type that holds no number) follows
// the document; the unit trimmed and capped.
void readRowTaxFields(const Json &row, LineItem &item, double documentTaxRate);

// Adds "taxLabel" when it is not "Tax".
void writeTaxLabel(Json &document, const InvoiceDocument &doc);
// The stored label trimmed and capped; absent, blank or not a text: "Tax".
std::string readTaxLabel(const Json &value);

// The text trimmed, cut after `maxCharacters` code points, trimmed again.
std::string cappedText(std::string_view text, std::size_t maxCharacters);
// The document's text under `key`, capped; absent or not a text: "".
std::string storedText(const Json &document, const char *key, std::size_t maxCharacters);

} // namespace fennick
