#pragma once

#include "InvoiceDocument.h"
#include "Validation.h"

#include <optional>

namespace fennick {

// What stops a Swiss QR-bill invoice from being exported, beyond the
// document's own checks: the account, the reference and its type, the
// currency, the amount, the creditor's address, the paper, and the fields'
// characters and lengths. Nothing for a document without the QR-bill.
std::optional<ValidationIssue> validateSwissQrBill(const InvoiceDocument &doc);

} // namespace fennick
