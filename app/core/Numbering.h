#pragma once

#include "InvoiceDocument.h"

#include <string>
#include <string_view>
#include <vector>

namespace fennick {

// The number after the given one: the last run of digits counts up, keeping
// its width ("INV-0099" -> "INV-0100", "2025/17-A" -> "2025/18-A"); a text
// without digits restarts at "INV-0001".
std::string nextDocumentNumber(std::string_view number);

// `number` when no document has it; otherwise the number after the highest
// of those taken that share its text around the last run of digits
// ("INV-0004" taken among INV-0001 to INV-0009 gives "INV-0010"), and on
// while that one is taken too.
std::string freeDocumentNumber(std::string_view number, const std::vector<std::string> &taken);

// The next document: numbered after doc, keeping the sender's details, logo,
// style, colour, currency and payment text; everything else is new.
InvoiceDocument nextDocumentFrom(const InvoiceDocument &doc, const Clock &clock);

// A credit note of the whole invoice, issued today, as a draft: the same
// parties, rows and rates, citing the invoice by its number and date. Credit
// notes are numbered in a range of their own: after lastCreditNote, or from
// "CN-0001" when there is none yet.
InvoiceDocument creditNoteFrom(const InvoiceDocument &invoice, std::string_view lastCreditNote, const Clock &clock);

// A row of an invoice to credit, by its place in the invoice, and how much of
// its quantity.
struct CreditedRow
{
    std::size_t index = 0;
    double qty = 0;

    friend bool operator==(const CreditedRow &, const CreditedRow &) = default;
};
// A credit note of some rows of the invoice: each named row once, in the
// invoice's order, with the quantity asked for but never more than was
// invoiced. Rows that name no row of the invoice or no quantity are left
// out; when none is left, the credit note has one blank row.
InvoiceDocument creditNoteFrom(const InvoiceDocument &invoice, std::string_view lastCreditNote, const Clock &clock,
                               const std::vector<CreditedRow> &rows);

// The invoice with each row's quantity less what the credit notes already
// credit of it. A credit note's row credits the invoice's row it was made
// from: the first one alike in all but the quantity, each matched once per
// note. A row edited in the note credits nothing here, so it is offered whole.
InvoiceDocument leftToCredit(const InvoiceDocument &invoice, const std::vector<InvoiceDocument> &creditNotes);

// A corrective invoice replacing the invoice as a draft: its parties, rows
// and rates to be corrected, citing it by its number and date, issued today
// under `number` (corrective invoices are invoices, numbered in their range)
// and due as many days later as the invoice was.
InvoiceDocument correctiveInvoiceFrom(const InvoiceDocument &invoice, std::string number, const Clock &clock);

// A copy of doc under the next number, issued today.
InvoiceDocument duplicateDocument(const InvoiceDocument &doc, const Clock &clock);

} // namespace fennick
