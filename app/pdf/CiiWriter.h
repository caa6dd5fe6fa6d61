#pragma once

#include "core/InvoiceDocument.h"

#include <string>

namespace fennick {

// The invoice as EN 16931 XML in the UN/CEFACT Cross Industry Invoice syntax
// (CII D16B, the EN 16931 profile of the hybrid PDF/XML e-invoice): the
// bytes of factur-x.xml, UTF-8. Every amount comes from the document's tax
// breakdown, the same figures the page prints. Give it a normalisedCopy.
std::string writeCii(const InvoiceDocument &document);

} // namespace fennick
