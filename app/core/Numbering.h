#pragma once

#include "InvoiceDocument.h"

#include <string>
#include <string_view>

namespace fennick {

// The number after the given one: the last run of digits counts up, keeping
// its width ("INV-0099" -> "INV-0100", "2025/17-A" -> "2025/18-A"); a text
// without digits restarts at "INV-0001".
std::string nextDocumentNumber(std::string_view number);

// The next document: numbered after doc, keeping the sender's details, logo,
// style, colour, currency and payment text; everything else is new.
InvoiceDocument nextDocumentFrom(const InvoiceDocument &doc, const Clock &clock);

// A credit note of the whole invoice, issued today, as a draft: the same
// parties, rows and rates, citing the invoice by its number and date. Credit
// notes are numbered in a range of their own: after lastCreditNote, or from
// "CN-0001" when there is none yet.
InvoiceDocument creditNoteFrom(const InvoiceDocument &invoice, std::string_view lastCreditNote, const Clock &clock);

// A copy of doc under the next number, issued today.
InvoiceDocument duplicateDocument(const InvoiceDocument &doc, const Clock &clock);

} // namespace fennick
