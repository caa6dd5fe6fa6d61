#pragma once

#include "InvoiceDocument.h"
#include "JsonText.h"

namespace fennick {

// The stored form of a document: a JSON object with 22 keys in a fixed order,
// after "paymentInstructions" the payment keys that are set, and the keys of
// TaxFieldsJson.h where they differ from their defaults.
Json documentToJson(const InvoiceDocument &doc);

// Reads any JSON object leniently: missing keys, wrong types and out-of-range
// values fall back to their defaults or are clamped. Never fails.
InvoiceDocument documentFromJson(const Json &object, const Clock &clock);

// The only way the program copies a document: written to JSON text and read
// back, so a copy is exactly what a save and a reload would give.
InvoiceDocument normalisedCopy(const InvoiceDocument &doc, const Clock &clock);

// The lenient number of a stored or typed value: a JSON number, or the
// leading number of a string; anything else, NaN and infinities give 0; the
// result is clamped to 0..max.
double readNumber(const Json &value, double max);
double readNumber(std::string_view typed, double max);

} // namespace fennick
