#pragma once

#include "Validation.h"

#include <optional>

namespace fennick {

// What EN 16931 makes mandatory beyond the ordinary checks, for a document
// exported as an e-invoice: the parties' countries, the VAT identifiers the
// tax categories call for, the exemption reason, units that have a code.
// The first failure wins; validateDocument runs it after its own checks.
std::optional<ValidationIssue> validateEInvoice(const InvoiceDocument &doc);
// What XRechnung 3.0 adds (validateEInvoice runs it for that profile): the
// seller as the contact with phone and e-mail, both parties' postcode and
// city, the buyer's e-mail, the buyer reference (Leitweg-ID), the bank
// transfer.
std::optional<ValidationIssue> validateXRechnung(const InvoiceDocument &doc);
// What a Peppol BIS 3.0 document adds (UBL; runs validateEInvoice first):
// both parties' electronic addresses, typed or taken from a VAT identifier
// (XRechnung in UBL takes the e-mails instead).
std::optional<ValidationIssue> validatePeppol(const InvoiceDocument &doc);

// A VAT identifier starts with its country's ISO code (Greece: "EL").
bool hasVatIdPrefix(std::string_view vatId);

// True when any row is taxed at 0 %.
bool hasZeroRatedRows(const InvoiceDocument &doc);

} // namespace fennick
