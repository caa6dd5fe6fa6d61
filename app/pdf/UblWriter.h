#pragma once

#include "core/InvoiceDocument.h"

#include <string>

namespace fennick {

// The invoice as EN 16931 XML in the UBL 2.1 syntax, as Peppol BIS Billing
// 3.0 wants it (or as XRechnung 3.0 in UBL for that profile): an Invoice, or
// a CreditNote for a credit note, UTF-8, its elements in the order of the
// Peppol syntax. Every amount comes from the document's tax breakdown, the
// figures the page prints and the CII states. Give it a normalisedCopy.
std::string writeUbl(const InvoiceDocument &document);

} // namespace fennick
