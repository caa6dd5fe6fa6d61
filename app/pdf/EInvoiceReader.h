#pragma once

#include "core/ReceivedInvoice.h"

#include <optional>
#include <string>
#include <string_view>

namespace fennick {

// Why a file could not be read as an e-invoice, with what the page or the
// message names: `detail` is the parser's own words or the root element
// found, `line` where in the file it happened (0 when unknown).
struct EInvoiceReadError
{
    enum class Kind
    {
        unavailable, // libxml2 cannot be loaded
        tooLarge,    // more than maxEInvoiceXmlBytes
        notXml,      // not well-formed XML
        doctype,     // declares a document type: no DTD, no entities
        tooDeep,     // elements nested deeper than an e-invoice ever is
        notEInvoice  // XML, but neither a CII invoice nor a UBL invoice or credit note
    };
    Kind kind = Kind::notXml;
    std::string detail;
    int line = 0;
};

struct EInvoiceReading
{
    std::optional<ReceivedInvoice> invoice;
    EInvoiceReadError error; // when there is no invoice
};

// The largest XML accepted: the largest real invoices with their attached
// documents are a few megabytes.
inline constexpr std::size_t maxEInvoiceXmlBytes = 20 * 1024 * 1024;
// Deeper than any CII or UBL invoice nests (about a dozen levels).
inline constexpr int maxEInvoiceXmlDepth = 40;

// Reads a CII (Factur-X, ZUGFeRD 2, XRechnung CII) or UBL 2.1 Invoice or
// CreditNote (Peppol BIS 3, XRechnung UBL) from its bytes, with libxml2 and
// nothing from outside: no network, no DTD (refused where it starts, before
// any entity is declared), no entity expansion, at most
// maxEInvoiceXmlDepth levels. Reads what is stated and nothing more;
// checkReceivedInvoice says whether it adds up. Safe on several threads.
EInvoiceReading readEInvoiceXml(std::string_view bytes);

} // namespace fennick
