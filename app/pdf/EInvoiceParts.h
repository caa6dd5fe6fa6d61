#pragma once

#include "core/InvoiceDocument.h"

#include <string>
#include <vector>

namespace fennick {

// What the two e-invoice syntaxes (CII and UBL) state alike, so that both
// carry the same figures and the same tax categories.

// The document as an e-invoice states it, whatever its switch says: its
// figures are an e-invoice's, and an estimate is stated as an invoice.
InvoiceDocument asEInvoice(const InvoiceDocument &document);

// The document's type (UNTDID 1001, BT-3): 381 for a credit note (its
// quantities and amounts positive), 384 for a corrective invoice, else 380.
const char *typeCodeOf(const InvoiceDocument &doc);

// Amounts in `digits` decimals (two, none for yen), with a point whatever
// the locale.
std::string amountText(double amount, int digits);
// Quantities, prices and percentages: the shortest decimal form.
std::string decimalText(double value);
// The typed address lines without blank ones, at most three (the rest joins
// the third).
std::vector<std::string> addressLines(const std::string &address);

struct TaxCategory
{
    const char *code;
    std::string reason;
    const char *reasonCode = nullptr;
};

// The EN 16931 category of the rows taxed at `rate`, and for the 0 %
// categories the note the page prints as the reason.
TaxCategory categoryOf(const InvoiceDocument &doc, double rate);

} // namespace fennick
