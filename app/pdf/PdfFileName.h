#pragma once

#include "core/InvoiceDocument.h"

#include <string>

namespace fennick {

// The name an exported PDF is offered under, and the name fennick-render
// gives it in a folder: "INV 2025/07" -> "INV-2025-07.pdf". The number with
// every run of other characters than a-z, A-Z, 0-9, "-" and "_" made one
// "-", trimmed of "-", cut to 60; "invoice.pdf" when nothing is left. A
// name Windows keeps for a device (CON, PRN, AUX, NUL, COM0–9, LPT0–9, in
// any case) gets a "_": "CON_.pdf", on every system.
std::string pdfFileName(const InvoiceDocument &document);

} // namespace fennick
